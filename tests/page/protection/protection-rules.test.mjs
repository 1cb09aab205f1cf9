import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  checkNewPassword, idleDue, lockToast, offeredName, recoveryLines, recoveryTailMatches,
} from '../../../ui/src/index/rules/protection-rules.js';

const SHORT = 'Use at least 8 characters for the password.';
const DIFFERENT = 'The two passwords are not the same.';

// [row, first, second, wanted]
const NEW_PASSWORDS = [
  ['seven ASCII characters are too short', 'abcdefg', 'abcdefg', { error: SHORT }],
  ['eight characters pass', 'abcdefgh', 'abcdefgh', { password: 'abcdefgh' }],
  ['eight accented letters pass (16 bytes, 8 characters)', 'éééééééé', 'éééééééé', { password: 'éééééééé' }],
  // "abcdef" and an emoji are 8 UTF-16 units but 7 characters; the native side counts characters.
  ['an emoji counts as one character', 'abcdef😀', 'abcdef😀', { error: SHORT }],
  ['spaces count and are kept', '  a b c ', '  a b c ', { password: '  a b c ' }],
  ['different fields are refused', 'correct horse', 'correct house', { error: DIFFERENT }],
  ['a short first field is named before a difference', 'short', 'other', { error: SHORT }],
  ['missing fields read as empty', undefined, undefined, { error: SHORT }],
];
for (const [row, a, b, want] of NEW_PASSWORDS) {
  test(`new password: ${row}`, () => assert.deepEqual(checkNewPassword(a, b), want));
}

const KEY = '7K2M-QX9A-4HZT-0B8C-WN5R-1D6E-PF3G-Y10Q';
// [row, typed, key, wanted]
const TAILS = [
  ['the last four as shown', 'Y10Q', KEY, true],
  ['lower case', 'y10q', KEY, true],
  ['O typed for 0', 'Y1OQ', KEY, true],
  ['I and l typed for 1', 'YI0Q', KEY, true],
  ['lower-case l typed for 1', 'yl0q', KEY, true],
  ['spaces around are ignored', ' Y10Q ', KEY, true],
  ['the first four are not the end', '7K2M', KEY, false],
  ['three characters are not enough', '10Q', KEY, false],
  ['U is not read as anything else', 'Y1UQ', KEY, false],
  ['nothing typed against no key', '', '', false],
];
for (const [row, typed, key, want] of TAILS) {
  test(`recovery key check: ${row}`, () => assert.equal(recoveryTailMatches(typed, key), want));
}

test('the recovery key is shown as two lines of four groups', () => {
  assert.deepEqual(recoveryLines(KEY), ['7K2M-QX9A-4HZT-0B8C', 'WN5R-1D6E-PF3G-Y10Q']);
});

const one = (name) => [{ id: 'i1', name }];
// [row, issuers, offered name]
const NAMES = [
  ['the only issuer, a person', one('Mira Novak'), 'Mira Novak'],
  ['trimmed', one('  Mira Novak '), 'Mira Novak'],
  ['Ltd as a word', one('Blue Finch Ltd'), ''],
  ['Ltd. with a full stop', one('Blue Finch Ltd.'), ''],
  ['GmbH in any case', one('Nordlicht GMBH'), ''],
  ['LLC', one('Sunrise llc'), ''],
  ['Inc, Doo and Dooel', one('Alpha Inc'), ''],
  ['DOO', one('Beta DOO Skopje'), ''],
  ['DOOEL', one('Gama dooel'), ''],
  ['inc inside a word is not a company form', one('Inca Travel'), 'Inca Travel'],
  ['ltd inside a word is not either', one('Altdorf Design'), 'Altdorf Design'],
  // \b of a plain regular expression would see a word end before é.
  ['a letter beyond ASCII continues the word', one('Incé Studio'), 'Incé Studio'],
  ['d.o.o. written with dots is not the word doo', one('Studio d.o.o'), 'Studio d.o.o'],
  ['two issuers offer nothing', [{ name: 'Mira' }, { name: 'Ana' }], ''],
  ['no issuer offers nothing', [], ''],
  ['an issuer without a name', [{ id: 'i1' }], ''],
];
for (const [row, issuers, want] of NAMES) {
  test(`"Your name" offered: ${row}`, () => assert.equal(offeredName(issuers), want));
}

const MIN = 60000;
const base = { protected: true, signedIn: true, lockMinutes: 5, lastUse: 1_000_000 };
// [row, state changes, ms since last use, due]
const IDLE = [
  ['5 minutes and a moment without use', {}, 5 * MIN + 1, true],
  ['exactly 5 minutes is not yet more', {}, 5 * MIN, false],
  ['4 minutes', {}, 4 * MIN, false],
  ['0 minutes never locks', { lockMinutes: 0 }, 600 * MIN, false],
  ['a missing setting never locks', { lockMinutes: null }, 600 * MIN, false],
  ['a setting that is not a number never locks', { lockMinutes: 'soon' }, 600 * MIN, false],
  ['a setting as text is read as a number', { lockMinutes: '10' }, 10 * MIN + 1, true],
  ['nobody signed in', { signedIn: false }, 600 * MIN, false],
  ['a plain folder', { protected: false }, 600 * MIN, false],
];
for (const [row, change, since, want] of IDLE) {
  test(`idle lock: ${row}`, () => {
    const s = { ...base, ...change };
    assert.equal(idleDue({ ...s, now: s.lastUse + since }), want);
  });
}

test('the lock setting toast says when the app no longer locks', () => {
  assert.equal(lockToast(0), 'The app no longer locks by itself.');
  assert.equal(lockToast(30), 'The app locks after 30 minutes without use.');
});
