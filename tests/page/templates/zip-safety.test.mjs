// Hostile archives: each is refused whole, with one sentence, before anything is inflated.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import * as fflate from 'fflate';
import { MAX_UNPACKED_BYTES, MAX_ZIP_ENTRIES, readZip, unpack } from '../../../ui/src/templates/index.js';
import { buildZip } from './zip-build.mjs';

const GB = 1024 ** 3;
const LINK = (0o120777 << 16) >>> 0;
const OK_FILES = [{ name: 'template.json', data: '{}' }, { name: 'invoice.html', data: '<p>x</p>' }];

/** fflate with a counter of the inflaters made and the bytes they gave out. */
function spyZip() {
  const spy = { made: 0, bytesOut: 0 };
  spy.Inflate = class extends fflate.Inflate {
    constructor(cb) {
      super((chunk, final) => {
        spy.bytesOut += chunk.length;
        cb(chunk, final);
      });
      spy.made++;
    }
  };
  return spy;
}

function manyTinyEntries(n) {
  const files = {};
  for (let i = 0; i < n; i++) files[`f${i}.txt`] = new Uint8Array(0);
  return fflate.zipSync(files, { level: 0 });
}

// [name, bytes, sentence]
const REFUSED = [
  ['a ../ path', buildZip([...OK_FILES, { name: '../evil.css', data: 'x' }]),
    'The zip entry "../evil.css" points outside its folder, so nothing was unpacked.'],
  ['a path that climbs out after going in', buildZip([...OK_FILES, { name: 'assets/../../evil.css', data: 'x' }]),
    'The zip entry "assets/../../evil.css" points outside its folder, so nothing was unpacked.'],
  ['a Windows ..\\ path', buildZip([...OK_FILES, { name: '..\\evil.css', data: 'x' }]),
    'The zip entry "..\\evil.css" points outside its folder, so nothing was unpacked.'],
  ['a climbing folder entry', buildZip([{ name: '../up/' }, ...OK_FILES]),
    'The zip entry "../up/" points outside its folder, so nothing was unpacked.'],
  ['a climb out of the top folder it is unpacked from', buildZip([
    { name: 'pkg/../template.json', data: '{}' }, { name: 'pkg/invoice.html', data: 'x' }]),
  'The zip entry "pkg/../template.json" points outside its folder, so nothing was unpacked.'],
  ['an absolute path', buildZip([...OK_FILES, { name: '/etc/passwd', data: 'x' }]),
    'The zip entry "/etc/passwd" has an absolute path, so nothing was unpacked.'],
  ['a network path', buildZip([...OK_FILES, { name: '\\\\server\\share\\x.css', data: 'x' }]),
    'The zip entry "\\\\server\\share\\x.css" has an absolute path, so nothing was unpacked.'],
  ['a drive letter', buildZip([...OK_FILES, { name: 'C:/Windows/evil.dll', data: 'x' }]),
    'The zip entry "C:/Windows/evil.dll" names a drive, so nothing was unpacked.'],
  ['a drive-relative path', buildZip([...OK_FILES, { name: 'c:evil.css', data: 'x' }]),
    'The zip entry "c:evil.css" names a drive, so nothing was unpacked.'],
  ['a NUL in a name', buildZip([...OK_FILES, { name: 'style.css\u0000.png', data: 'x' }]),
    'The zip entry "style.css?.png" has control characters in its name, so nothing was unpacked.'],
  ['a unix symbolic link', buildZip([...OK_FILES, { name: 'style.css', data: '/etc/passwd', attrs: LINK }]),
    'The zip entry "style.css" is a link, so nothing was unpacked.'],
  ['a link made on another system', buildZip([...OK_FILES, { name: 'a.png', data: '../../x', attrs: LINK, madeBy: 19 }]),
    'The zip entry "a.png" is a link, so nothing was unpacked.'],
  ['a link marked by a Windows tool', buildZip([...OK_FILES, { name: 'fonts', attrs: (LINK | 0x20) >>> 0, madeBy: 10 }]),
    'The zip entry "fonts" is a link, so nothing was unpacked.'],
  ['100,000 tiny entries', manyTinyEntries(100000),
    `The zip holds 100000 entries, more than the ${MAX_ZIP_ENTRIES} allowed, so nothing was unpacked.`],
  ['a stated unpacked size of 10 GB', buildZip([...OK_FILES, { name: 'big.bin', data: 'x', method: 0, zip64Size: 10 * GB }]),
    'The zip would unpack to more than 256 MB, so nothing was unpacked.'],
  ['stated sizes that only add up past the cap', buildZip([
    ...OK_FILES, { name: 'a.bin', data: 'x', size: 200 * 1024 * 1024 }, { name: 'b.bin', data: 'x', size: 200 * 1024 * 1024 }]),
  'The zip would unpack to more than 256 MB, so nothing was unpacked.'],
  ['an encrypted entry', buildZip([...OK_FILES, { name: 'secret.css', data: 'x', flags: 1 }]),
    'The zip entry "secret.css" is encrypted, so nothing was unpacked.'],
  ['an unknown compression method', buildZip([...OK_FILES, { name: 'a.css', data: 'x', method: 12 }]),
    'The zip entry "a.css" uses a compression method that cannot be read, so nothing was unpacked.'],
  ['a stored entry longer than it states', buildZip([...OK_FILES, { name: 'a.css', data: '0123456789', method: 0, size: 5 }]),
    'The zip entry "a.css" unpacks to more bytes than the zip states, so nothing was unpacked.'],
  ['random bytes', new Uint8Array(1000).map((_, i) => (i * 7919) & 255), 'This is not a readable zip file.'],
  ['an empty file', new Uint8Array(0), 'This is not a readable zip file.'],
  ['a zip cut short', buildZip(OK_FILES).subarray(0, 60), 'This is not a readable zip file.'],
];

for (const [name, bytes, sentence] of REFUSED) {
  test(`refuses ${name} before inflating anything`, () => {
    const spy = spyZip();
    assert.deepEqual(unpack(bytes, spy), { meta: null, files: {}, errors: [sentence], warnings: [] });
    if (!/more bytes than/.test(sentence)) assert.equal(spy.made, 0, 'nothing inflated');
  });
}

test('a deflated entry that lies about its size is stopped at its first chunk', () => {
  const zeros = new Uint8Array(64 * 1024 * 1024);
  const bytes = buildZip([...OK_FILES, { name: 'bomb.css', data: zeros, size: 100 }]);
  const spy = spyZip();
  const r = unpack(bytes, spy);
  assert.deepEqual(r.errors, ['The zip entry "bomb.css" unpacks to more bytes than the zip states, so nothing was unpacked.']);
  assert.ok(spy.bytesOut <= 17 * 1024 * 1024, `inflated ${spy.bytesOut} bytes`);
});

test('a deflated entry shorter than it states is not readable', () => {
  const bytes = buildZip([...OK_FILES, { name: 'short.css', data: 'abc', size: 10 }]);
  assert.deepEqual(unpack(bytes).errors, ['This is not a readable zip file.']);
});

test('the caps leave room for real packages', () => {
  const r = readZip(manyTinyEntries(MAX_ZIP_ENTRIES), fflate);
  assert.equal(r.entries.length, MAX_ZIP_ENTRIES);
  assert.ok(MAX_UNPACKED_BYTES >= 100 * 1024 * 1024);
});

test('an input that is not bytes is not a readable zip', () => {
  for (const input of [null, undefined, 'PK', {}]) assert.deepEqual(readZip(input, fflate), { error: 'This is not a readable zip file.' });
});

// Archives made by ordinary zip programs: Info-ZIP storing a symbolic link (zip -y), and Python's
// zipfile writing zip64 size fields for an entry inside a top folder.
const FIXTURES = new URL('../../fixtures/templates/', import.meta.url);
test('a link stored by Info-ZIP is refused', () => {
  const bytes = fs.readFileSync(new URL('symlink-style-sheet.zip', FIXTURES));
  assert.deepEqual(unpack(bytes).errors, ['The zip entry "pkg/style.css" is a link, so nothing was unpacked.']);
});
test('zip64 size fields of an ordinary writer are read', () => {
  const r = unpack(fs.readFileSync(new URL('zip64-sizes-in-folder.zip', FIXTURES)));
  assert.deepEqual([r.errors, r.warnings, r.meta.name, r.files['style.css'].length], [[], [], 'Py', 3000]);
});
