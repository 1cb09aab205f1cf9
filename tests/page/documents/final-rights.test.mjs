// A final document is offered for changes only to someone whose save the protected folder keeps:
// the editor's buttons need the right to change issued records once the stored one is final.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../../../ui/src/index/screens/index.js';
import { actionNeed } from '../../../ui/src/index/shell/actions.js';
import { S } from '../../../ui/src/index/state.js';

const E = globalThis.TarnwickEngine;
const EDITS = ['doc-save', 'doc-fmt', 'doc-item-add', 'doc-item-del', 'doc-reset-body', 'doc-refresh', 'doc-mark-add', 'doc-mark-draw', 'doc-mark-image', 'doc-mark-del'];
const people = {
  viewer: { canWrite: false, rights: {} },
  editor: { canWrite: true, rights: { editIssued: false } },
  'editor with editIssued': { canWrite: true, rights: { editIssued: true } },
};

test('changing a final document needs editIssued; a draft or a new one needs write access only', () => {
  const stored = (status) => ({ id: 'd1', issuerId: 'i1', typeId: 'builtin:doc-letter', status });
  const cases = [
    ['a final one', [stored('final')], { id: 'd1', status: 'final' }, 'editIssued', [false, false, true]],
    ['a final one shown as a draft again', [stored('final')], { id: 'd1', status: 'draft' }, 'editIssued', [false, false, true]],
    ['a draft', [stored('draft')], { id: 'd1', status: 'final' }, 'write', [false, true, true]],
    ['a new one', [], { id: '', status: 'final' }, 'write', [false, true, true]],
  ];
  try {
    S.view = 'doc';
    for (const [name, documents, draft, need, allowed] of cases) {
      S.documents = documents;
      S.ddraft = draft;
      for (const act of EDITS) assert.equal(actionNeed(act), need, `${name}: ${act}`);
      assert.deepEqual(Object.values(people).map((p) => E.can(p, need)), allowed, `${name}: who may`);
    }
    assert.equal(actionNeed('doc-pdf-draft'), '', 'anyone may save its PDF');
    assert.equal(actionNeed('doc-dup'), 'write', 'a copy is a new draft');
  } finally {
    Object.assign(S, { view: 'invoices', documents: [], ddraft: null });
  }
});
