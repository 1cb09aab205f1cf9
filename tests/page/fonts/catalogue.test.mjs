import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import fontkit from '@pdf-lib/fontkit';
import { BASE_FACES, loadFontSet, makeFontSet, normCatalogue } from '../../../ui/src/render/fonts/index.js';
import { catalogueJson, fetchAsset, FONT_FILES, ROOT } from './assets.mjs';

const FACE_ORDER = [[400, 'normal'], [500, 'normal'], [600, 'normal'], [700, 'normal'], [400, 'italic'], [700, 'italic']];

test('the catalogue lists Inter, Roboto and Plus Jakarta Sans with six faces each, in order', () => {
  const families = normCatalogue(catalogueJson());
  assert.deepEqual(families.map((f) => [f.family, f.licence]), [
    ['Inter', 'OFL-Inter.txt'], ['Roboto', 'OFL-Roboto.txt'], ['Plus Jakarta Sans', 'OFL-PlusJakartaSans.txt']]);
  for (const f of families) assert.deepEqual(f.faces.map((x) => [x.weight, x.style]), FACE_ORDER, f.family);
});

test('Tarnwick Sans is the four Arimo faces and stays out of the families', () => {
  const json = catalogueJson();
  assert.equal(json.base.family, 'Tarnwick Sans');
  assert.deepEqual(json.base.faces.map((f) => `fonts/${f.file}`), BASE_FACES.map((f) => f.path));
  assert.deepEqual(BASE_FACES.map((f) => f.key), ['IS-400', 'IS-700', 'IS-400i', 'IS-700i']);
  assert.ok(!normCatalogue(json).some((f) => f.family === 'Tarnwick Sans'));
});

test('every catalogue file, licence and base face is copied from a font package that has it', () => {
  const targets = new Set(FONT_FILES.map((r) => r.to));
  const json = catalogueJson();
  const wanted = [
    ...BASE_FACES.map((f) => f.path), 'fonts/OFL.txt',
    ...json.families.flatMap((f) => [`fonts/${f.licence}`, ...f.faces.map((x) => `fonts/${x.file}`)]),
  ];
  assert.deepEqual([...targets].sort(), [...new Set(wanted)].sort());
  for (const r of FONT_FILES) assert.ok(fs.existsSync(path.join(ROOT, r.from)), r.from);
});

test('each catalogue file is the face it claims to be', async () => {
  for (const family of normCatalogue(catalogueJson())) {
    for (const face of family.faces) {
      const font = fontkit.create(await fetchAsset(`fonts/${face.file}`));
      assert.ok(font.familyName.startsWith(family.family), face.file);
      assert.equal(font['OS/2'].usWeightClass, face.weight, face.file);
      assert.equal(font['OS/2'].fsSelection.italic, face.style === 'italic', face.file);
    }
  }
});

// [name, fonts.json value, families kept]
const CATALOGUES = [
  ['not an object', 'x', []],
  ['families not a list', { families: {} }, []],
  ['a family without faces', { families: [{ family: 'A', faces: [] }] }, []],
  ['a face file that leaves fonts/', { families: [{ family: 'A', faces: [{ file: '../x.ttf', weight: 400, style: 'normal' }] }] }, []],
  ['a face with a bad style or weight', { families: [{ family: 'A', faces: [
    { file: 'a.ttf', weight: 400, style: 'oblique' }, { file: 'b.ttf', weight: 'bold', style: 'normal' }, { file: 'c.ttf', weight: 400, style: 'normal' }] }] },
  [{ family: 'A', licence: '', version: '', faces: [{ file: 'c.ttf', weight: 400, style: 'normal' }] }]],
  ['a repeated family and a family named like the base', { families: [
    { family: 'A', faces: [{ file: 'a.ttf', weight: 400, style: 'normal' }] },
    { family: 'a', faces: [{ file: 'b.ttf', weight: 400, style: 'normal' }] },
    { family: 'Tarnwick Sans', faces: [{ file: 'c.ttf', weight: 400, style: 'normal' }] }] },
  [{ family: 'A', licence: '', version: '', faces: [{ file: 'a.ttf', weight: 400, style: 'normal' }] }]],
];
for (const [name, json, want] of CATALOGUES) test(`normCatalogue: ${name}`, () => assert.deepEqual(normCatalogue(json), want));

test('the font set loads the Arimo bytes and fetches a family once, on first use', async () => {
  const fetched = [];
  const set = await loadFontSet({ fontkit, fetchBytes: (p) => (fetched.push(p), fetchAsset(p)) });
  assert.ok(set.regular.length > 1000 && set.boldItalic.length > 1000);
  assert.equal(fetched.filter((p) => p.includes('Inter')).length, 0);
  const a = set.load('inter');
  assert.equal(set.load('Inter'), a, 'the same promise');
  assert.deepEqual((await a).map((f) => [f.weight, f.style]), FACE_ORDER);
  assert.equal(fetched.filter((p) => p.includes('Inter')).length, 6);
  assert.equal(set.load('Garamond'), null);
});

// [name, options, whether a set is made]
const SET_FAILURES = [
  ['no font library', { fontkit: null, fetchBytes: fetchAsset }],
  ['an Arimo file that cannot be fetched', { fontkit, fetchBytes: (p) => (p.includes('Arimo-Italic') ? Promise.reject(new Error('404')) : fetchAsset(p)) }],
  ['an empty Arimo file', { fontkit, fetchBytes: (p) => (p.includes('Arimo-Bold.ttf') ? new Uint8Array(0) : fetchAsset(p)) }],
];
for (const [name, options] of SET_FAILURES) test(`the font set is null with ${name}`, async () => assert.equal(await loadFontSet(options), null));

test('an unreadable catalogue gives a font set without families', async () => {
  const set = await loadFontSet({ fontkit, fetchBytes: (p) => (p.endsWith('.json') ? new TextEncoder().encode('{oops') : fetchAsset(p)) });
  assert.deepEqual(set.families, []);
  assert.ok(set.regular.length > 0);
});

test('a face that cannot be fetched is left out of its family', async () => {
  const families = normCatalogue(catalogueJson());
  const set = makeFontSet(fontkit, {}, families, (p) => (p.endsWith('Inter-SemiBold.ttf') ? Promise.reject(new Error('404')) : fetchAsset(p)));
  assert.deepEqual((await set.load('Inter')).map((f) => f.weight), [400, 500, 700, 400, 700]);
});
