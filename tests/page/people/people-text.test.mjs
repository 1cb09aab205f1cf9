import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  PASSWORD_ALPHABET, accessText, canText, personArgs, personDraft, tempPassword,
} from '../../../ui/src/index/rules/people-text.js';

const E = globalThis.TarnwickEngine;
const ISSUERS = [{ id: 'i-a', name: 'Acme' }, { id: 'i-b', name: 'Beta' }];
const ALL_FALSE = Object.fromEntries(E.RIGHTS.map((r) => [r, false]));
const ALL_TRUE = Object.fromEntries(E.RIGHTS.map((r) => [r, true]));

test('accessText', () => {
  const cases = [
    ['an admin sees all issuers whatever the list says', 'admin', ['i-a'], 'All issuers'],
    ['issuers "all"', 'editor', 'all', 'All issuers'],
    ['names in the order given', 'editor', ['i-b', 'i-a'], 'Beta, Acme'],
    ['an issuer no longer loaded', 'viewer', ['i-a', 'i-gone'], 'Acme, an issuer that was deleted'],
    ['an empty list', 'editor', [], 'No issuers yet'],
    ['no list at all', 'editor', null, 'No issuers yet'],
    ['"ALL" in capitals is not all', 'editor', 'ALL', 'No issuers yet'],
  ];
  for (const [name, role, issuers, want] of cases) assert.equal(accessText(role, issuers, ISSUERS), want, name);
});

test('canText', () => {
  const cases = [
    ['an admin can do everything', 'admin', ALL_FALSE, 'Everything'],
    ['the editor defaults, in form order', 'editor', E.defaultRights('editor'),
      'Make invoices and change drafts, send invoices, change and delete clients and people, add and change shared images'],
    ['every right of an editor', 'editor', ALL_TRUE,
      `Make invoices and change drafts, ${E.RIGHT_ORDER.map((r) => E.RIGHT_LABEL[r].toLowerCase()).join(', ')}`],
    ['a viewer lists only the rights a viewer can use', 'viewer', { ...ALL_TRUE },
      'View invoices and download PDFs, export data'],
    ['a viewer without rights', 'viewer', ALL_FALSE, 'View invoices and download PDFs'],
    ['missing rights', 'editor', null, 'Make invoices and change drafts'],
    ['only true counts as set', 'editor', { sendInvoices: 'yes', exportData: 1, deleteInvoices: true },
      'Make invoices and change drafts, delete invoices and documents'],
  ];
  for (const [name, role, rights, want] of cases) assert.equal(canText(role, rights), want, name);
});

const FORM = /^[a-z2-9]{4}-[a-z2-9]{4}-[a-z2-9]{4}$/;

test('tempPassword: three groups of four from the alphabet, never i, l, o, 0 or 1, over many draws', () => {
  assert.equal(PASSWORD_ALPHABET.length, 31);
  const seen = new Set();
  for (let n = 0; n < 5000; n++) {
    const pw = tempPassword();
    assert.match(pw, FORM);
    assert.doesNotMatch(pw, /[ilo01]/, pw);
    for (const ch of pw.replace(/-/g, '')) seen.add(ch);
  }
  assert.equal([...seen].sort().join(''), [...PASSWORD_ALPHABET].sort().join(''), 'every character turns up');
});

test('tempPassword skips bytes from 248 up, so every character is equally likely, and draws again when short', () => {
  const chunks = [
    [248, 255, 0, 30, 31, 247, 61, 62, 250, 93, 124, 155, 186, 217, 249, 252],
    [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16],
  ];
  let calls = 0;
  const fill = (bytes) => {
    assert.equal(bytes.length, 16);
    bytes.set(chunks[calls++]);
  };
  // Kept: 0 30 31 247 61 62 93 124 155 186 217, then 1 from the second draw.
  const A = PASSWORD_ALPHABET;
  const want = [0, 30, 0, 30, 30, 0, 0, 0, 0, 0, 0, 1].map((i) => A[i]).join('');
  assert.equal(tempPassword(fill), `${want.slice(0, 4)}-${want.slice(4, 8)}-${want.slice(8)}`);
  assert.equal(calls, 2);
});

test('personDraft', () => {
  const cases = [
    ['adding with one issuer takes it', null, [ISSUERS[0]],
      { id: '', self: false, role: 'editor', all: false, issuers: ['i-a'], rights: E.defaultRights('editor') }],
    ['adding with two issuers takes none', null, ISSUERS,
      { id: '', self: false, role: 'editor', all: false, issuers: [], rights: E.defaultRights('editor') }],
    ['an admin has all issuers', { id: 'p-1', role: 'admin', issuers: [], rights: ALL_TRUE }, ISSUERS,
      { id: 'p-1', self: true, role: 'admin', all: true, issuers: [], rights: ALL_TRUE }],
    ['issuers "all" gives all and an empty list', { id: 'p-2', role: 'editor', issuers: 'all', rights: null }, ISSUERS,
      { id: 'p-2', self: false, role: 'editor', all: true, issuers: [], rights: E.defaultRights('editor') }],
    ['stored rights overlay the role defaults; values that are not true or false are ignored',
      { id: 'p-3', role: 'editor', issuers: ['i-b', 7], rights: { sendInvoices: false, exportData: true, editIssued: 'yes' } }, ISSUERS,
      { id: 'p-3', self: false, role: 'editor', all: false, issuers: ['i-b'],
        rights: { ...E.defaultRights('editor'), sendInvoices: false, exportData: true } }],
  ];
  for (const [name, entry, issuers, want] of cases) assert.deepEqual(personDraft(entry, issuers, 'p-1'), want, name);
});

const draft = (extra) => ({ id: '', self: false, role: 'editor', all: false, issuers: ['i-a'], rights: E.defaultRights('editor'), ...extra });

test('personArgs refuses with the form sentences', () => {
  const cases = [
    ['an empty name', draft(), { name: '', password: 'abcdefgh' }, 'Enter a name.'],
    ['a name of spaces', draft(), { name: '   ', password: 'abcdefgh' }, 'Enter a name.'],
    ['an editor with no issuer', draft({ issuers: [] }), { name: 'Bo', password: 'abcdefgh' }, 'Choose at least one issuer, or all issuers.'],
    ['a viewer with no issuer', draft({ role: 'viewer', issuers: [] }), { name: 'Bo', password: 'abcdefgh' }, 'Choose at least one issuer, or all issuers.'],
    ['seven characters', draft(), { name: 'Bo', password: 'abcdefg' }, 'Use at least 8 characters for the temporary password.'],
    ['seven characters once trimmed', draft(), { name: 'Bo', password: '  abcdefg  ' }, 'Use at least 8 characters for the temporary password.'],
    ['four characters outside the BMP are eight UTF-16 units', draft(), { name: 'Bo', password: '😀😀😀😀' }, 'Use at least 8 characters for the temporary password.'],
  ];
  for (const [name, d, fields, want] of cases) assert.deepEqual(personArgs(d, fields), { error: want }, name);
});

test('personArgs: what is sent', () => {
  const formHeld = { ...ALL_TRUE, exportData: false };
  const cases = [
    ['a viewer saved with rights the form still held is sent with every right but exportData false',
      draft({ role: 'viewer', rights: formHeld }), { ...ALL_FALSE }],
    ['a viewer keeps exportData', draft({ role: 'viewer', rights: { ...ALL_TRUE } }), { ...ALL_FALSE, exportData: true }],
    ['an admin gets every right whatever the form holds', draft({ role: 'admin', issuers: [], rights: ALL_FALSE }), ALL_TRUE],
    ['an editor is sent the form as it is', draft({ rights: { ...ALL_FALSE, deleteInvoices: true } }), { ...ALL_FALSE, deleteInvoices: true }],
  ];
  for (const [name, d, rights] of cases) {
    const out = personArgs(d, { name: ' Bo ', password: 'abcdefgh' });
    assert.deepEqual(out.args.rights, rights, name);
    assert.deepEqual(Object.keys(out.args.rights), E.RIGHTS, `${name}: all eight rights`);
  }
});

test('personArgs: issuers, names and the fields of adding and editing', () => {
  const added = personArgs(draft({ issuers: ['i-b', 'i-a'] }), { name: '  Bo Li ', password: ' éééééééé ' });
  assert.deepEqual(added.args, {
    name: 'Bo Li', role: 'editor', issuers: ['i-b', 'i-a'], rights: E.defaultRights('editor'), password: 'éééééééé',
  });
  const edited = personArgs(draft({ id: 'p-9', all: true }), { name: 'Bo', password: '' });
  assert.deepEqual(edited.args, { id: 'p-9', name: 'Bo', role: 'editor', issuers: 'all', rights: E.defaultRights('editor') });
  const admin = personArgs(draft({ id: 'p-9', role: 'admin', issuers: ['i-a'] }), { name: 'Bo' });
  assert.equal(admin.args.issuers, 'all');
  const d = draft();
  personArgs(d, { name: 'Bo', password: 'abcdefgh' }).args.issuers.push('i-x');
  assert.deepEqual(d.issuers, ['i-a'], 'the draft is not changed through what was sent');
});
