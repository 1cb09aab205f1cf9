import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops } from '../../../ui/src/imgedit/index.js';
import { pictureOf, rowsOf, solid } from './support.mjs';

const PAIR = pictureOf([[[100, 100, 100, 255], [200, 100, 50, 128]]]);

test('adjustments change the colours by their tables and never the alpha', () => {
  const rows = [
    ['brightness 50 lifts by 0.2 x 255', { brightness: 50 }, [[151, 151, 151, 255], [251, 151, 101, 128]]],
    ['brightness -100 lowers by 0.4 x 255', { brightness: -100 }, [[0, 0, 0, 255], [98, 0, 0, 128]]],
    ['contrast 100 spreads by 2.5', { contrast: 100 }, [[59, 59, 59, 255], [255, 59, 0, 128]]],
    ['contrast -50 halves the spread', { contrast: -50 }, [[114, 114, 114, 255], [164, 114, 89, 128]]],
    ['warmth 100 moves red, green and blue by 0.12, 0.03 and -0.12', { warmth: 100 }, [[131, 108, 69, 255], [231, 108, 19, 128]]],
    ['saturation -100 is black and white', { saturation: -100 }, [[100, 100, 100, 255], [124, 124, 124, 128]]],
    ['saturation 100 doubles the distance from grey', { saturation: 100 }, [[100, 100, 100, 255], [255, 76, 0, 128]]],
    ['saturation comes after contrast', { contrast: 100, saturation: -100 }, [[59, 59, 59, 255], [111, 111, 111, 128]]],
    ['values past the ranges count as the ends', { brightness: 500 }, [[202, 202, 202, 255], [255, 202, 152, 128]]],
    ['none changes nothing', {}, [[100, 100, 100, 255], [200, 100, 50, 128]]],
  ];
  for (const [name, adj, want] of rows) assert.deepEqual(rowsOf(ops.adjust(PAIR, adj))[0], want, name);
  assert.deepEqual(rowsOf(PAIR)[0], [[100, 100, 100, 255], [200, 100, 50, 128]], 'the picture given is unchanged');
  assert.equal(ops.isAdjusted({ brightness: 0, contrast: 0, saturation: 0, warmth: 0, sharpness: 0 }), false);
  assert.equal(ops.isAdjusted({ sharpness: 1 }), true);
  assert.equal(ops.isAdjusted(null), false);
});

test('sharpening pushes the two sides of an edge apart and leaves flat parts alone', () => {
  const step = pictureOf([[50, 50, 50, 50, 200, 200, 200, 200].map((v) => [v, v, v, 255])]);
  const got = rowsOf(ops.adjust(step, { sharpness: 100 }))[0].map((px) => px[0]);
  assert.ok(got[3] < 50 && got[4] > 200, `edge ${got[3]} ${got[4]}`);
  assert.deepEqual([got[0], got[7]], [50, 200]);
  const flat = solid(30, 20, [80, 90, 100, 200]);
  assert.deepEqual(ops.adjust(flat, { sharpness: 100 }).data, flat.data);
});

// Rows of grey levels, as opaque pixels unless an alpha is given.
const greys = (list) => pictureOf([list.map(([v, a = 255]) => [v, v, v, a])]);
const many = (count, v, a) => Array.from({ length: count }, () => [v, a]);

test('automatic light spreads the levels between 1 % and 99 % of the visible pixels', () => {
  const rows = [
    ['dark and light halves', greys([...many(2, 64), ...many(2, 192)]), { brightness: 0, contrast: 60 }],
    ['a wide spread needs less contrast', greys([...many(2, 20), ...many(2, 220)]), { brightness: 7, contrast: 18 }],
    ['one pixel in a hundred at either end is left out',
      greys([[0], ...many(99, 100), ...many(99, 150), [255]]), { brightness: 2, contrast: 60 }],
    ['a flat grey picture has no light to spread', greys(many(50, 128)), null],
    ['half-transparent pixels are not read', greys([...many(5, 64), ...many(5, 192, 128)]), null],
    ['nothing visible', greys(many(4, 0, 0)), null],
  ];
  for (const [name, picture, want] of rows) assert.deepEqual(ops.autoLevels(picture), want, name);
});

test('automatic light reads a copy at most 400 px long', () => {
  // Black and white columns average to one grey once the picture is halved.
  const stripes = greys(Array.from({ length: 800 }, (_, x) => [x % 2 ? 255 : 0]));
  assert.equal(ops.autoLevels(stripes), null);
  assert.notEqual(ops.autoLevels(ops.crop(stripes, { x: 0, y: 0, width: 400, height: 1 })), null);
});

test('blurring keeps edges when asked, fades them otherwise, and never darkens colour', () => {
  const flat = solid(40, 30, [10, 200, 30, 255]);
  assert.deepEqual(ops.blurCanvas(flat, 3, true).data, flat.data, 'with edges a plain picture stays as it is');
  const faded = ops.blurCanvas(flat, 3, false);
  assert.ok(faded.data[3] < 255 && faded.data[(15 * 40 + 20) * 4 + 3] === 255, 'without edges the corner fades');
  assert.deepEqual(ops.blurCanvas(flat, 0.4, false).data, flat.data, 'radii below 0.5 change nothing');

  const half = pictureOf(Array.from({ length: 5 }, () => Array.from({ length: 10 }, (_, x) => (x < 5 ? [255, 0, 0, 255] : [0, 0, 0, 0]))));
  const blurred = ops.blurCanvas(half, 2, true);
  const seen = rowsOf(blurred).flat().filter((px) => px[3] > 0);
  assert.ok(seen.some((px) => px[3] < 255), 'the edge became soft');
  assert.ok(seen.every((px) => px[0] === 255 && px[1] === 0 && px[2] === 0), 'transparent neighbours add no black');
});
