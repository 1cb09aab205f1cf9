// Helpers for the pixel and mask tests: small pictures and masks from literals, pixels read back
// as tuples, and seeded random masks.

import { ops, mask as M } from '../../../ui/src/imgedit/index.js';
import { seeded, testSeed } from '../engine/support.mjs';

export { seeded, testSeed };

/** A w x h picture of one colour [r, g, b, a]. */
export function solid(w, h, rgba) {
  const p = ops.picture(w, h);
  for (let i = 0; i < w * h; i++) p.data.set(rgba, i * 4);
  return p;
}

/** A picture from rows of [r, g, b, a] pixels. */
export function pictureOf(rows) {
  const p = ops.picture(rows[0].length, rows.length);
  rows.flat().forEach((px, i) => p.data.set(px, i * 4));
  return p;
}

/** The pixel at (x, y) as [r, g, b, a]. */
export const pixelAt = (p, x, y) => [...p.data.subarray((y * p.width + x) * 4, (y * p.width + x) * 4 + 4)];

/** Every pixel, row by row, as [r, g, b, a]. */
export const rowsOf = (p) =>
  Array.from({ length: p.height }, (_, y) => Array.from({ length: p.width }, (_, x) => pixelAt(p, x, y)));

/** The alpha of every pixel, row by row. */
export const alphaRows = (p) => rowsOf(p).map((row) => row.map((px) => px[3]));

/** A mask from rows of values. */
export const maskOf = (rows) => M.newMask(rows[0].length, rows.length, Uint8Array.from(rows.flat()));

/** Mask bytes as rows. */
export const maskRows = (a, w) => Array.from({ length: a.length / w }, (_, y) => [...a.subarray(y * w, y * w + w)]);

/** Random mask bytes: blobs of 255 and 0 with some soft values, from a seeded source. */
export function randomMaskBytes(rand, w, h) {
  const a = new Uint8Array(w * h);
  for (let i = 0; i < a.length; i++) {
    const roll = rand();
    a[i] = roll < 0.55 ? 0 : roll < 0.9 ? 255 : Math.floor(rand() * 256);
  }
  return a;
}

/** Runs body(rand, seed) with a fresh seed and names the seed when it fails. */
export function withSeed(body) {
  const seed = testSeed();
  try {
    body(seeded(seed), seed);
  } catch (error) {
    error.message = `${error.message} (seed ${seed}; rerun with RANDOM_SEED=${seed})`;
    throw error;
  }
}
