// The colour a picture's background most likely has: what its corners show.

import { VISIBLE_ALPHA } from './alpha.js';

const WHITE = Object.freeze([255, 255, 255]);

/**
 * [r, g, b]: the rounded average of the visible pixels (alpha above 8) of the four s x s corner
 * squares, s = max(1, min(8, floor(shorter side / 10))); white when none is visible.
 */
export function borderColour(p) {
  const { data, width: w, height: h } = p;
  const s = Math.max(1, Math.min(8, Math.floor(Math.min(w, h) / 10)));
  const sum = [0, 0, 0];
  let count = 0;
  for (const [x0, y0] of [[0, 0], [w - s, 0], [0, h - s], [w - s, h - s]]) {
    for (let y = y0; y < y0 + s; y++) {
      for (let x = x0, i = (y * w + x0) * 4; x < x0 + s; x++, i += 4) {
        if (data[i + 3] <= VISIBLE_ALPHA) continue;
        sum[0] += data[i];
        sum[1] += data[i + 1];
        sum[2] += data[i + 2];
        count++;
      }
    }
  }
  return count ? sum.map((v) => Math.round(v / count)) : [...WHITE];
}
