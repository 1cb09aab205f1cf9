import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  checkDraft, copyLines, draftFrom, draftInv, draftRecord, invLangs, isDay, newDraft, repeatOffer, setDate,
  setIssuer, startLang,
} from '../../../ui/src/index/rules/invoice-rules.js';
import { newState } from '../../../ui/src/index/state.js';
import { freeNumber, parkTab, syncTabs } from '../../../ui/src/index/rules/tab-rules.js';

const E = globalThis.TarnwickEngine;
const TODAY = '2026-03-02';
const ENV = { now: '2026-03-02T10:00:00.000Z', today: TODAY };

const acme = { id: 'acme', name: 'Acme', numberFormat: '{n}-{yyyy}', termsDays: 14, currency: 'EUR', taxRate: 20, street: '1 Road' };
const bolt = { id: 'bolt', name: 'Bolt', numberFormat: 'B{yy}{mm}-{n}', termsDays: '30', currency: 'USD', taxRate: 7.5 };
const finch = { id: 'finch', name: 'Blue Finch', email: 'a@finch.example', city: 'Leeds' };
const inv = (id, number, extra = {}) => ({
  id, number, issuerId: 'acme', clientId: 'finch', client: { name: 'Blue Finch' }, date: '2026-02-01', due: '2026-02-15',
  currency: 'EUR', taxRate: 20, items: [{ desc: 'Work', qty: 2, rate: 50, amount: 100 }], notes: 'n', status: 'issued',
  paidOn: '', sentOn: '', createdAt: `2026-02-0${id.length}T00:00:00.000Z`, ...extra,
});

function state(extra = {}) {
  const S = newState();
  Object.assign(S, { issuers: [acme, bolt], clients: [finch], invoices: [], loaded: true }, extra);
  return S;
}

const draftOf = (S, opts = {}) => newDraft(S, opts, { today: TODAY, defaultIssuer: acme });

test('a new draft follows its issuer: free number, due after the payment days, currency and tax', () => {
  const S = state({ invoices: [inv('a', '7-2026'), inv('b', '12-2026'), inv('c', '30-2025', { date: '2025-12-01' })] });
  const d = draftOf(S);
  assert.deepEqual(
    [d.issuerId, d.number, d.date, d.due, d.currency, d.taxRate, d.status, d.items],
    ['acme', '13-2026', TODAY, '2026-03-16', 'EUR', 20, 'issued', [{ desc: '', qty: 1, rate: '' }]],
  );
  assert.equal(d.clientId, 'finch', 'the client of the most recently created invoice');
  assert.equal(d.client.name, 'Blue Finch');
  const b = draftOf(S, { issuerId: 'bolt' });
  assert.deepEqual([b.number, b.due, b.currency, b.taxRate], ['B2603-1', '2026-04-01', 'USD', 7.5]);
});

test('the client of a new draft: named, else the newest created invoice in scope, never a deleted one', () => {
  const S = state({ invoices: [inv('a', '1-2026', { clientId: 'gone' }), inv('bb', '2-2026', { clientId: 'finch' })] });
  assert.equal(draftOf(S).clientId, 'finch');
  S.invoices[1].createdAt = '2020-01-01T00:00:00.000Z';
  const d = draftOf(S);
  assert.deepEqual([d.clientId, d.client], ['', null], 'the newest names a client that no longer exists');
  S.scope = 'bolt';
  assert.equal(draftOf(S).clientId, '', 'nothing in the scoped issuer');
});

test('two new invoices open in tabs get consecutive numbers', () => {
  const S = state({ invoices: [inv('a', '4-2026')] });
  const first = draftOf(S);
  Object.assign(S, { draft: first, dirty: false });
  syncTabs(S);
  parkTab(S, 'edit');
  assert.equal(draftOf(S).number, '6-2026');
  assert.equal(first.number, '5-2026');
});

test('repeating an invoice copies its lines, currency, tax and notes as set by hand, and starts in its language', () => {
  const S = state();
  const from = inv('a', '1-2026', { currency: 'GBP', taxRate: 5, language: 'mk', notes: 'Thanks' });
  const d = draftOf(S, { from });
  assert.deepEqual(d.items, [{ desc: 'Work', qty: 2, rate: 50 }]);
  assert.deepEqual([d.currency, d.taxRate, d.notes, d.currencyTouched, d.taxTouched], ['GBP', 5, 'Thanks', true, true]);
  assert.deepEqual([d.language, d.languageTouched], ['mk', true]);
  const empty = copyLines(draftOf(S), { items: [] }, acme);
  assert.deepEqual(empty.items, [{ desc: '', qty: 1, rate: '' }], 'an invoice without lines gives a blank line');
});

test('a repeated invoice whose client was deleted keeps its client snapshot', () => {
  const S = state({ clients: [] });
  const d = draftOf(S, { from: inv('a', '1-2026') });
  assert.deepEqual([d.clientId, d.client.name], ['finch', 'Blue Finch']);
});

test('changing the issuer moves what was not set by hand and drops the frozen details', () => {
  const S = state({ invoices: [inv('a', 'B2603-4', { issuerId: 'bolt', date: '2026-03-01' })] });
  const d = draftOf(S);
  d.issuerSnap = { name: 'Acme then' };
  d.taxRate = '9';
  d.taxTouched = true;
  setIssuer(S, d, 'bolt');
  assert.deepEqual([d.issuerSnap, d.number, d.due, d.currency, d.taxRate], [null, 'B2603-5', '2026-04-01', 'USD', '9']);
  d.number = 'X-1';
  d.numberTouched = true;
  setIssuer(S, d, 'acme');
  assert.equal(d.number, 'X-1', 'a typed number never changes');
});

test('the invoice date moves an untouched due date and an untyped number of a new invoice', () => {
  const S = state({ invoices: [inv('a', 'B2603-2', { issuerId: 'bolt', date: '2026-03-05' })] });
  const d = draftOf(S, { issuerId: 'bolt' });
  assert.equal(d.number, 'B2603-3');
  setDate(S, d, '2026-04-10');
  assert.deepEqual([d.number, d.due], ['B2604-3', '2026-05-10'], 'the month shows, the count goes on');
  setDate(S, d, '2027-01-10');
  assert.deepEqual([d.number, d.due], ['B2701-1', '2027-02-09'], 'a new year starts again at 1');
  const saved = draftFrom(inv('z', '1-2026'));
  setDate(S, saved, '2026-05-01');
  assert.deepEqual([saved.number, saved.due], ['1-2026', '2026-02-15'], 'a saved invoice keeps both');
  setDate(S, d, '2026-02-30');
  assert.equal(d.due, '2027-02-09', 'an impossible date moves nothing');
});

const CHECKS = [
  ['no existing issuer', (d) => { d.issuerId = 'gone'; }, 'Choose who the invoice is from.'],
  ['no client name', (d) => { d.client = { name: '  ' }; }, 'Choose a client, or add one with + New client.'],
  ['blank number', (d) => { d.number = '   '; }, 'Add an invoice number.'],
  ['number used by the same issuer', (d) => { d.number = ' 5-2026 '; }, 'Invoice number 5-2026 is already used by Acme. Pick another.'],
  ['empty due date', (d) => { d.due = ''; }, 'Set the invoice date and the due date.'],
  ['impossible date', (d) => { d.date = '2026-02-30'; }, 'Set the invoice date and the due date.'],
  ['date that is not a date', (d) => { d.date = 'tomorrow'; }, 'Set the invoice date and the due date.'],
  ['only blank descriptions', (d) => { d.items = [{ desc: ' ', qty: 1, rate: 5 }]; }, 'Add at least one item with a description.'],
  ['a quantity too large to add up', (d) => { d.items[0].qty = '1e300'; d.items[0].rate = '1e300'; }, 'The amounts are too large to add up exactly. Check the quantities and rates.'],
  ['a total past the exact range', (d) => { d.items[0].qty = '100000000000000'; }, 'The amounts are too large to add up exactly. Check the quantities and rates.'],
  ['the checks run in order: issuer before client', (d) => { d.issuerId = ''; d.client = null; }, 'Choose who the invoice is from.'],
];

test('checks before saving, each with its sentence and in order', () => {
  const S = state({ invoices: [inv('a', '5-2026'), inv('b', '6-2026', { issuerId: 'bolt' })] });
  const good = () => Object.assign(draftOf(S), { number: '7-2026', items: [{ desc: 'Work', qty: '1', rate: '10' }] });
  assert.equal(checkDraft(S, good()), '');
  for (const [name, spoil, want] of CHECKS) {
    const d = good();
    spoil(d);
    assert.equal(checkDraft(S, d), want, name);
  }
  const other = Object.assign(good(), { issuerId: 'bolt', number: '5-2026' });
  assert.equal(checkDraft(S, other), '', 'another issuer may use the same number');
  const self = Object.assign(draftFrom(S.invoices[0]), { number: '5-2026' });
  assert.equal(checkDraft(S, self), '', 'an invoice keeps its own number');
});

test('the saved record: keys in order, lines computed and kept, totals, the issuer frozen once', () => {
  const S = state();
  const d = Object.assign(draftOf(S), {
    number: ' 1-2026 ', taxRate: '20',
    items: [
      { desc: 'Design', qty: '10', rate: '80' },
      { desc: '', qty: '1', rate: '' },
      { desc: ' ', qty: '1', rate: '-50' },
      { desc: 'Rounding', qty: '3', rate: '1,45' },
    ],
  });
  const rec = draftRecord(S, d, ENV);
  assert.deepEqual(Object.keys(rec), [
    'issuerId', 'issuer', 'sentOn', 'number', 'clientId', 'client', 'date', 'due', 'currency', 'items', 'taxRate',
    'notes', 'status', 'paidOn', 'createdAt', 'updatedAt', 'subtotal', 'tax', 'total',
  ]);
  assert.deepEqual(rec.items, [
    { desc: 'Design', qty: 10, rate: 80, amount: 800 },
    { desc: ' ', qty: 1, rate: -50, amount: -50 },
    { desc: 'Rounding', qty: 3, rate: 1.45, amount: 4.35 },
  ], 'a line with only an amount is kept; a line with neither is dropped');
  assert.deepEqual([rec.number, rec.subtotal, rec.tax, rec.total, rec.taxRate], ['1-2026', 754.35, 150.87, 905.22, 20]);
  assert.deepEqual(rec.issuer, E.issuerSnapshot(acme), 'the first save freezes the issuer');
  assert.deepEqual([rec.createdAt, rec.updatedAt, rec.sentOn, rec.paidOn], [ENV.now, ENV.now, '', '']);
  S.invoices.push({ ...rec, id: 'n1', sentOn: '2026-03-01' });
  const again = draftFrom(S.invoices[0]);
  S.issuers[0] = { ...acme, street: '99 New Street' };
  const later = draftRecord(S, again, { now: '2026-04-01T00:00:00.000Z', today: '2026-04-01' });
  assert.equal(later.issuer.street, '1 Road', 'later saves keep the frozen details');
  assert.deepEqual([later.createdAt, later.sentOn], [ENV.now, '2026-03-01'], 'creation and sending come from the stored invoice');
});

test('paid date: today when it turns paid, kept while it stays paid, cleared when it stops', () => {
  const S = state({ invoices: [inv('p', '1-2026', { status: 'paid', paidOn: '2026-01-20' })] });
  const d = draftFrom(S.invoices[0]);
  assert.equal(draftRecord(S, d, ENV).paidOn, '2026-01-20');
  d.status = 'issued';
  assert.equal(draftRecord(S, d, ENV).paidOn, '');
  const issued = draftFrom(inv('q', '2-2026'));
  issued.status = 'paid';
  assert.equal(draftRecord(S, issued, ENV).paidOn, TODAY);
});

test('the language is stored only when it is not English', () => {
  const S = state();
  const d = Object.assign(draftOf(S), { items: [{ desc: 'x', qty: 1, rate: 1 }] });
  assert.equal('language' in draftRecord(S, d, ENV), false);
  d.language = 'mk';
  assert.equal(draftRecord(S, d, ENV).language, 'mk');
});

test('the drawn draft holds computed lines without empty ones, and its frozen issuer only when it has one', () => {
  const S = state();
  const d = Object.assign(draftOf(S), { items: [{ desc: 'A', qty: '2', rate: '2.5' }, { desc: '', qty: 1, rate: '' }] });
  const drawn = draftInv(d);
  assert.deepEqual(drawn.items, [{ desc: 'A', qty: 2, rate: 2.5, amount: 5 }]);
  assert.equal('issuer' in drawn, false);
  d.issuerSnap = { name: 'Then' };
  assert.equal(draftInv(d).issuer.name, 'Then');
});

test('an invoice starts in the client language, else the issuer one, when its pack is added', () => {
  E.setPacks([]);
  assert.equal(startLang({ language: 'mk' }, { language: 'de' }), 'en', 'no pack added');
  const pack = (code, name) => ({ format: 'tarnwick-language', version: 1, code, name, words: {} });
  E.setPacks([pack('mk', 'Macedonian'), pack('de', 'German')].map(E.normPack).filter(Boolean));
  try {
    assert.equal(startLang({ language: 'mk' }, { language: 'de' }), 'mk');
    assert.equal(startLang({ language: 'fr' }, { language: 'de' }), 'de');
    assert.deepEqual(invLangs({ language: 'fr' }).map((l) => l.name), ['English', 'German', 'Macedonian', 'fr (not added)']);
  } finally {
    E.setPacks([]);
  }
});

test('the repeat offer is the newest invoice of the client that is not a draft, for new invoices only', () => {
  const S = state({
    invoices: [
      inv('a', '1-2026', { date: '2026-01-01' }), inv('bb', '2-2026', { date: '2026-02-01' }),
      inv('ccc', '3-2026', { date: '2026-03-01', status: 'draft' }),
    ],
  });
  assert.equal(repeatOffer(S, draftOf(S)).id, 'bb');
  assert.equal(repeatOffer(S, draftFrom(S.invoices[0])), null);
});

const DAYS = [
  ['2026-02-28', true], ['2024-02-29', true], ['2026-02-29', false], ['2026-13-01', false],
  ['2026-04-31', false], ['2026-4-01', false], ['', false], ['2026-03-02T00:00', false],
];

test('real calendar days only', () => {
  for (const [s, want] of DAYS) assert.equal(isDay(s), want, s);
});

test('proposed numbers of new invoices in tabs run in tab order and stay put when a tab is shown again', () => {
  const S = state({ invoices: [inv('a', '7-2026')] });
  const open = (draft) => {
    parkTab(S, 'edit');
    Object.assign(S, { draft, dirty: true });
    syncTabs(S);
  };
  const first = draftOf(S);
  open(first);
  const second = draftOf(S);
  open(second);
  assert.deepEqual([first.number, second.number], ['8-2026', '9-2026']);
  // The first tab shown again: its proposal is worked out again without the later one.
  assert.equal(freeNumber(S, acme, TODAY, first), '8-2026');
  assert.equal(freeNumber(S, acme, TODAY, second), '9-2026');
  second.number = '8-2026';
  second.numberTouched = true;
  assert.equal(freeNumber(S, acme, TODAY, first), '9-2026', 'a typed number in a later tab is never proposed again');
});
