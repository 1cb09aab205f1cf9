// What the Export and Import dialogs say before an import, and who gets which choices.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { countText, importHolds, mayAddPdfs, seesAll, stampNow, workspaceHolds } from '../../../ui/src/index/rules/transfer-text.js';

test('the stamp of a minute is the local day and the time, two digits each', () => {
  assert.equal(stampNow(new Date(2026, 8, 28, 14, 30, 59)), '2026-09-28-1430');
  assert.equal(stampNow(new Date(2027, 0, 2, 3, 4)), '2027-01-02-0304');
});

test('counts read as words', () => {
  assert.deepEqual([countText(0, 'PDF'), countText(1, 'issuer'), countText(2, 'person')], ['0 PDFs', '1 issuer', '2 persons']);
});

test('what an import holds, before it runs', () => {
  const base = { templates: [], images: [], pdfs: [], data: { issuers: [{}], clients: [{}, {}], invoices: [] } };
  const cases = [
    ['records only', base, ' has 1 issuer, 2 clients, 0 invoices, 0 templates.'],
    ['with images and PDFs', { ...base, templates: [{}], images: [{}], pdfs: [{}, {}] }, ' has 1 issuer, 2 clients, 0 invoices, 1 template, 1 image and 2 PDFs.'],
  ];
  for (const [row, imp, want] of cases) assert.equal(importHolds(imp), want, row);
  assert.equal(workspaceHolds({ people: ['Ann', 'Bo'] }), ' is an encrypted workspace of Ann, Bo.');
  assert.equal(workspaceHolds({ people: [] }), ' is an encrypted workspace.');
});

test('who sees every issuer and who may add PDFs', () => {
  const cases = [
    ['no protection', { protected: false }, true, true],
    ['an admin', { protected: true, me: { admin: true } }, true, true],
    ['an editor with all issuers', { protected: true, me: { admin: false, allIssuers: true } }, true, false],
    ['an editor with some issuers', { protected: true, me: { admin: false, allIssuers: false } }, false, false],
  ];
  for (const [row, vault, sees, pdfs] of cases) assert.deepEqual([seesAll(vault), mayAddPdfs(vault)], [sees, pdfs], row);
});
