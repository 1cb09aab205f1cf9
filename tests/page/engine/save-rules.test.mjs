import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { RIGHTS, SAVE_KINDS, can, documentNeed, invoiceNeed, saveNeed } from '../../../ui/src/engine/index.js';

// The same table runs through the native protected save (tests/native/vault/save_rules_test.cpp).
const TABLE = JSON.parse(readFileSync(new URL('../../fixtures/rights/save-rules.json', import.meta.url), 'utf8'));

test('every case of the shared save rules table gets its need', () => {
  for (const c of TABLE.cases) {
    assert.equal(saveNeed(c.kind, c.stored, c.saved, c.moved), c.need, c.name);
  }
});

test('the table covers every kind, and every need is a right, admin or nothing', () => {
  assert.deepEqual([...new Set(TABLE.cases.map((c) => c.kind))].sort(), [...SAVE_KINDS].sort());
  for (const c of TABLE.cases) assert.ok(['', 'admin', ...RIGHTS].includes(c.need), c.name);
});

test('saveNeed: what no stored record or no rule asks for', () => {
  const cases = [
    ['an unknown kind needs nothing', 'invoicez', { status: 'issued' }, null, ''],
    ['a stored record that is no object counts as new', 'invoice', 'x', { id: 'i1' }, ''],
    ['a new issuer is for an admin', 'issuer', null, { id: 'b' }, 'admin'],
    ['a status inherited from a prototype is no status', 'invoice', Object.create({ status: 'draft' }),
      { total: 1 }, 'editIssued'],
    ['a saved record that is no object is a deletion', 'client', { id: 'c1' }, 7, 'manageClients'],
  ];
  for (const [name, kind, stored, saved, want] of cases) assert.equal(saveNeed(kind, stored, saved), want, name);
});

// The editors ask what any change of the record in front of them needs.
test('invoiceNeed and documentNeed answer what editing the stored record needs', () => {
  const cases = [
    [invoiceNeed, undefined, 'write'],
    [invoiceNeed, { status: 'draft', sentOn: '2026-05-02' }, 'write'],
    [invoiceNeed, { status: 'paid' }, 'editIssued'],
    [documentNeed, { status: 'draft' }, 'write'],
    [documentNeed, { status: 'final' }, 'editIssued'],
  ];
  for (const [need, stored, want] of cases) assert.equal(need(stored), want, `${need.name} ${JSON.stringify(stored)}`);
  const editor = { admin: false, canWrite: true, rights: Object.fromEntries(RIGHTS.map((r) => [r, r !== 'editIssued'])) };
  assert.equal(can(editor, invoiceNeed({ status: 'issued' })), false);
});
