import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops } from '../../../ui/src/imgedit/index.js';
import { alphaRows, maskOf, pictureOf, pixelAt, rowsOf, solid } from './support.mjs';

const RED = [255, 0, 0, 255];
const BLUE = [0, 0, 255, 255];
const CLEAR = [0, 0, 0, 0];

test('scaling weighs colours by alpha, so transparent pixels add no colour', () => {
  assert.deepEqual(rowsOf(ops.scalePicture(pictureOf([[[255, 0, 0, 0], BLUE]]), 1, 1)), [[[0, 0, 255, 128]]]);
  assert.deepEqual(rowsOf(ops.scalePicture(pictureOf([[RED, BLUE], [CLEAR, CLEAR]]), 1, 1)), [[[128, 0, 128, 128]]]);
  const grey = (v) => [v, v, v, 255];
  const wide = ops.scalePicture(pictureOf([[grey(0), grey(255)]]), 4, 1);
  assert.deepEqual(rowsOf(wide)[0], [grey(0), grey(64), grey(191), grey(255)], 'enlarged between pixel centres');
});

test('filling gaps makes the picture opaque with the colours around the holes', () => {
  const halfRed = pictureOf(Array.from({ length: 6 }, () => [RED, RED, RED, CLEAR, CLEAR, CLEAR, CLEAR]));
  const filled = ops.fillGaps(halfRed, 1600);
  assert.ok(rowsOf(filled).flat().every((px) => px.join() === RED.join()), 'only red is around, so the hole is red');
  assert.ok(rowsOf(ops.fillGaps(solid(5, 3, CLEAR), 1600)).flat().every((px) => px.join() === '128,128,128,255'), 'nothing visible gives grey');

  const between = pictureOf([[BLUE, CLEAR, CLEAR, CLEAR, CLEAR, CLEAR, CLEAR, RED]]);
  const gap = rowsOf(ops.fillGaps(between, 1600))[0];
  assert.deepEqual([gap[0], gap[7]], [BLUE, RED], 'visible pixels stay as they are');
  assert.ok(gap[1][2] > gap[1][0] && gap[6][0] > gap[6][2], 'each side of the hole takes the colour next to it');
  assert.ok(gap.every((px) => px[3] === 255));
});

test('filling gaps works on a copy at most `most` px long', () => {
  const big = solid(3000, 1000, RED);
  const filled = ops.fillGaps(big, 1600);
  assert.deepEqual([filled.width, filled.height], [1600, 533]);
  assert.deepEqual(pixelAt(filled, 800, 300), RED);
});

test('masks cut the alpha, stretched over the picture', () => {
  const p = solid(4, 1, [9, 9, 9, 200]);
  const maskPicture = pictureOf([[[255, 0, 0, 255], [0, 0, 0, 255]]]);
  assert.deepEqual(alphaRows(ops.applyMask(p, maskPicture))[0], [200, 150, 50, 0], 'the red channel over 255, stretched');
  assert.deepEqual(alphaRows(ops.applyMask(p, pictureOf([[[128, 0, 0, 255]]])))[0], [100, 100, 100, 100]);
  assert.deepEqual(rowsOf(p)[0][0], [9, 9, 9, 200], 'the picture given is unchanged');

  const subject = maskOf([[255, 0, 0]]);
  const pair = solid(3, 1, RED);
  assert.deepEqual(alphaRows(ops.withoutSubject(pair, subject))[0], [0, 255, 255]);
  assert.deepEqual(alphaRows(ops.withoutSubject(pair, subject, 1))[0], [0, 0, 255], 'widened by one mask pixel');
  assert.deepEqual(alphaRows(ops.withoutSubject(solid(6, 1, RED), subject))[0], [0, 64, 191, 255, 255, 255], 'stretched');
});

test('making opaque keeps the invisible invisible', () => {
  const p = pictureOf([[[1, 2, 3, 0], [1, 2, 3, 1], [1, 2, 3, 128], [1, 2, 3, 255]]]);
  assert.deepEqual(alphaRows(ops.opaque(p))[0], [0, 255, 255, 255]);
});
