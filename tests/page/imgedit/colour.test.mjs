import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops } from '../../../ui/src/imgedit/index.js';
import { alphaRows, pictureOf, pixelAt, rowsOf, solid } from './support.mjs';

const CLEAR = [0, 0, 0, 0];

test('the border colour is the average of the visible corner squares', () => {
  // 20 x 20: squares of 2; every other pixel is a colour that must not count.
  const p = solid(20, 20, [7, 7, 7, 255]);
  const paint = (x0, y0, rgba) => {
    for (let y = y0; y < y0 + 2; y++) for (let x = x0; x < x0 + 2; x++) p.data.set(rgba, (y * 20 + x) * 4);
  };
  paint(0, 0, [200, 0, 0, 255]);
  paint(18, 0, [0, 100, 0, 255]);
  paint(0, 18, [0, 0, 50, 255]);
  paint(18, 18, [10, 10, 10, 255]);
  assert.deepEqual(ops.borderColour(p), [53, 28, 15], 'halves round up: 52.5, 27.5, 15');

  const rows = [
    ['four transparent corners give white', solid(30, 30, CLEAR), [255, 255, 255]],
    ['a one-pixel picture gives its colour', solid(1, 1, [9, 8, 7, 255]), [9, 8, 7]],
    ['alpha 8 does not count, alpha 9 does', (() => {
      const q = solid(5, 5, [0, 0, 0, 8]);
      q.data.set([40, 50, 60, 9], (4 * 5 + 4) * 4);
      return q;
    })(), [40, 50, 60]],
  ];
  for (const [name, picture, want] of rows) assert.deepEqual(ops.borderColour(picture), want, name);
});

test('the corner squares grow with the picture up to 8 pixels', () => {
  // A red pixel at (k, k) from every corner: counted only when the square reaches it.
  const rows = [
    ['35 px: squares of 3 hold (2, 2)', 35, 2, true],
    ['35 px: squares of 3 miss (3, 3)', 35, 3, false],
    ['200 px: squares of 8 hold (7, 7)', 200, 7, true],
    ['200 px: squares of 8 miss (8, 8)', 200, 8, false],
    ['9 px: squares of 1 miss (1, 1)', 9, 1, false],
  ];
  for (const [name, size, k, counted] of rows) {
    const p = solid(size, size, [0, 0, 0, 255]);
    for (const [x, y] of [[k, k], [size - 1 - k, k], [k, size - 1 - k], [size - 1 - k, size - 1 - k]]) {
      p.data.set([255, 0, 0, 255], (y * size + x) * 4);
    }
    assert.equal(ops.borderColour(p)[0] > 0, counted, name);
  }
});

// A row of pixels at the given red offsets from the grey 100, each with alpha 255 unless given.
const offsets = (list) => pictureOf([list.map(([dr, a = 255]) => [100 + dr, 100, 100, a])]);

test('colour removal follows its tolerance curve', () => {
  const rows = [
    ['tolerance 0 removes the colour exactly and fades up to distance 6', 0,
      [[0], [3], [-3], [4], [5], [6], [3, 128]], [0, 128, 128, 170, 213, 255, 64]],
    ['tolerance 10: hard to 44.2, soft to 65.67', 10,
      [[44], [45], [60], [66], [-80]], [0, 10, 188, 255, 255]],
  ];
  for (const [name, tolerance, list, want] of rows) {
    for (const edges of [false, true]) {
      // Edges change nothing here: every pixel of a one-row picture lies on the border.
      const got = ops.removeColour(offsets(list), [100, 100, 100], tolerance, edges);
      assert.deepEqual(alphaRows(got)[0], want, `${name}${edges ? ' (edges)' : ''}`);
    }
  }
  const extremes = pictureOf([[[0, 0, 0, 255], [255, 255, 255, 255]]]);
  assert.deepEqual(alphaRows(ops.removeColour(extremes, '#FFFFFF', 100, false))[0], [0, 0], 'tolerance 100 spans the colour space');
});

test('colour removal only changes alpha and leaves its input alone', () => {
  const p = offsets([[0], [3]]);
  const got = ops.removeColour(p, [100, 100, 100], 0, false);
  assert.deepEqual(rowsOf(got)[0], [[100, 100, 100, 0], [103, 100, 100, 128]]);
  assert.deepEqual(alphaRows(p)[0], [255, 255]);
});

// W white, K black, n near white (within the soft distance of tolerance 2, alpha 238 when treated).
const MAP = { W: [255, 255, 255, 255], K: [0, 0, 0, 255], n: [245, 245, 245, 255] };
const fromMap = (lines) => pictureOf(lines.map((line) => [...line].map((c) => MAP[c])));

test('with edges, only colour connected to the border is removed', () => {
  const logo = fromMap([
    'WWWWWWW',
    'WKKKKKW',
    'WKWWWKW',
    'WKWKWKW',
    'WKKKKKn',
    'nWWWWnK',
    'KKKKKKK',
  ]);
  const outside = [
    [0, 0, 0, 0, 0, 0, 0],
    [0, 255, 255, 255, 255, 255, 0],
    [0, 255, 255, 255, 255, 255, 0],
    [0, 255, 255, 255, 255, 255, 0],
    [0, 255, 255, 255, 255, 255, 238],
    [238, 0, 0, 0, 0, 238, 255],
    [255, 255, 255, 255, 255, 255, 255],
  ];
  assert.deepEqual(alphaRows(ops.removeColour(logo, [255, 255, 255], 2, true)), outside, 'the white inside the ring stays');
  const everywhere = alphaRows(ops.removeColour(logo, [255, 255, 255], 2, false));
  assert.deepEqual(everywhere[2], [0, 255, 0, 0, 0, 255, 0], 'without edges the inside goes too');
});

test('the edge fill follows left, right, up and down, never diagonals', () => {
  const p = fromMap([
    'WKKK',
    'KWKK',
    'KKKK',
  ]);
  assert.deepEqual(alphaRows(ops.removeColour(p, [255, 255, 255], 0, true))[1], [255, 255, 255, 255]);
});

// A recursive fill overflows the call stack long before a million pixels.
test('the edge fill reaches every pixel of a large plain picture', () => {
  const p = solid(1200, 1000, [255, 255, 255, 255]);
  const got = ops.removeColour(p, [255, 255, 255], 0, true);
  assert.equal(got.data.filter((v, i) => i % 4 === 3 && v !== 0).length, 0);
});

test('grey and one flat colour keep the alpha', () => {
  const p = pictureOf([[[200, 100, 50, 77], [0, 0, 255, 255]]]);
  assert.deepEqual(rowsOf(ops.greyCanvas(p))[0], [[118, 118, 118, 77], [18, 18, 18, 255]]);
  assert.deepEqual(rowsOf(ops.tint(p, '#12AB3c'))[0], [[18, 171, 60, 77], [18, 171, 60, 255]]);
  assert.deepEqual(pixelAt(ops.tint(p, [1, 2, 3]), 0, 0), [1, 2, 3, 77]);
});
