import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  NEEDS, RIGHTS, RIGHT_LABEL, RIGHT_ORDER, ROLES, VIEWER_RIGHTS, can, defaultRights, invoiceNeed,
  needFor, whyNot,
} from '../../../ui/src/engine/index.js';

const ALL = Object.fromEntries(RIGHTS.map((r) => [r, true]));
const NONE = Object.fromEntries(RIGHTS.map((r) => [r, false]));

// Profiles as the native side sends them after a sign-in.
const PROFILES = {
  'no profile (plain folder)': null,
  admin: { admin: true, canWrite: true, role: 'admin', rights: ALL },
  'admin role without the admin key': { admin: false, canWrite: true, role: 'admin', rights: ALL },
  'editor with the defaults': { admin: false, canWrite: true, role: 'editor', rights: defaultRights('editor') },
  'editor with every right': { admin: false, canWrite: true, role: 'editor', rights: ALL },
  'viewer with export': { admin: false, canWrite: false, role: 'viewer', rights: { ...NONE, exportData: true } },
  'viewer holding write rights': { admin: false, canWrite: false, role: 'viewer', rights: ALL },
  'viewer with nothing': { admin: false, canWrite: false, role: 'viewer', rights: NONE },
};

test('the rights are the eight names in the order the native side lists them', () => {
  // The native rights code builds and lists rights objects in this order; a change here must
  // be made there too.
  assert.deepEqual(RIGHTS, [
    'deleteInvoices', 'editIssued', 'manageClients', 'manageIssuers', 'manageTemplates',
    'manageMedia', 'exportData', 'sendInvoices',
  ]);
  assert.deepEqual([...RIGHT_ORDER].sort(), [...RIGHTS].sort(), 'forms list every right once');
  assert.deepEqual(Object.keys(RIGHT_LABEL), [...RIGHTS], 'every right has a label');
  assert.deepEqual(Object.keys(ROLES), ['admin', 'editor', 'viewer']);
  assert.ok(VIEWER_RIGHTS.every((r) => RIGHTS.includes(r)));
});

test('the shared tables cannot be changed by a screen', () => {
  const tables = { RIGHTS, RIGHT_ORDER, RIGHT_LABEL, ROLES, VIEWER_RIGHTS, NEEDS, 'ROLES.admin': ROLES.admin };
  for (const [name, table] of Object.entries(tables)) assert.ok(Object.isFrozen(table), name);
});

test('defaultRights gives every right, set by role; anything but admin and editor gets none', () => {
  const cases = [
    ['admin', 'admin', RIGHTS],
    ['editor', 'editor', ['manageClients', 'manageMedia', 'sendInvoices']],
    ['viewer', 'viewer', []],
    ['unknown role', 'owner', []],
    ['admin in capitals', 'ADMIN', []],
    ['__proto__', '__proto__', []],
    ['constructor', 'constructor', []],
    ['missing', undefined, []],
    ['not text', { role: 'admin' }, []],
  ];
  for (const [name, role, granted] of cases) {
    const want = Object.fromEntries(RIGHTS.map((r) => [r, granted.includes(r)]));
    const got = defaultRights(role);
    assert.deepEqual(got, want, name);
    assert.deepEqual(Object.keys(got), [...RIGHTS], `${name}: keys in order`);
  }
});

test('defaultRights gives a new object each time', () => {
  // A shared object would let one person's form change the next person's defaults.
  const first = defaultRights('editor');
  first.deleteInvoices = true;
  assert.equal(defaultRights('editor').deleteInvoices, false);
});

test('the needs table holds 95 acts, split by need as the buttons expect', () => {
  const byNeed = {};
  for (const need of Object.values(NEEDS)) byNeed[need] = (byNeed[need] ?? 0) + 1;
  assert.equal(Object.keys(NEEDS).length, 95);
  assert.deepEqual(byNeed, {
    write: 35, admin: 9, deleteInvoices: 3, sendInvoices: 2, manageClients: 5, manageIssuers: 15,
    manageTemplates: 24, manageMedia: 1, exportData: 1,
  });
  for (const need of Object.values(NEEDS)) {
    assert.ok(need === 'write' || need === 'admin' || RIGHTS.includes(need), need);
  }
});

test('needFor names what a button needs', () => {
  const cases = [
    ['studio customise mode', ['st-mode', 'customise'], 'manageIssuers'],
    ['studio code mode', ['st-mode', 'code'], 'manageTemplates'],
    ['studio preview mode needs nothing', ['st-mode', 'preview'], ''],
    ['studio without a mode', ['st-mode', undefined], ''],
    ['studio mode __proto__', ['st-mode', '__proto__'], ''],
    ['studio mode constructor', ['st-mode', 'constructor'], ''],
    ['a value on other acts is ignored', ['inv-del', 'code'], 'deleteInvoices'],
    ['documents follow invoice rights', ['doc-del'], 'deleteInvoices'],
    ['send from the editor', ['invoice-send'], 'sendInvoices'],
    ['People list follows client rights', ['pers-edit'], 'manageClients'],
    ['languages follow template rights', ['lang-save'], 'manageTemplates'],
    ['document customising is issuer design', ['doc-customise'], 'manageIssuers'],
    ['sample images', ['media-samples'], 'manageMedia'],
    ['export', ['data-export'], 'exportData'],
    ['a readable import is a change: non-admins may add data', ['data-import'], 'write'],
    ['people management', ['person-del'], 'admin'],
    ['protection', ['data-protect'], 'admin'],
    ['a new person document is a change', ['pers-doc'], 'write'],
    ['marking paid is a change', ['inv-paid'], 'write'],
    ['unknown act needs nothing', ['inv-open'], ''],
    ['__proto__ act', ['__proto__'], ''],
    ['constructor act', ['constructor'], ''],
    ['toString act', ['toString'], ''],
    ['act that is not text', [12], ''],
    ['no act', [], ''],
  ];
  for (const [name, args, want] of cases) assert.equal(needFor(...args), want, name);
});

test('can: every role against every need', () => {
  const needs = ['', 'write', 'admin', ...RIGHTS];
  // One digit per need above: '', write, admin, then RIGHTS in their order.
  const matrix = {
    'no profile (plain folder)': '1 1 1 11111111',
    admin: '1 1 1 11111111',
    'admin role without the admin key': '1 1 0 11111111',
    'editor with the defaults': '1 1 0 00100101',
    'editor with every right': '1 1 0 11111111',
    'viewer with export': '1 0 0 00000010',
    'viewer holding write rights': '1 0 0 00000010',
    'viewer with nothing': '1 0 0 00000000',
  };
  for (const [name, row] of Object.entries(matrix)) {
    const want = row.replace(/ /g, '').split('').map((c) => c === '1');
    const got = needs.map((need) => can(PROFILES[name], need));
    assert.deepEqual(got, want, name);
  }
});

test('can refuses what the profile does not hold as its own', () => {
  const editor = PROFILES['editor with the defaults'];
  const cases = [
    ['need __proto__ is not a held right', editor, '__proto__', false],
    ['need constructor is not a held right', editor, 'constructor', false],
    ['need toString is not a held right', editor, 'toString', false],
    ['an unknown right name', editor, 'flyAway', false],
    ['a need that is not text', editor, undefined, false],
    [
      'rights hidden behind a "__proto__" key of parsed JSON',
      JSON.parse('{"canWrite":true,"rights":{"__proto__":{"deleteInvoices":true}}}'),
      'deleteInvoices', false,
    ],
    [
      'rights inherited from a prototype',
      { canWrite: true, rights: Object.create({ deleteInvoices: true }) },
      'deleteInvoices', false,
    ],
    ['admin inherited from a prototype', Object.create({ admin: true }), 'admin', false],
    ['admin as the text "true"', { admin: 'true', canWrite: true, rights: ALL }, 'admin', false],
    ['canWrite as the text "true"', { canWrite: 'true', rights: ALL }, 'write', false],
    ['rights as a list', { canWrite: true, rights: ['deleteInvoices'] }, 'deleteInvoices', false],
    ['a profile that is text', 'admin', 'write', false],
    ['a truthy right value counts', { canWrite: true, rights: { sendInvoices: 1 } }, 'sendInvoices', true],
    ['an empty profile may still do what needs nothing', {}, '', true],
  ];
  for (const [name, profile, need, want] of cases) assert.equal(can(profile, need), want, name);
});

test('an act missing from the needs table is never refused', () => {
  assert.equal(can(PROFILES['viewer with nothing'], needFor('inv-open')), true);
});

test('whyNot explains a refusal in one sentence', () => {
  const editor = PROFILES['editor with the defaults'];
  const viewer = PROFILES['viewer with nothing'];
  const cases = [
    ['admin need', editor, 'admin', 'Only an admin can do that.'],
    ['admin need without a profile', null, 'admin', 'Only an admin can do that.'],
    ['viewer and a change', viewer, 'write', 'You can view this data, not change it.'],
    ['viewer and a write right', viewer, 'sendInvoices', 'You can view this data, not change it.'],
    [
      'viewer lacking export', viewer, 'exportData',
      "You don't have the right to do that (export data). An admin can give it to you.",
    ],
    [
      'editor lacking delete', editor, 'deleteInvoices',
      "You don't have the right to do that (delete invoices and documents). An admin can give it to you.",
    ],
    [
      'editor lacking issued changes', editor, 'editIssued',
      "You don't have the right to do that (change issued and paid invoices and final documents). An admin can give it to you.",
    ],
    [
      'a right without a label is named as it is', editor, 'flyAway',
      "You don't have the right to do that (flyAway). An admin can give it to you.",
    ],
    [
      'constructor is not read as a label', editor, 'constructor',
      "You don't have the right to do that (constructor). An admin can give it to you.",
    ],
    ['no profile does not throw', null, 'deleteInvoices', 'You can view this data, not change it.'],
    ['a profile without canWrite', { rights: ALL }, 'manageClients', 'You can view this data, not change it.'],
  ];
  for (const [name, profile, need, want] of cases) assert.equal(whyNot(profile, need), want, name);
});

test('invoiceNeed: drafts and new invoices need write, anything else the issued right', () => {
  const cases = [
    ['new invoice', undefined, 'write'],
    ['null', null, 'write'],
    ['draft', { status: 'draft' }, 'write'],
    ['issued', { status: 'issued' }, 'editIssued'],
    ['paid', { status: 'paid' }, 'editIssued'],
    ['saved without a status', {}, 'editIssued'],
    ['status in capitals', { status: 'DRAFT' }, 'editIssued'],
    ['status inherited from a prototype', Object.create({ status: 'draft' }), 'editIssued'],
  ];
  for (const [name, saved, want] of cases) assert.equal(invoiceNeed(saved), want, name);
  assert.equal(can(PROFILES['editor with the defaults'], invoiceNeed({ status: 'paid' })), false);
});
