import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops, mask as M } from '../../../ui/src/imgedit/index.js';
import { maskOf, maskRows, pictureOf, rowsOf, solid } from './support.mjs';

// A 3 x 2 picture whose pixels are told apart by their red channel.
const ids = (rows) => pictureOf(rows.map((row) => row.map((v) => [v, 0, 0, 255])));
const idRows = (p) => rowsOf(p).map((row) => row.map((px) => px[0]));
const SOURCE = [
  [1, 2, 3],
  [4, 5, 6],
];

test('rotating and mirroring move every pixel to its place, for pictures and masks alike', () => {
  const rows = [
    ['a quarter right', (p) => ops.rotate(p, 1), (m) => M.maskRotate(m, 1), [[4, 1], [5, 2], [6, 3]]],
    ['a quarter left', (p) => ops.rotate(p, 3), (m) => M.maskRotate(m, 3), [[3, 6], [2, 5], [1, 4]]],
    ['a half turn', (p) => ops.rotate(p, 2), (m) => M.maskRotate(m, 2), [[6, 5, 4], [3, 2, 1]]],
    ['minus one quarter is a quarter left', (p) => ops.rotate(p, -1), (m) => M.maskRotate(m, -1), [[3, 6], [2, 5], [1, 4]]],
    ['four quarters change nothing', (p) => ops.rotate(p, 4), (m) => M.maskRotate(m, 4), SOURCE],
    ['mirrored left-right', (p) => ops.flip(p, true), (m) => M.maskFlip(m, true), [[3, 2, 1], [6, 5, 4]]],
    ['mirrored top-bottom', (p) => ops.flip(p, false), (m) => M.maskFlip(m, false), [[4, 5, 6], [1, 2, 3]]],
  ];
  for (const [name, onPicture, onMask, want] of rows) {
    const p = ids(SOURCE);
    const got = onPicture(p);
    assert.deepEqual(idRows(got), want, `picture ${name}`);
    assert.deepEqual([got.width, got.height], [want[0].length, want.length], `picture size ${name}`);
    assert.deepEqual(idRows(p), SOURCE, `the picture given is unchanged (${name})`);
    const m = maskOf(SOURCE);
    const turned = onMask(m);
    assert.deepEqual(maskRows(turned.a, turned.w), want, `mask ${name}`);
    assert.notEqual(turned.id, m.id, `a new mask takes a new id (${name})`);
  }
});

test('a picture stays whole through a quarter turn of an odd-sized buffer view', () => {
  // Pixels handed over as a view into a larger buffer at an offset that is not a multiple of 4.
  const buffer = new Uint8ClampedArray(1 + 3 * 2 * 4);
  buffer.set(ids(SOURCE).data, 1);
  const p = ops.picture(3, 2, buffer.subarray(1));
  assert.deepEqual(idRows(ops.rotate(p, 1)), [[4, 1], [5, 2], [6, 3]]);
});

test('cropping takes the rectangle; what lies outside the picture is transparent', () => {
  const p = ids(SOURCE);
  assert.deepEqual(idRows(ops.crop(p, { x: 1, y: 0, width: 2, height: 2 })), [[2, 3], [5, 6]]);
  const past = ops.crop(p, { x: 2, y: 1, width: 2, height: 2 });
  assert.deepEqual(rowsOf(past), [
    [[6, 0, 0, 255], [0, 0, 0, 0]],
    [[0, 0, 0, 0], [0, 0, 0, 0]],
  ]);
  const tiny = ops.crop(p, { x: 0.4, y: 0.2, width: 0.2, height: 0 });
  assert.deepEqual([tiny.width, tiny.height, idRows(tiny)], [1, 1, [[1]]], 'at least 1 x 1, whole pixels');
});

test('mask crops clamp into the mask; padding adds empty pixels all round', () => {
  const m = maskOf(SOURCE);
  const rows = [
    ['inside', [1, 0, 3, 2], [[2, 3], [5, 6]]],
    ['past every edge', [-5, -5, 50, 50], SOURCE],
    ['an empty range keeps one pixel', [2, 1, 2, 1], [[6]]],
    ['reversed corners keep one pixel', [2, 1, 0, 0], [[6]]],
  ];
  for (const [name, box, want] of rows) {
    const got = M.maskCrop(m, ...box);
    assert.deepEqual(maskRows(got.a, got.w), want, name);
  }
  const padded = M.maskPad(maskOf([[9]]), 1);
  assert.deepEqual(maskRows(padded.a, padded.w), [[0, 0, 0], [0, 9, 0], [0, 0, 0]]);
});

test('boxes hold what is visible; nothing visible has no box', () => {
  const faint = [0, 0, 0, 8];
  const seen = [0, 0, 0, 9];
  const p = pictureOf([
    [faint, faint, faint, faint],
    [faint, seen, faint, faint],
    [faint, faint, faint, seen],
  ]);
  assert.deepEqual(ops.opaqueBox(p), { x: 1, y: 1, width: 3, height: 2 }, 'alpha 8 does not count');
  assert.equal(ops.opaqueBox(solid(4, 3, faint)), null);
  assert.equal(M.maskBox(M.newMask(5, 4), 0), null, 'a mask of all 0 has no box');
  assert.deepEqual(M.maskBox(maskOf([[0, 0, 0], [0, 0, 200], [0, 9, 0]]), 8), { x: 1, y: 1, width: 2, height: 2 });
  assert.deepEqual(M.maskBox(maskOf([[0, 0, 0], [0, 0, 200], [0, 9, 0]]), 9), { x: 2, y: 1, width: 1, height: 1 });
});

test('transparency is any alpha below 255', () => {
  assert.equal(ops.hasAlpha(solid(3, 3, [1, 2, 3, 255])), false);
  const p = solid(3, 3, [1, 2, 3, 255]);
  p.data[8 * 4 + 3] = 254;
  assert.equal(ops.hasAlpha(p), true, 'the last pixel counts');
});
