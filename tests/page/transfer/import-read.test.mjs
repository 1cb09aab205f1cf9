// Reading a chosen import file: what each kind of file becomes, what is left out and said, and
// the files refused before anything of them fills memory.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as fflate from 'fflate';
import { IMPORT_MSG, fileSizeProblem, readImportFile } from '../../../ui/src/index/rules/import-read.js';
import { buildZip } from '../templates/zip-build.mjs';
import { DATA, OLD_DATA, PDF, PNG, templateZip, u8, zipOf } from './fixtures.mjs';

const read = (name, bytes) => readImportFile(name, u8(bytes), fflate);
const MIB = 1024 * 1024;

test('a readable export brings its data, templates, PDFs and images, and names what it left out', () => {
  const library = { images: [
    { id: 'm1', ext: 'png', name: 'Logo', tags: ['logo'], private: false },
    { id: 'm2', ext: 'png', name: 'Lost file' },
  ], version: 1 };
  const { imp, error } = read('Tarnwick readable copy 2026-09-28-1430.zip', zipOf({
    'tarnwick-export.json': '{"format":"tarnwick-export","kind":"readable","version":1}',
    'invoices.json': JSON.stringify(DATA),
    'templates/zeta.zip': templateZip('Zeta'),
    'templates/alpha.ZIP': templateZip('Alpha'),
    'templates/with blank.zip': templateZip('Blank'),
    'templates/broken.zip': 'not a zip',
    'templates/deep/x.zip': templateZip('Deep'),
    'Invoices/1-2026.pdf': PDF,
    'invoices/Small i.PDF': PDF,
    'Documents/Letter.pdf': PDF,
    'Invoices/2025/old.pdf': PDF,
    'media/library.json': JSON.stringify(library),
    'media/m1.png': PNG,
  }));
  assert.equal(error, undefined);
  assert.equal(imp.kind, 'readable');
  assert.deepEqual(imp.data.issuers.map((i) => i.name), ['Harbour Works']);
  assert.deepEqual(imp.data.languages.map((p) => p.code), ['mk']);
  assert.deepEqual(imp.templates.map((t) => [t.id.startsWith('tpl-') ? 'tpl-' : t.id, t.meta.name, t.builtin]),
    [['alpha', 'Alpha', false], ['tpl-', 'Blank', false], ['zeta', 'Zeta', false]], 'in name order; a nested zip is no template');
  assert.match(imp.templates[1].id, /^tpl-[0-9a-z]+$/, 'a stem with a blank gets a new id');
  assert.deepEqual(imp.pdfs.map((p) => [p.folder, p.name]).sort(), [['Documents', 'Letter.pdf'], ['Invoices', '1-2026.pdf'], ['invoices', 'Small i.PDF']]);
  assert.deepEqual(imp.images.map((i) => i.rec.name), ['Logo'], 'a record without its file is dropped');
  assert.equal(imp.problems.length, 1);
  assert.match(imp.problems[0], /^The template broken was left out: /);
});

test('a zip with vault.json is an encrypted workspace, kept whole, even when it also has invoices.json', () => {
  const bytes = zipOf({
    'vault.json': JSON.stringify({ format: 'tarnwick-vault', version: 1, people: [{ name: 'Ann' }, { name: 'Bo' }, {}] }),
    'invoices.json': JSON.stringify(DATA),
    'data/x.bin': 'sealed',
  });
  const { imp } = read('Tarnwick workspace 2026-09-28-1430.zip', bytes);
  assert.deepEqual([imp.kind, imp.people, imp.data], ['workspace', ['Ann', 'Bo'], null]);
  assert.equal(imp.bytes.length, bytes.length);
});

test('data of an older version comes in migrated, from a data file or from an older readable export', () => {
  for (const [name, bytes] of [
    ['invoices.JSON', JSON.stringify(OLD_DATA)],
    ['old export.zip', zipOf({ 'invoices.json': JSON.stringify(OLD_DATA) })],
  ]) {
    const { imp, error } = read(name, bytes);
    assert.equal(error, undefined, name);
    assert.deepEqual(imp.data.issuers.map((i) => [i.id, i.name]), [['issuer-1', 'Old Mill']], name);
    assert.equal(imp.data.invoices[0].issuerId, 'issuer-1', name);
    assert.deepEqual([imp.data.documents, imp.data.persons, imp.data.languages], [[], [], []], name);
  }
});

test('files that cannot be imported say why', () => {
  const cases = [
    ['not a zip', 'x.zip', 'PK but not really', IMPORT_MSG.notZip],
    ['a data file that is not JSON', 'data.json', '{"issuers": [', IMPORT_MSG.notJson],
    ['a damaged vault.json', 'w.zip', zipOf({ 'vault.json': '{people' }), IMPORT_MSG.vaultDamaged],
    ['a damaged invoices.json', 'r.zip', zipOf({ 'invoices.json': 'nope' }), IMPORT_MSG.dataDamaged],
    ['neither file', 'photos.zip', zipOf({ 'a.png': PNG }), IMPORT_MSG.notExport],
    ['a data file with an empty invoice', 'data.json', '{"invoices":[null]}', 'Invoice 1 in the data file is empty.'],
    ['an entry that climbs out', 'evil.zip', zipOf({ 'invoices.json': '{}', '../evil.pdf': PDF }), /points outside its folder/],
  ];
  for (const [row, name, bytes, want] of cases) {
    const { error } = read(name, bytes);
    if (want instanceof RegExp) assert.match(error, want, row);
    else assert.equal(error, want, row);
  }
});

test('a damaged media library leaves the images out and says so', () => {
  const { imp } = read('r.zip', zipOf({ 'invoices.json': '{}', 'media/library.json': '{"images": 3}', 'media/m1.png': PNG }));
  assert.deepEqual([imp.images, imp.problems], [[], [IMPORT_MSG.mediaDamaged]]);
});

test('zip bombs are refused from their listing, before anything is inflated', () => {
  const cases = [
    ['a listing of 3 GiB', [{ name: 'invoices.json', data: '{}' }, { name: 'backups/huge.bin', data: 'x', zip64Size: 3 * 1024 * MIB }], /more than 2048 MB/],
    ['600 MiB of data the page would inflate', [{ name: 'invoices.json', data: '{}', size: 600 * MIB }], /more than 512 MB/],
    ['PDFs adding up past 512 MiB', [{ name: 'invoices.json', data: '{}' }, { name: 'Invoices/a.pdf', data: 'x', size: 300 * MIB }, { name: 'Invoices/b.pdf', data: 'x', size: 300 * MIB }], /more than 512 MB/],
    ['an entry that inflates past what it states', [{ name: 'invoices.json', data: `{"x":"${'0'.repeat(100000)}"}`, size: 1000 }], /unpacks to more bytes than the zip states/],
  ];
  for (const [row, entries, want] of cases) {
    const { error } = read('bomb.zip', buildZip(entries));
    assert.match(error ?? '', want, row);
  }
});

test('a file past the largest zip an import takes is not read into memory at all', () => {
  assert.deepEqual([fileSizeProblem(2048 * MIB), fileSizeProblem(2048 * MIB + 1)], [null, 'The file is larger than 2048 MB, so it was not read.']);
});

test('large entries the page does not need are listed but not inflated', () => {
  const { imp, error } = read('with backups.zip', buildZip([
    { name: 'invoices.json', data: JSON.stringify(DATA) },
    { name: 'backups/2026-01-01.json', data: 'x', size: 900 * MIB, method: 0 },
  ]));
  assert.equal(error, undefined);
  assert.equal(imp.data.invoices.length, 1);
});
