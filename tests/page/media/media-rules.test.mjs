// The media library's rules: which bytes are pictures, the names files and pastes give, how a
// card describes an image and the closing texts of uploads.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  dataUrlToBytes, fileTitle, mediaFacts, mediaMatches, mediaOrder, pastedName, searchWords, showWhole,
  sniffImage, thumbSize, uploadText, useText,
} from '../../../ui/src/index/rules/media-rules.js';

const bytes = (...parts) => new Uint8Array(parts.flatMap((p) => (typeof p === 'string' ? [...p].map((c) => c.charCodeAt(0)) : p)));

test('a picture is known by its own first bytes, never by its name', () => {
  const cases = [
    ['PNG', bytes([0x89], 'PNG\r\n'), 'image/png'],
    ['JPEG', bytes([0xff, 0xd8, 0xff, 0xe0]), 'image/jpeg'],
    ['GIF', bytes('GIF89a'), 'image/gif'],
    ['WebP', bytes('RIFF', [0, 0, 0, 0], 'WEBPVP8 '), 'image/webp'],
    ['RIFF that is not WebP', bytes('RIFF', [0, 0, 0, 0], 'WAVEfmt '), ''],
    ['SVG with a prolog', bytes('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>'), 'image/svg+xml'],
    ['SVG after a byte-order mark and spaces', bytes([0xef, 0xbb, 0xbf], '  \n<SVG/>'), 'image/svg+xml'],
    ['HTML page', bytes('<html><body>hello</body></html>'), ''],
    ['text named .png', bytes('just some text'), ''],
    ['empty', bytes(), ''],
  ];
  for (const [name, b, want] of cases) assert.equal(sniffImage(b), want, name);
});

test('file names become image names; pasted pictures without a name are numbered', () => {
  const titles = [
    ['Logo_final_v2.png', 'Logo final v2'], ['  stamp   red .jpeg', 'stamp red'], ['archive.tar.gz', 'archive.tar'],
    ['notes.markdown', 'notes.markdown'], ['.png', 'Image'], ['', 'Image'],
  ];
  for (const [name, want] of titles) assert.equal(fileTitle(name), want, name);
  assert.deepEqual([['', 'image/png', 1], ['image.png', 'image/png', 2], ['image.png', 'image/jpeg', 3], ['', 'image/svg+xml', 4], ['cat.gif', 'image/gif', 5]]
    .map((c) => pastedName(...c)), ['Pasted image 1.png', 'Pasted image 2.png', 'Pasted image 3.jpg', 'Pasted image 4.svg', 'cat.gif']);
});

test('data URLs give their bytes, in base64 or percent-encoded; anything else gives null', () => {
  assert.deepEqual([...dataUrlToBytes('data:image/png;base64,iVBORw==')], [0x89, 0x50, 0x4e, 0x47]);
  assert.equal(new TextDecoder().decode(dataUrlToBytes('data:image/svg+xml,%3Csvg%2F%3E')), '<svg/>');
  assert.equal(dataUrlToBytes('data:image/png;base64,@@@'), null);
  assert.equal(dataUrlToBytes('https://example.com/a.png'), null);
});

test('a card says what the image is, who uses it, and the search finds it by any of that', () => {
  const m = { name: 'Red stamp', ext: 'png', w: 640, h: 480, size: 2048, tags: ['stamp', 'red'], private: true, by: { name: 'Ada' } };
  assert.equal(mediaFacts(m), 'PNG · 640 × 480 · 2 KB');
  assert.equal(mediaFacts({ ext: 'svg', size: 3 * 1048576 }), 'SVG · 3.0 MB');
  const uses = [
    [{ issuers: [{ name: 'Acme' }, {}], invoices: 2 }, 'Used by Acme, an issuer and 2 saved invoices'],
    [{ issuers: [], invoices: 1 }, 'Used by 1 saved invoice'],
    [{ issuers: [{ name: 'Acme' }], invoices: 0, documents: 3 }, 'Used by Acme and 3 saved documents'],
    [{ issuers: [], invoices: 0, open: true }, 'unsaved changes'],
    [{ issuers: [], invoices: 0 }, 'Not used'],
  ];
  for (const [u, want] of uses) assert.equal(useText(u), want);
  for (const [q, want] of [['', true], ['STAMP ada', true], ['private png', true], ['shared', false], ['used acme', true], ['logo', false]]) {
    assert.equal(mediaMatches(m, searchWords(q), 'Used by Acme'), want, q);
  }
  const list = [{ name: 'b', added: 5 }, { name: 'a', added: 5 }, { name: 'z', added: 9 }];
  assert.deepEqual(list.sort(mediaOrder).map((x) => x.name), ['z', 'a', 'b']);
});

test('small, vector and small-on-screen pictures are their own thumbnails; others are cut to 400 px', () => {
  const cases = [
    ['150 KB photo of 3000 × 2000', { type: 'image/jpeg', size: 150 * 1024, w: 3000, h: 2000 }, true],
    ['2 MB photo of 3000 × 2000', { type: 'image/jpeg', size: 2 * 1048576, w: 3000, h: 2000 }, false],
    ['large SVG', { type: 'image/svg+xml', size: 5 * 1048576 }, true],
    ['large PNG of 400 × 300', { type: 'image/png', size: 900 * 1024, w: 400, h: 300 }, true],
    ['large PNG of unknown size', { type: 'image/png', size: 900 * 1024, w: 0, h: 0 }, false],
  ];
  for (const [name, m, want] of cases) assert.equal(showWhole(m), want, name);
  assert.deepEqual(thumbSize(3000, 2000), { w: 400, h: 267 });
  assert.deepEqual(thumbSize(5000, 3), { w: 400, h: 1 });
  assert.deepEqual(thumbSize(120, 80), { w: 120, h: 80 });
});

test('an upload closes with one sentence of what was added and what was there', () => {
  const cases = [
    [[3, 0, false], '3 images added.'], [[1, 0, true], '1 image added, private.'],
    [[2, 1, false], '2 images added; 1 was already in the library.'], [[0, 2, false], '2 were already in the library.'],
    [[0, 0, false], ''],
  ];
  for (const [args, want] of cases) assert.equal(uploadText(...args), want);
});
