import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { filterInvoices, numberKey, pdfFileName, sortedInvoices, yearFigures } from '../../../ui/src/index/rules/invoice-list.js';

const TODAY = '2026-06-15';
// The list's own rule, with today fixed.
const statusOf = (inv) => {
  if (inv.status === 'paid') return 'paid';
  if (inv.status === 'draft') return 'draft';
  return inv.due && inv.due < TODAY ? 'overdue' : 'issued';
};
const inv = (number, date, extra = {}) => ({ id: number, number, date, due: '2026-12-31', status: 'issued', currency: 'EUR', total: 100, issuerId: 'a', client: { name: 'Blue Finch' }, ...extra });

test('newest date first, then the highest number, with digit runs compared by value', () => {
  const list = [
    inv('9-2026', '2026-03-01'), inv('10-2026', '2026-03-01'), inv('INV-0041', '2026-03-01'), inv('INV-42', '2026-03-01'),
    inv('2-2026', '2026-05-01'), inv('100-2025', '2025-12-31'), inv('', ''),
  ];
  assert.deepEqual(sortedInvoices(list).map((i) => i.number),
    ['2-2026', 'INV-42', 'INV-0041', '10-2026', '9-2026', '100-2025', '']);
  assert.ok(numberKey('INV-007') === numberKey('INV-7'), 'leading zeros do not count');
});

test('the order is kept between draws and made again when a record is replaced, added or removed', () => {
  const list = [inv('1-2026', '2026-01-01'), inv('2-2026', '2026-02-01')];
  const first = sortedInvoices(list);
  assert.equal(sortedInvoices(list), first, 'unchanged list: the same order object');
  list[0] = { ...list[0], date: '2026-09-01' };
  assert.deepEqual(sortedInvoices(list).map((i) => i.number), ['1-2026', '2-2026'], 'a replaced record');
  list.push(inv('3-2026', '2026-12-01'));
  assert.equal(sortedInvoices(list)[0].number, '3-2026', 'an added record');
  list.splice(2, 1);
  assert.equal(sortedInvoices(list).length, 2, 'a removed record');
});

test('the four figures of the year, summed per currency', () => {
  const list = [
    inv('1', '2026-01-10', { status: 'paid', paidOn: '2026-02-01', total: 960 }),
    inv('2', '2025-12-20', { status: 'paid', paidOn: '2026-01-05', total: 50 }),
    inv('3', '2025-11-01', { status: 'paid', paidOn: '2025-11-20', total: 70 }),
    inv('4', '2026-02-10', { due: '2026-03-01', total: 300 }),
    inv('5', '2026-03-10', { currency: 'USD', total: 240.1 }),
    inv('6', '2026-03-11', { currency: 'USD', total: 0.2 }),
    inv('7', '2026-04-01', { status: 'draft', total: 1000 }),
    inv('8', '2026-04-02', { status: 'paid', paidOn: '', total: 10 }),
  ];
  const f = yearFigures(list, TODAY, statusOf);
  assert.equal(f.year, '2026');
  assert.deepEqual([f.invoiced.count, f.invoiced.sums], [5, { EUR: 1270, USD: 240.3 }], 'non-draft, dated this year');
  assert.deepEqual([f.open.count, f.open.sums], [3, { EUR: 300, USD: 240.3 }], 'not paid');
  assert.deepEqual([f.overdue.count, f.overdue.sums], [1, { EUR: 300 }], 'past the due date');
  assert.deepEqual([f.paid.count, f.paid.sums], [3, { EUR: 1020 }], 'paid this year, by paid date, else invoice date');
});

test('status filter and search', () => {
  const list = [
    inv('1-2026', '2026-01-01', { status: 'paid' }),
    inv('2-2026', '2026-01-02', { due: '2026-01-10', client: { name: 'Ölmühle GmbH' } }),
    inv('3-2026', '2026-01-03', { status: 'draft', issuerId: 'b' }),
    inv('4-2026', '2026-01-04'),
  ];
  const pick = (opts) => filterInvoices(list, { statusOf, ...opts }).map((i) => i.number);
  const CASES = [
    ['all', { filter: 'all' }, ['1-2026', '2-2026', '3-2026', '4-2026']],
    ['overdue is a filter of its own', { filter: 'overdue' }, ['2-2026']],
    ['issued leaves out overdue ones', { filter: 'issued' }, ['4-2026']],
    ['search ignores case, also beyond ASCII', { q: 'ÖLM' }, ['2-2026']],
    ['search spans number and client', { q: '4-2026 blue' }, ['4-2026']],
    ['issuer names match only when shown', { q: 'bolt' }, []],
    ['issuer names match when the list shows several issuers', { q: 'bolt', issuerName: (id) => (id === 'b' ? 'Bolt' : 'Acme') }, ['3-2026']],
    ['filter and search together', { filter: 'paid', q: '2026' }, ['1-2026']],
  ];
  for (const [name, opts, want] of CASES) assert.deepEqual(pick(opts), want, name);
});

const NAMES = [
  ['issuer, client and number', ['Acme', 'Blue Finch', '12-2026'], 'Acme - Blue Finch - 12-2026.pdf'],
  ['a slash and a colon become spaces', ['A/B Studio', 'Client: One', '1'], 'A B Studio - Client  One - 1.pdf'],
  ['a run of bad characters is one space', ['x<>|?*y', '', ''], 'x y.pdf'],
  ['empty parts are left out', ['', 'Blue Finch', '7'], 'Blue Finch - 7.pdf'],
  ['nothing left gives Invoice', ['', '', ''], 'Invoice.pdf'],
  ['only bad characters give Invoice', ['///', '', ''], 'Invoice.pdf'],
  ['letters of any script stay', ['Тарнвик', 'Δέλτα', '№5'], 'Тарнвик - Δέλτα - №5.pdf'],
];

test('PDF file names', () => {
  for (const [name, parts, want] of NAMES) assert.equal(pdfFileName(...parts), want, name);
});
