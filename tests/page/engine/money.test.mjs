import { test } from 'node:test';
import assert from 'node:assert/strict';
import { calc, fmtNum, money, num, pctText, qtyText, round2 } from '../../../ui/src/engine/index.js';
import { seeded, testSeed } from './support.mjs';

test('num reads what a user typed', () => {
  const cases = [
    ['space groups thousands, comma is the decimal mark', '1 234,5', 1234.5],
    ['comma then point: point is the decimal mark', '1,234.50', 1234.5],
    ['point then comma: comma is the decimal mark', '1.234,50', 1234.5],
    ['several groups before a point', '1,234,567.25', 1234567.25],
    ['several groups before a comma', '1.234.567,25', 1234567.25],
    ['only a comma is a decimal mark', '12,5', 12.5],
    ['a lone comma stays a decimal mark, not a group', '1,234', 1.234],
    ['only the first comma becomes a point', '1,2,3', 1.2],
    ['quantity with a space', '1 000', 1000],
    ['no-break and narrow no-break spaces are white space', '1\u00a0000\u202f000', 1000000],
    ['trailing letters are ignored', '12abc', 12],
    ['empty text', '', 0],
    ['null', null, 0],
    ['undefined', undefined, 0],
    ['nothing readable', 'abc', 0],
    ['a number stays', 42.5, 42.5],
    ['leading point', '.5', 0.5],
    ['negative', '-3,25', -3.25],
    ['plus sign', '+7', 7],
    ['exponent', '1e3', 1000],
    ['incomplete exponent is left out', '2e', 2],
    ['infinity is not a number here', 'Infinity', 0],
    ['an overflowing exponent gives 0', '1e400', 0],
    ['sign alone', '-', 0],
  ];
  for (const [name, input, want] of cases) assert.equal(num(input), want, name);
});

test('round2 rounds exact halves of the decimal digits away from zero', () => {
  // Math.round(x * 100) / 100 and toFixed(2) get most of these rows wrong.
  const cases = [
    [1.005, 1.01],
    [2.675, 2.68],
    [8.345, 8.35],
    [10.075, 10.08],
    [-1.005, -1.01],
    [1.255, 1.26],
    [0.285, 0.29],
    [0.125, 0.13],
    [99.995, 100],
    [-99.995, -100],
    [1.0049, 1],
    [0.005, 0.01],
    [0.0049, 0],
    [-0.004, 0],
    [1e-7, 0],
    [123456789.125, 123456789.13],
    [3, 3],
    [1e21, 1e21],
    [4.35, 4.35],
  ];
  for (const [x, want] of cases) assert.equal(round2(x), want, `round2(${x})`);
  assert.ok(Object.is(round2(-0.001), 0), 'a result of zero is never -0');
});

test('round2 agrees with exact decimal rounding on random three-decimal amounts', () => {
  const seed = testSeed();
  const rnd = seeded(seed);
  for (let i = 0; i < 20000; i++) {
    const thousandths = Math.floor((rnd() - 0.5) * 2e9);
    const x = thousandths / 1000;
    // Reference on integers: |k| thousandths rounded half up to cents.
    const cents = Math.floor((Math.abs(thousandths) + 5) / 10);
    const want = (Math.sign(thousandths) * cents) / 100;
    assert.equal(round2(x), want === 0 ? 0 : want, `round2(${x}), seed ${seed}`);
  }
});

test('fmtNum writes magnitudes with grouped thousands', () => {
  const cases = [
    ['negative rounding to zero keeps its sign', -0.001, 2, '-0.00'],
    ['zero', 0, 2, '0.00'],
    ['grouping and rounding', 1234567.891, 2, '1 234 567.89'],
    ['no decimals', 1234567.891, 0, '1 234 568'],
    ['short numbers are not grouped', 999, 2, '999.00'],
    ['exactly a thousand', 1000, 0, '1 000'],
    ['negative grouped', -1234.5, 2, '-1 234.50'],
    ['decimals default to two', 5, undefined, '5.00'],
    ['rounding uses the binary value: 1.005 is below the half', 1.005, 2, '1.00'],
    ['exact binary half goes away from zero', 0.125, 2, '0.13'],
    ['negative exact half', -2.5, 0, '-3'],
    ['huge numbers are not written with an exponent', 1e21, 0, '1 000 000 000 000 000 000 000'],
  ];
  for (const [name, n, d, want] of cases) assert.equal(fmtNum(n, d), want, name);
});

test('money writes amounts with their currency', () => {
  const cases = [
    ['symbol currency', 4380, 'EUR', false, '€ 4 380.00'],
    ['trim drops cents of a whole amount', 4380, 'EUR', true, '€ 4 380'],
    ['trim keeps cents of a fractional amount', 4380.5, 'EUR', true, '€ 4 380.50'],
    ['trim looks at the amount rounded to cents', 4379.999, 'USD', true, '$ 4 380'],
    ['pound', 12, 'GBP', false, '£ 12.00'],
    ['code after the number', 1234.5, 'CHF', false, '1 234.50 CHF'],
    ['no code leaves a trailing space', 1234.5, '', false, '1 234.50 '],
    ['missing code leaves a trailing space', 1, undefined, false, '1.00 '],
    ['a code named like an object key is just a code', 5, 'constructor', false, '5.00 constructor'],
  ];
  for (const [name, n, cur, trim, want] of cases) assert.equal(money(n, cur, trim), want, name);
});

test('qtyText and pctText show decimals only for fractions', () => {
  const cases = [
    [qtyText, 1.5, '1.50'],
    [qtyText, 40, '40'],
    [qtyText, 1000, '1 000'],
    [pctText, 7.5, '7.50'],
    [pctText, 20, '20'],
    [pctText, 0, '0'],
  ];
  for (const [fn, v, want] of cases) assert.equal(fn(v), want, `${fn.name}(${v})`);
});

test('calc totals an invoice', () => {
  const cases = [
    {
      name: 'worked example at 20 %',
      inv: { items: [{ desc: 'Work', qty: 40, rate: 85 }, { desc: 'Setup', qty: 1, rate: 250 }], taxRate: 20 },
      want: { subtotal: 3650, tax: 730, total: 4380 },
    },
    { name: 'line amount rounded to cents', inv: { items: [{ qty: 3, rate: 1.45 }] }, want: { subtotal: 4.35, tax: 0, total: 4.35 } },
    { name: 'a half cent rounds up', inv: { items: [{ qty: 1, rate: 0.125 }] }, want: { subtotal: 0.13, tax: 0, total: 0.13 } },
    { name: 'typed texts are read', inv: { items: [{ qty: '1 000', rate: '2,5' }], taxRate: '12,5' }, want: { subtotal: 2500, tax: 312.5, total: 2812.5 } },
    { name: 'negative line lowers the subtotal', inv: { items: [{ qty: 2, rate: 50 }, { qty: -1, rate: 30 }], taxRate: 10 }, want: { subtotal: 70, tax: 7, total: 77 } },
    { name: 'no items', inv: {}, want: { subtotal: 0, tax: 0, total: 0 } },
    { name: 'no invoice at all', inv: null, want: { subtotal: 0, tax: 0, total: 0 } },
  ];
  for (const { name, inv, want } of cases) {
    const t = calc(inv);
    assert.deepEqual({ subtotal: t.subtotal, tax: t.tax, total: t.total }, want, name);
  }
});

test('calc keeps empty lines with amount 0 and reads each line', () => {
  const t = calc({ items: [{ desc: 'A', qty: '2', rate: '3,5' }, null, { desc: '' }], taxRate: 0 });
  assert.deepEqual(t.items, [
    { desc: 'A', qty: 2, rate: 3.5, amount: 7 },
    { desc: '', qty: 0, rate: 0, amount: 0 },
    { desc: '', qty: 0, rate: 0, amount: 0 },
  ]);
  assert.equal(t.taxRate, 0);
  assert.equal(t.total, t.subtotal, 'a tax rate of 0 leaves the total equal to the subtotal');
});

test('calc totals equal the sum of their lines for random invoices', () => {
  const seed = testSeed();
  const rnd = seeded(seed);
  const pick = (n) => Math.floor(rnd() * n);
  for (let i = 0; i < 2000; i++) {
    const items = Array.from({ length: pick(12) }, () => ({
      qty: pick(4) === 0 ? -pick(5) : pick(1000) / (pick(2) ? 1 : 100),
      rate: pick(1000000) / 1000,
    }));
    const taxRate = [0, 5, 7.5, 10, 18, 20, 25][pick(7)];
    const t = calc({ items, taxRate });
    // The reference adds in integer cents: every line amount is already whole cents.
    let cents = 0;
    for (const it of t.items) {
      assert.equal(it.amount, round2(it.qty * it.rate), `line amount, seed ${seed}`);
      cents += Math.round(it.amount * 100);
    }
    assert.equal(t.subtotal, cents / 100, `subtotal equals the sum of the lines, seed ${seed}`);
    assert.equal(t.tax, round2((t.subtotal * taxRate) / 100), `tax, seed ${seed}`);
    assert.equal(t.total, round2(t.subtotal + t.tax), `total, seed ${seed}`);
  }
});
