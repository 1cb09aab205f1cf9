import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  A4, dataUrlBytes, fitInside, hashStr, inkBox, markImageKey, markItem, markName, markPageIndex, markPercent, markWhat,
  movedMark, newMark, resizedMark, settledMark, withMarkItems,
} from '../../../ui/src/index/rules/mark-rules.js';

const E = globalThis.TarnwickEngine;
const LETTER = { w: 612, h: 792 };

test('new spots go on the last page, each further one of a kind 18 points left and down', () => {
  const marks = [];
  const add = (kind, pages) => {
    const m = newMark(marks, kind, pages, `m${marks.length}`);
    marks.push(m);
    return m;
  };
  const first = add('signature', [LETTER, LETTER]);
  assert.deepEqual(first, { id: 'm0', kind: 'signature', page: 1, x: 612 - 60 - 150, y: 792 - 190, w: 150, h: 50, src: '' });
  add('signature', [LETTER, LETTER]);
  const third = add('signature', [LETTER, LETTER]);
  assert.deepEqual([first.x - third.x, third.y - first.y], [36, 36], 'the third signature lies 36 points left of and below the first');
  const stamp = add('stamp', [LETTER]);
  assert.deepEqual([stamp.page, stamp.x, stamp.y, stamp.w, stamp.h], [0, 612 - 72 - 150 - 96, 792 - 210, 96, 96], 'a stamp counts only stamps');
  const noPreview = newMark([], 'signature', []);
  assert.deepEqual([noPreview.page, noPreview.x, noPreview.y], [0, E.round2(A4.w - 210), E.round2(A4.h - 190)], 'without a preview: page 0 of A4');
  assert.ok(noPreview.id.length > 8, 'a new spot has an id of its own');
});

test('names and states in the spot list', () => {
  const sig = { kind: 'signature', src: '' };
  const sig2 = { kind: 'signature', src: 'data:image/png;base64,AAAA' };
  const stamp = { kind: 'stamp', src: `media:${'c'.repeat(32)}` };
  assert.deepEqual([markName([sig, stamp], sig), markName([sig, stamp], stamp)], ['Signature', 'Stamp'], 'alone of its kind: no number');
  assert.deepEqual([markName([sig, stamp, sig2], sig), markName([sig, stamp, sig2], sig2)], ['Signature 1', 'Signature 2']);
  assert.deepEqual([sig, sig2, stamp].map(markWhat), [' · empty: choose what it shows', ' · drawn', ' · an image from the library']);
});

test('a spot beyond the last page is drawn on the last page', () => {
  for (const [page, count, want] of [[0, 3, 0], [2, 3, 2], [200, 3, 2], [5, 1, 0], [0, 0, 0]]) {
    assert.equal(markPageIndex({ page }, count), want, `page ${page} of ${count}`);
  }
});

test('dragging keeps at least half of the spot on the page', () => {
  const start = { x: 100, y: 100, w: 150, h: 50 };
  const cases = [
    ['plain move, 2 points per pixel', [10, -5, 2], { x: 120, y: 90 }],
    ['past the left and top edges', [-1000, -1000, 1], { x: -75, y: -25 }],
    ['past the right and bottom edges', [1000, 1000, 1], { x: 612 - 75, y: 792 - 25 }],
  ];
  for (const [name, [dx, dy, k], want] of cases) assert.deepEqual(movedMark(start, dx, dy, k, LETTER), want, name);
});

test('resizing keeps the proportion unless Shift is held', () => {
  const start = { x: 400, y: 100, w: 150, h: 50 };
  const cases = [
    ['proportion kept', [30, 999, 1, false], { w: 180, h: 60 }],
    ['Shift: height follows the pointer', [30, 20, 1, true], { w: 180, h: 70 }],
    ['Shift: height never below 12', [0, -500, 1, true], { w: 150, h: 12 }],
    ['width at least 24', [-500, 0, 1, false], { w: 24, h: 8 }],
    ['width never past the right edge', [500, 0, 1, false], { w: 212, h: 212 / 3 }],
  ];
  for (const [name, [dx, dy, k, free], want] of cases) assert.deepEqual(resizedMark(start, dx, dy, k, LETTER, free), want, name);
  assert.deepEqual(settledMark({ x: 1.005, y: -2.555, w: 70.6666, h: 12.3449 }), { x: 1.01, y: -2.56, w: 70.67, h: 12.34 });
});

test('a spot is placed in percent of its page, so it follows the preview at any size', () => {
  assert.deepEqual(markPercent({ x: 61.2, y: -39.6, w: 153, h: 79.2 }, LETTER), { left: '10%', top: '-5%', width: '25%', height: '10%' });
});

test('the ink of a drawing is cut out with a margin, kept inside the pad', () => {
  const pad = (w, h, dots) => {
    const a = new Uint8Array(w * h);
    for (const [x, y, v = 255] of dots) a[y * w + x] = v;
    return a;
  };
  assert.equal(inkBox(pad(10, 10, []), 10, 10, 2), null, 'nothing drawn');
  assert.equal(inkBox(pad(10, 10, [[4, 4, 10]]), 10, 10, 2), null, 'alpha 10 is not ink');
  assert.deepEqual(inkBox(pad(10, 10, [[4, 5, 11], [6, 3]]), 10, 10, 2), { x: 2, y: 1, w: 7, h: 7 });
  assert.deepEqual(inkBox(pad(10, 10, [[0, 9], [9, 0]]), 10, 10, 6), { x: 0, y: 0, w: 10, h: 10 }, 'the margin stays inside the pad');
  const rgba = new Uint8ClampedArray(4 * 4 * 3);
  rgba[(1 * 4 + 2) * 4 + 3] = 200;
  assert.deepEqual(inkBox(rgba, 4, 3, 0, 4), { x: 2, y: 1, w: 1, h: 1 }, 'RGBA pixels read by their alpha');
});

test('pictures fit inside their box, centred, in proportion', () => {
  assert.deepEqual(fitInside(200, 100, 100, 100), { x: 0, y: 25, w: 100, h: 50 });
  assert.deepEqual(fitInside(100, 400, 100, 100), { x: 37.5, y: 0, w: 25, h: 100 });
  assert.deepEqual(fitInside(0, 0, 100, 60), { x: 0, y: 0, w: 100, h: 60 }, 'an unknown size fills the box');
  assert.deepEqual([...dataUrlBytes('data:image/png;base64,iVBORw==')], [0x89, 0x50, 0x4e, 0x47], 'a drawn signature is its PNG bytes');
});

test('each picture of a spot has a key of its own in the PDF', () => {
  const a = { id: 's1', src: 'data:image/png;base64,AAAA' };
  const b = { ...a, src: 'data:image/png;base64,AAAB' };
  assert.equal(hashStr('same'), hashStr('same'));
  assert.notEqual(markImageKey(a), markImageKey(b), 'a redrawn signature is not the old one');
  assert.notEqual(markImageKey(a), markImageKey({ ...a, id: 's2' }));
  assert.match(markImageKey(a), /^mark-s1-[0-9a-z]+$/);
  assert.deepEqual(markItem({ ...a, x: 1, y: 2, w: 3, h: 4 }, 'u'), { t: 'image', x: 1, y: 2, w: 3, h: 4, key: markImageKey(a), href: 'u', a: 1, fit: 'contain' });
});

test('spots join the foreground of their page in the PDF; the render of the preview stays untouched', () => {
  const page = () => ({ w: 612, h: 792, bg: [], fg: [{ t: 'text', s: 'body' }] });
  const r = { pages: [page(), page()], images: { logo: { bytes: 'L', kind: 'png' } }, fonts: {}, errors: [] };
  const before = JSON.stringify(r);
  const marks = [
    { id: 'far', kind: 'signature', page: 200, x: 1, y: 2, w: 150, h: 50, src: 'data:image/png;base64,AA' },
    { id: 'empty', kind: 'stamp', page: 0, x: 0, y: 0, w: 96, h: 96, src: '' },
    { id: 'first', kind: 'stamp', page: 0, x: 5, y: 6, w: 96, h: 96, src: `media:${'a'.repeat(32)}` },
  ];
  const pics = new Map([['far', { bytes: 'P', kind: 'png', href: 'data:x' }], ['first', { bytes: 'J', kind: 'jpg', href: 'blob:j' }]]);
  const out = withMarkItems(r, marks, pics);
  assert.equal(JSON.stringify(r), before, 'the render given stays as it was');
  assert.deepEqual(out.pages[0].fg.map((it) => it.key ?? it.s), ['body', markImageKey(marks[2])]);
  assert.deepEqual(out.pages[1].fg.map((it) => it.key ?? it.s), ['body', markImageKey(marks[0])], 'page 200 lands on the last page');
  assert.deepEqual(out.images[markImageKey(marks[2])], { bytes: 'J', kind: 'jpg' }, 'a JPEG goes in as it is');
  assert.equal(out.images.logo.bytes, 'L');
  assert.equal(withMarkItems(r, [marks[1]], new Map()), r, 'no pictures: the same render');
});
