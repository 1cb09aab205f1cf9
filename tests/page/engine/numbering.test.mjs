import { test } from 'node:test';
import assert from 'node:assert/strict';
import { __test, nextDocNumber, nextNumber } from '../../../ui/src/engine/index.js';
import { seeded, testSeed } from './support.mjs';

const { matchNumber, parseNumberFormat } = __test;
const ISSUER = { id: 'a', numberFormat: '{n}-{yyyy}' };
const inv = (number, date, extra = {}) => ({ id: `i-${number}`, issuerId: 'a', number, date, ...extra });

test('nextNumber counts the numbers already used', () => {
  const cases = [
    ['first invoice', [], ISSUER, '2026-03-02', undefined, '1-2026'],
    [
      'highest of the year plus one',
      [inv('7-2026', '2026-02-01'), inv('12-2026', '2026-05-01'), inv('30-2025', '2025-12-01')],
      ISSUER, '2026-06-01', undefined, '13-2026',
    ],
    ['a new year starts again at 1', [inv('12-2026', '2026-05-01')], ISSUER, '2027-01-04', undefined, '1-2027'],
    [
      'without a year the count runs across years; leading zeros are read',
      [inv('INV-0041', '2025-03-01'), inv('INV-7', '2026-01-01')],
      { id: 'a', numberFormat: 'INV-{n}' }, '2026-03-01', undefined, 'INV-42',
    ],
    [
      'short year and month; a number that does not fit is ignored',
      [inv('2611-X', '2026-11-01')],
      { id: 'a', numberFormat: '{yy}{mm}-{n}' }, '2026-11-05', undefined, '2611-1',
    ],
    ['the month does not restart the count', [inv('2610-4', '2026-10-01')], { id: 'a', numberFormat: '{yy}{mm}-{n}' }, '2026-11-05', undefined, '2611-5'],
    ['another issuer never counts', [inv('9-2026', '2026-01-01', { issuerId: 'b' })], ISSUER, '2026-03-01', undefined, '1-2026'],
    ['the invoice being edited never counts', [inv('9-2026', '2026-01-01', { id: 'me' })], ISSUER, '2026-03-01', 'me', '1-2026'],
    [
      'an empty skip id does not skip unsaved invoices',
      [inv('3-2026', '2026-01-01', { id: '' })], ISSUER, '2026-03-01', '', '4-2026',
    ],
    [
      'regular-expression characters are literal',
      [inv('A.1+(2026)', '2026-01-01'), inv('AX1+(2026)', '2026-01-01'), inv('A.7+2026', '2026-01-01')],
      { id: 'a', numberFormat: 'A.{n}+({yyyy})' }, '2026-02-01', undefined, 'A.2+(2026)',
    ],
    ['a missing format uses the default', [inv('4-2026', '2026-01-01')], { id: 'a' }, '2026-02-01', undefined, '5-2026'],
    ['an empty format uses the default', [], { id: 'a', numberFormat: '' }, '2026-02-01', undefined, '1-2026'],
    ['every token is filled', [], { id: 'a', numberFormat: '{n}/{yyyy}/{yy}/{mm}/{n}' }, '2026-07-09', undefined, '1/2026/26/07/1'],
    [
      'the first {n} is the running number; a later {n} only has to be digits',
      [inv('5-17', '2026-01-01')], { id: 'a', numberFormat: '{n}-{n}' }, '2026-02-01', undefined, '6-6',
    ],
    [
      'adjacent runs: the first takes the longest part that lets the rest match',
      [inv('123', '2026-01-01')], { id: 'a', numberFormat: '{n}{n}' }, '2026-02-01', undefined, '1313',
    ],
    [
      'very long numbers are counted exactly',
      [inv('12345678901234567890-2026', '2026-01-01')], ISSUER, '2026-02-01', undefined, '12345678901234567891-2026',
    ],
    ['junk entries are passed over', [null, 7, inv(5, '2026-01-01'), inv('2-2026', '2026-01-01')], ISSUER, '2026-02-01', undefined, '3-2026'],
  ];
  for (const [name, invoices, issuer, when, skip, want] of cases) {
    assert.equal(nextNumber(invoices, issuer, when, skip), want, name);
  }
});

test('nextNumber without a day uses today in UTC', () => {
  const year = new Date().toISOString().slice(0, 4);
  assert.equal(nextNumber([], ISSUER), `1-${year}`);
});

test('ten adjacent {n} against a 40-digit number that does not fit answers at once', () => {
  // A backtracking matcher tries every split of the 40 digits between ten runs before failing.
  const fmt = '{n}'.repeat(10) + '-{yyyy}';
  const digits = '1234567890'.repeat(4);
  const invoices = [inv(digits + '-2025', '2026-01-01'), inv(digits + 'x-2026', '2026-01-01'), inv(digits + '-2026', '2026-01-01')];
  // Greedy: the first run keeps all but the nine digits the other runs need; every {n} prints it.
  const next = String(BigInt(digits.slice(0, 31)) + 1n);
  assert.equal(nextNumber(invoices, { id: 'a', numberFormat: fmt }, '2026-02-01'), next.repeat(10) + '-2026');
});

/** A backtracking regular expression for a format: the reference the linear matcher must agree with. */
function referenceMatch(fmt, s) {
  const escape = (t) => t.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  let first = true;
  const source = parseNumberFormat(fmt)
    .map((p) => {
      if (p.lit !== undefined) return escape(p.lit);
      if (p.digits > 0) return `\\d{${p.digits}}`;
      const run = first ? '(\\d+)' : '\\d+';
      first = false;
      return run;
    })
    .join('');
  const m = new RegExp(`^${source}$`).exec(s);
  return m ? (m[1] ?? '') : null;
}

test('the linear matcher captures what a backtracking matcher captures, on random formats', () => {
  const seed = testSeed();
  const rnd = seeded(seed);
  const pick = (list) => list[Math.floor(rnd() * list.length)];
  const pieces = ['{n}', '{n}', '{yyyy}', '{yy}', '{mm}', '-', '/', '1', 'A', '.', '{'];
  for (let i = 0; i < 3000; i++) {
    const fmt = Array.from({ length: 1 + Math.floor(rnd() * 5) }, () => pick(pieces)).join('');
    const s = Array.from({ length: Math.floor(rnd() * 9) }, () => pick(['1', '2', '0', '-', '/', 'A', '.', '{'])).join('');
    assert.equal(matchNumber(parseNumberFormat(fmt), s), referenceMatch(fmt, s), `format ${fmt}, number ${s}, seed ${seed}`);
  }
});

test('nextDocNumber numbers documents per type and issuer', () => {
  const docs = [
    { id: 'd1', issuerId: 'a', typeId: 'builtin:doc-quote', number: 'Q-4/2026', date: '2026-01-05' },
    { id: 'd2', issuerId: 'a', typeId: 'builtin:doc-receipt', number: 'Q-9/2026', date: '2026-01-05' },
    { id: 'd3', issuerId: 'b', typeId: 'builtin:doc-quote', number: 'Q-7/2026', date: '2026-01-05' },
  ];
  const cases = [
    ['counts only its own type and issuer', { id: 'a' }, 'builtin:doc-quote', 'Q-{n}/{yyyy}', undefined, 'Q-5/2026'],
    ['another issuer starts its own count', { id: 'c' }, 'builtin:doc-quote', 'Q-{n}/{yyyy}', undefined, 'Q-1/2026'],
    ['an empty format gives no number', { id: 'a' }, 'builtin:doc-quote', '', undefined, ''],
    ['the document being edited does not count', { id: 'a' }, 'builtin:doc-quote', 'Q-{n}/{yyyy}', 'd1', 'Q-1/2026'],
  ];
  for (const [name, issuer, typeId, format, skip, want] of cases) {
    assert.equal(nextDocNumber(docs, issuer, typeId, format, '2026-02-01', skip), want, name);
  }
});
