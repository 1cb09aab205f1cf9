// The readable import's steps against fake commands: what each mode writes, what stays, what
// the message says afterwards, and what a stop half way leaves and lists.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { runReadableImport } from '../../../ui/src/index/data/import-run.js';
import { importedLines, stoppedLines, TRANSFER_MSG } from '../../../ui/src/index/rules/transfer-text.js';

const ONLY_ADMIN = 'Only an admin can do that.';

/** An import in hand with the given parts. */
const imp = (parts = {}) => ({
  name: 'copy.zip', kind: 'readable', problems: [], templates: [], pdfs: [], images: [],
  data: { issuers: [{ id: 'i2', name: 'New' }], clients: [{ id: 'c1', name: 'Twin' }, { id: 'c2' }], invoices: [{ id: 'v2', issuerId: 'i1', number: '12-2026' }] },
  ...parts,
});

/** A page of fakes; fail: {step: error} makes that step throw (for templates: on the given id). */
function page({ fail = {}, kept = [], pdfAnswers = [], imageAnswers = [] } = {}) {
  const calls = [];
  const state = {
    issuers: [{ id: 'i1', name: 'Mine' }], clients: [{ id: 'c1', name: 'Mine too' }],
    invoices: [{ id: 'v1', issuerId: 'i1', number: '12-2026' }], documents: [], persons: [], languages: [],
  };
  const library = [{ id: 'classic', builtin: true }, { id: 'mine', builtin: false, meta: { name: 'Old mine' } }];
  const env = {
    current: () => state,
    take: (data) => Object.assign(state, data),
    async backupNow(stamp) {
      calls.push(['backup', stamp]);
      if (fail.backup) throw fail.backup;
      return `backups/before-import-${stamp}`;
    },
    async persist() {
      calls.push(['save', state.clients.map((c) => c.id).join(' ')]);
      if (fail.save) throw fail.save;
      return { kept };
    },
    templates: () => library,
    async saveTemplate(entry) {
      if (fail.template === entry.id) throw new Error('Could not write the template.');
      calls.push(['template', entry.id]);
      const at = library.findIndex((t) => t.id === entry.id);
      if (at >= 0) library[at] = entry;
      else library.push(entry);
    },
    async addPdf(pdf) {
      calls.push(['pdf', pdf.name]);
      return pdfAnswers.shift() ?? true;
    },
    async addImage(img) {
      calls.push(['image', img.rec.name]);
      const answer = imageAnswers.shift();
      if (answer instanceof Error || typeof answer === 'string') throw answer;
      return answer ?? { id: img.rec.id };
    },
    isLocked: (e) => String(e?.message ?? e).startsWith('locked:'),
    async logEvent(action, target, detail) {
      calls.push(['log', action, target, detail]);
    },
  };
  return { env, calls, state, library };
}

const how = (mode, pdfsAllowed = true) => ({ mode, stamp: '2026-09-28-1430', pdfsAllowed });
const tpl = (id) => ({ id, builtin: false, meta: { name: id }, files: {} });

test('adding: new records and files come in, what is there stays, and the message counts both', async () => {
  const p = page({ pdfAnswers: [true, false], imageAnswers: [undefined, { id: 'm0', existed: true }, new Error('that is not an image the app can use')] });
  const r = await runReadableImport(imp({
    templates: [tpl('mine'), tpl('classic'), tpl('fresh')],
    pdfs: [{ folder: 'Invoices', name: 'a.pdf' }, { folder: 'Invoices', name: 'b.pdf' }],
    images: [{ rec: { id: 'm1', name: 'Logo' } }, { rec: { id: 'm0', name: 'Same' } }, { rec: { id: 'm3', name: 'Bad' } }],
  }), how('add'), p.env);
  assert.equal(r.ok, true);
  assert.deepEqual(p.calls.filter((c) => c[0] !== 'log'), [
    ['save', 'c1 c2'], ['template', 'fresh'], ['pdf', 'a.pdf'], ['pdf', 'b.pdf'], ['image', 'Logo'], ['image', 'Same'], ['image', 'Bad'],
  ], 'no copy first; templates already there stay');
  assert.equal(p.state.clients[0].name, 'Mine too');
  assert.deepEqual(p.calls.at(-1), ['log', 'import.data', 'copy.zip', {
    mode: 'add', issuers: 1, clients: 1, invoices: 1, documents: 0, persons: 0, templates: 1, pdfs: 1, images: 1,
  }]);
  assert.deepEqual(importedLines(r.done), [
    'Added 1 issuer, 1 client, 1 invoice. 1 you already had stayed as they are.',
    '1 template, 1 image and 1 PDF added.',
    'These invoice numbers are now used twice by the same issuer: 12-2026. Give one of each pair a new number.',
    'The image Bad was left out: that is not an image the app can use.',
  ]);
});

test('replacing: the copy comes first, records are replaced, and a stored template of that id is replaced but a built-in one never', async () => {
  const p = page();
  const r = await runReadableImport(imp({ templates: [tpl('mine'), tpl('classic')] }), how('replace'), p.env);
  assert.deepEqual(p.calls.slice(0, 3), [['backup', '2026-09-28-1430'], ['save', 'c1 c2'], ['template', 'mine']]);
  assert.equal(p.state.clients[0].name, 'Twin');
  assert.equal(p.library.find((t) => t.id === 'classic').builtin, true);
  assert.equal(importedLines(r.done)[0], 'Your data was replaced: 1 issuer, 2 clients, 1 invoice. The previous data is in backups/before-import-2026-09-28-1430.');
});

test('someone who may not add PDFs: the PDFs are left out and said so, the rest comes in', async () => {
  const p = page();
  const r = await runReadableImport(imp({ templates: [tpl('fresh')], pdfs: [{ folder: 'Invoices', name: 'a.pdf' }, { folder: 'Documents', name: 'b.pdf' }] }), how('add', false), p.env);
  assert.equal(r.ok, true);
  assert.equal(p.calls.some((c) => c[0] === 'pdf'), false);
  assert.equal(p.calls.at(-1)[3].pdfs, 0);
  assert.deepEqual([importedLines(r.done)[1], importedLines(r.done).at(-1)], ['1 template, 0 images and 0 PDFs added.', TRANSFER_MSG.pdfsLeftOut(2)]);
  assert.equal(TRANSFER_MSG.pdfsLeftOut(2), 'Only an admin can add PDFs, so the 2 PDFs in this file are left out.');
});

test('a stop half way keeps what was done, lists it, and logs nothing', async () => {
  const cases = [
    ['a page that cannot save starts nothing', 'replace', null, TRANSFER_MSG.cannotSave, [], []],
    ['the copy is refused: nothing else runs', 'replace', { backup: new Error(ONLY_ADMIN) }, ONLY_ADMIN, [['backup', '2026-09-28-1430']], []],
    ['the save fails', 'add', { save: new Error('Could not save the data.') }, 'Could not save the data.', [['save', 'c1 c2']], []],
    ['the second template fails', 'replace', { template: 'two' }, 'Could not write the template.',
      [['backup', '2026-09-28-1430'], ['save', 'c1 c2'], ['template', 'one']],
      ['A copy of the data from before is in backups/before-import-2026-09-28-1430.', 'Your data was replaced: 1 issuer, 2 clients, 1 invoice.', '1 template, 0 images and 0 PDFs added.']],
  ];
  for (const [row, mode, fail, message, calls, lines] of cases) {
    const p = page({ fail: fail ?? {} });
    const r = await runReadableImport(imp({ templates: [tpl('one'), tpl('two'), tpl('three')] }), { ...how(mode), canSave: fail !== null }, p.env);
    assert.equal(r.ok, false, row);
    assert.equal(r.error.message, message, row);
    assert.deepEqual(p.calls, calls, row);
    assert.deepEqual(stoppedLines(r.done), lines, row);
  }
});

test('a locked answer while adding images stops the import; a save that refused records stops it quietly', async () => {
  const locked = page({ imageAnswers: ['locked: sign in first.'] });
  const r1 = await runReadableImport(imp({ images: [{ rec: { id: 'm1', name: 'A' } }, { rec: { id: 'm2', name: 'B' } }] }), how('add'), locked.env);
  assert.deepEqual([r1.ok, r1.error, locked.calls.filter((c) => c[0] === 'image').length], [false, 'locked: sign in first.', 1]);

  const refused = page({ kept: ['Harbour Works'] });
  const r2 = await runReadableImport(imp({ templates: [tpl('fresh')] }), how('add'), refused.env);
  assert.deepEqual([r2.ok, r2.kept], [false, true]);
  assert.deepEqual(refused.calls.map((c) => c[0]), ['save']);
});
