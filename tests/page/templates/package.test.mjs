import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { strToU8, zipSync } from 'fflate';
import { metaJson, normMeta, normPath, TEXT_FILE, unpack } from '../../../ui/src/templates/index.js';
import { buildZip } from './zip-build.mjs';

const META = JSON.stringify({ name: 'Shop', entry: 'invoice.html', styles: ['style.css'] });
const BASE = { 'template.json': META, 'invoice.html': '<p>{{invoice.number}}</p>', 'style.css': 'p{}' };
const zipOf = (files) =>
  zipSync(Object.fromEntries(Object.entries(files).map(([k, v]) => [k, typeof v === 'string' ? strToU8(v) : v])));
const unpackFiles = (files) => unpack(zipOf(files));
const parseMessage = (text) => {
  try {
    JSON.parse(text);
  } catch (e) {
    return e.message;
  }
};

const DEFAULT_META = {
  format: 1, name: 'Untitled template', version: '1.0', author: '', description: '',
  page: { size: 'A4', margin: '15mm' }, entry: 'invoice.html', styles: ['style.css'],
};

test('a zip of the template folder reads as if the files were at the top', () => {
  const r = unpackFiles(Object.fromEntries(Object.entries(BASE).map(([k, v]) => [`shop-design/${k}`, v])));
  assert.deepEqual(r.errors, []);
  assert.deepEqual(Object.keys(r.files).sort(), ['invoice.html', 'style.css', 'template.json']);
  assert.equal(r.meta.name, 'Shop');
});

test('a folder beside a top-level template.json is not stripped', () => {
  const r = unpackFiles({ ...BASE, 'assets/logo.png': new Uint8Array([1, 2]) });
  assert.ok(r.files['assets/logo.png'] instanceof Uint8Array);
});

test('a path through a folder and back lands where it points', () => {
  const r = unpackFiles({ ...BASE, 'a/../b.css': 'b{}' });
  assert.equal(r.files['b.css'], 'b{}');
});

test('an entry that normalises to nothing is skipped with a warning', () => {
  const r = unpack(buildZip([...Object.entries(BASE).map(([name, data]) => ({ name, data })), { name: 'a/..', data: 'x' }]));
  assert.deepEqual(r.warnings, ['Skipped "a/..": it points outside the template.']);
});

test('defaults: entry invoice.html and styles style.css, a missing style warns, a missing page is an error', () => {
  const r = unpackFiles({ 'template.json': '{}' });
  assert.deepEqual(r.meta, DEFAULT_META);
  assert.deepEqual(r.errors, ['The page file "invoice.html" named in template.json is not in the zip.']);
  assert.deepEqual(r.warnings, ['The style sheet "style.css" named in template.json is not in the zip.']);
});

test('a page file that is bytes, not text, is missing', () => {
  const r = unpackFiles({ 'template.json': JSON.stringify({ entry: 'page.bin', styles: [] }), 'page.bin': 'x' });
  assert.deepEqual(r.errors, ['The page file "page.bin" named in template.json is not in the zip.']);
});

// [name, files, errors]
const BROKEN = [
  ['no template.json', { 'invoice.html': 'x' }, ['The zip has no template.json.']],
  ['template.json only inside a subfolder beside other files', { 'a/template.json': '{}', 'b.html': 'x' }, ['The zip has no template.json.']],
  ['a syntax error in template.json', { 'template.json': '{"name": }' }, [`template.json is not valid JSON (${parseMessage('{"name": }')}).`]],
];
for (const [name, files, errors] of BROKEN) {
  test(`${name} is an error`, () => {
    const r = unpackFiles(files);
    assert.equal(r.meta, null);
    assert.deepEqual(r.errors, errors);
  });
}

test('system junk vanishes silently', () => {
  const r = unpackFiles({ ...BASE, '__MACOSX/._invoice.html': 'junk', 'assets/Thumbs.db': 'j', '.DS_Store': 'j', 'Desktop.ini': 'j' });
  assert.deepEqual(Object.keys(r.files).sort(), ['invoice.html', 'style.css', 'template.json']);
  assert.deepEqual(r.warnings, []);
});

test('junk does not stop the top folder from being stripped', () => {
  const r = unpackFiles({ 'pkg/template.json': META, 'pkg/invoice.html': 'x', 'pkg/style.css': '', '__MACOSX/pkg/._x': 'j' });
  assert.deepEqual(r.errors, []);
});

test('text files are decoded by extension in any case, others stay bytes', () => {
  const r = unpackFiles({ ...BASE, 'logo.PNG': new Uint8Array([137, 80]), 'notes.TXT': 'hello', 'README.md': '# r' });
  assert.ok(r.files['logo.PNG'] instanceof Uint8Array);
  assert.equal(r.files['notes.TXT'], 'hello');
  assert.equal(r.files['README.md'], '# r');
});

test('UTF-8: a byte-order mark is dropped and invalid sequences become U+FFFD', () => {
  const page = new Uint8Array([0xef, 0xbb, 0xbf, 0x41, 0xff, 0x42]);
  const meta = new Uint8Array([0xef, 0xbb, 0xbf, ...strToU8('{"name":"Bom"}')]);
  const r = unpackFiles({ ...BASE, 'template.json': meta, 'invoice.html': page });
  assert.equal(r.meta.name, 'Bom');
  assert.equal(r.files['invoice.html'], 'A\uFFFDB');
});

test('when two entries land on one path the later one wins', () => {
  const r = unpack(buildZip([
    ...Object.entries(BASE).map(([name, data]) => ({ name, data })),
    { name: './style.css', data: 'later{}' },
  ]));
  assert.equal(r.files['style.css'], 'later{}');
});

test('a file named __proto__ is an ordinary file and pollutes nothing', () => {
  const r = unpack(buildZip([...Object.entries(BASE).map(([name, data]) => ({ name, data })), { name: '__proto__', data: 'x' }]));
  assert.equal(Object.getPrototypeOf(r.files), Object.prototype);
  assert.ok(Object.keys(r.files).includes('__proto__'));
  assert.equal({}.polluted, undefined);
});

test('bytes may come as an ArrayBuffer', () => {
  const bytes = zipOf(BASE);
  assert.deepEqual(unpack(bytes.slice().buffer).errors, []);
});

// Script never runs in a template; the reader points it out and leaves the files as they are.
const SCRIPTED = [
  ['a script element', '<p>x</p><SCRIPT>alert(1)</script>', ['The file "invoice.html" contains script (a <script> element), which is removed when the template is drawn and never runs.']],
  ['an event handler', '<img src="a.png" onerror="alert(1)">', ['The file "invoice.html" contains script (an onerror attribute), which is removed when the template is drawn and never runs.']],
  ['a javascript: link and a handler', '<a href="JavaScript:go()" onclick=x>', ['The file "invoice.html" contains script (an onclick attribute and a javascript: link), which is removed when the template is drawn and never runs.']],
  ['plain markup mentioning "online"', '<p class="online">Pay online=now</p>', []],
];
for (const [name, page, warnings] of SCRIPTED) {
  test(`a page with ${name} gives ${warnings.length ? 'a warning' : 'no warning'}`, () => {
    const r = unpackFiles({ ...BASE, 'invoice.html': page });
    assert.deepEqual(r.warnings, warnings);
    assert.equal(r.files['invoice.html'], page);
  });
}

test('an SVG image with script is pointed out too', () => {
  const svg = strToU8('<svg xmlns="http://www.w3.org/2000/svg" onload="alert(1)"/>');
  assert.deepEqual(unpackFiles({ ...BASE, 'assets/a.svg': svg }).warnings, [
    'The file "assets/a.svg" contains script (an onload attribute), which is removed when the template is drawn and never runs.']);
});

// normPath: [input, output]
const PATHS = [
  ['./assets/a.png', 'assets/a.png'], ['../x', null], ['a/../b.css', 'b.css'], ['a\\b\\c.css', 'a/b/c.css'],
  ['//a//b/', 'a/b'], ['a/..', null], ['', null], ['.', null], [null, null], [42, null],
];
for (const [input, want] of PATHS) test(`normPath(${JSON.stringify(input)})`, () => assert.equal(normPath(input), want));

test('TEXT_FILE knows the text extensions in any case', () => {
  const text = ['a.html', 'a.HTM', 'a.css', 'a.Json', 'a.txt', 'a.MD'].filter((p) => TEXT_FILE.test(p));
  const bytes = ['a.png', 'a.ttf', 'a.svg', 'a.html.bak', 'html'].filter((p) => TEXT_FILE.test(p));
  assert.equal(text.length, 6);
  assert.deepEqual(bytes, []);
});

// normMeta: [name, input, the fields expected to differ from the defaults]
const METAS = [
  ['a list counts as {}', [1, 2], {}],
  ['a text counts as {}', 'x', {}],
  ['a page size A5 becomes A4', { page: { size: 'A5', margin: '10mm' } }, { page: { size: 'A4', margin: '10mm' } }],
  ['Letter stays', { page: { size: 'Letter' } }, { page: { size: 'Letter', margin: '15mm' } }],
  ['a category with a space is dropped', { category: 'Modern Business' }, {}],
  ['a category is stored lower-case', { category: ' Elegant ' }, { category: 'elegant' }],
  ['long name and version are cut', { name: 'n'.repeat(130), version: 'v'.repeat(50) }, { name: 'n'.repeat(120), version: 'v'.repeat(40) }],
  ['an empty name falls back', { name: '' }, {}],
  ['entry and styles go through normPath, escaping styles dropped', { entry: './pages/inv.html', styles: ['a.css', '../b.css', './c/d.css', 5] },
    { entry: 'pages/inv.html', styles: ['a.css', 'c/d.css'] }],
  ['an escaping entry falls back', { entry: '../x.html' }, {}],
  ['styles that is not a list gives style.css', { styles: 'a.css' }, {}],
  ['an empty styles list stays empty', { styles: [] }, { styles: [] }],
  ['forkedFrom keeps its three fields as text', { forkedFrom: { id: 'builtin:modern', name: 'Modern', extra: 1 } },
    { forkedFrom: { id: 'builtin:modern', name: 'Modern', version: '' } }],
  ['settings are kept only when something is left', { settings: [{ id: '1bad', type: 'color' }] }, {}],
  ['a kind other than document is dropped', { kind: 'invoice', document: { type: 'x' } }, {}],
  ['words are kept when not empty', { words: { receivedBy: 'Received by', 'bad key': 'x' } }, { words: { receivedBy: 'Received by' } }],
  ['format is always 1', { format: 7 }, {}],
];
for (const [name, input, diff] of METAS) test(`normMeta: ${name}`, () => assert.deepEqual(normMeta(input), { ...DEFAULT_META, ...diff }));

test('normMeta keeps a document type with its checked description', () => {
  const meta = normMeta({
    kind: 'document',
    document: { type: 'Quote', language: 'xx-yy', fields: [{ id: 'client', type: 'client' }, { id: 'client', type: 'text' }, { id: 'a.b', type: 'text' }], items: 1, group: 'Money' },
  });
  assert.equal(meta.kind, 'document');
  assert.deepEqual(meta.document, {
    type: 'Quote', language: 'en', title: '', numberFormat: '', fields: [{ id: 'client', type: 'client', label: 'client' }], body: '', items: true,
  });
});

test('metaJson writes two-space JSON with a final line feed', () => {
  assert.equal(metaJson({ format: 1, page: { size: 'A4' } }), '{\n  "format": 1,\n  "page": {\n    "size": "A4"\n  }\n}\n');
});
