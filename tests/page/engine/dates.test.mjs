// Europe/Skopje changes to summer time on 2026-03-29 and back on 2026-10-25, so day arithmetic
// that counts 24-hour steps from midnight lands on the wrong day around those dates.
process.env.TZ = 'Europe/Skopje';

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addDays, fmtDate, fmtDateIn, setPacks } from '../../../ui/src/engine/index.js';

const pack = (code, date) => ({ format: 'tarnwick-language', code, name: code.toUpperCase(), date });
const MONTHS_MK = ['јануари', 'февруари', 'март', 'април', 'мај', 'јуни', 'јули', 'август', 'септември', 'октомври', 'ноември', 'декември'];

test('fmtDate writes English short dates', () => {
  const cases = [
    ['a day', '2026-09-28', 'Sep 28, 2026'],
    ['a timestamp, day without leading zero', '2026-09-08T10:00:00.000Z', 'Sep 8, 2026'],
    ['January', '2027-01-01', 'Jan 1, 2027'],
    ['empty text', '', ''],
    ['not a date', 'yesterday', ''],
    ['month out of range', '2026-13-01', ''],
    ['short year', '26-09-28', ''],
    ['not text', 20260928, ''],
  ];
  for (const [name, input, want] of cases) assert.equal(fmtDate(input), want, name);
});

test('fmtDateIn writes a date the way a language pack says', () => {
  const cases = [
    ['numeric dmy with a point', { order: 'dmy', sep: '.' }, '28.09.2026'],
    ['numeric dmy with point and space', { order: 'dmy', sep: '. ' }, '28. 09. 2026'],
    ['numeric ymd with "-" prints the day text unchanged', { order: 'ymd', sep: '-' }, '2026-09-28'],
    ['numeric mdy with a slash', { order: 'mdy', sep: '/' }, '09/28/2026'],
    ['long dmy', { order: 'dmy', sep: '.', style: 'long', months: MONTHS_MK }, '28 септември 2026'],
    ['long mdy', { order: 'mdy', sep: '.', style: 'long', months: MONTHS_MK }, 'септември 28, 2026'],
    ['long ymd', { order: 'ymd', sep: '.', style: 'long', months: MONTHS_MK }, '2026 септември 28'],
    ['long without twelve months is numeric', { order: 'dmy', sep: '/', style: 'long', months: ['a'] }, '28/09/2026'],
  ];
  for (const [name, date, want] of cases) {
    assert.equal(fmtDateIn('2026-09-28', pack('mk', date)), want, name);
  }
  assert.equal(fmtDateIn('2026-09-08', pack('mk', { order: 'dmy', style: 'long', months: MONTHS_MK })), '8 септември 2026', 'long style drops the leading zero of the day');
  assert.equal(fmtDateIn('no date', pack('mk', { order: 'dmy' })), '', 'text that is not a date');
});

test('fmtDateIn by code uses the installed packs, else English', () => {
  setPacks([pack('de', { order: 'dmy', sep: '.' })]);
  try {
    const cases = [
      ['installed pack', 'de', '28.09.2026'],
      ['English', 'en', 'Sep 28, 2026'],
      ['code without a pack', 'fr', 'Sep 28, 2026'],
      ['no language', undefined, 'Sep 28, 2026'],
    ];
    for (const [name, lang, want] of cases) assert.equal(fmtDateIn('2026-09-28', lang), want, name);
  } finally {
    setPacks([]);
  }
});

test('addDays counts calendar days in local time', () => {
  const cases = [
    ['due in 14 days', '2026-03-02', 14, '2026-03-16'],
    ['across a month end', '2026-01-25', 10, '2026-02-04'],
    ['leap day', '2028-02-28', 1, '2028-02-29'],
    ['across a year end', '2026-12-31', 1, '2027-01-01'],
    ['zero days', '2026-05-05', 0, '2026-05-05'],
    ['backwards over the spring change', '2026-03-30', -1, '2026-03-29'],
    ['forwards over the autumn change', '2026-10-25', 1, '2026-10-26'],
    ['a whole year over both changes', '2026-01-01', 365, '2027-01-01'],
    ['a timestamp counts by its day', '2026-03-28T23:30:00.000Z', 2, '2026-03-30'],
    ['not a day', 'soon', 3, ''],
    ['a year below 100 stays that year', '0050-06-01', 1, '0050-06-02'],
  ];
  for (const [name, day, n, want] of cases) assert.equal(addDays(day, n), want, name);
});
