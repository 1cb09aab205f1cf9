// Distances from the subject, and the rounded band an outline draws around it.

import { newMask } from './mask.js';

const DIAGONAL = Math.SQRT2;

/**
 * Each pixel's distance to the nearest value above thr (0 on the subject, Infinity when there is
 * none): a chamfer distance, steps of 1 along the axes and sqrt(2) diagonally, from one pass
 * forwards (left, up-left, up, up-right) and one backwards (right, down-right, down, down-left).
 */
export function distance(data, w, h, thr) {
  const d = new Float32Array(w * h);
  for (let i = 0; i < d.length; i++) d[i] = data[i] > thr ? 0 : Infinity;
  for (let y = 0; y < h; y++) {
    for (let x = 0, i = y * w; x < w; x++, i++) {
      let v = d[i];
      if (v === 0) continue;
      if (x > 0 && d[i - 1] + 1 < v) v = d[i - 1] + 1;
      if (y > 0) {
        const up = i - w;
        if (x > 0 && d[up - 1] + DIAGONAL < v) v = d[up - 1] + DIAGONAL;
        if (d[up] + 1 < v) v = d[up] + 1;
        if (x < w - 1 && d[up + 1] + DIAGONAL < v) v = d[up + 1] + DIAGONAL;
      }
      d[i] = v;
    }
  }
  for (let y = h - 1; y >= 0; y--) {
    for (let x = w - 1, i = y * w + x; x >= 0; x--, i--) {
      let v = d[i];
      if (v === 0) continue;
      if (x < w - 1 && d[i + 1] + 1 < v) v = d[i + 1] + 1;
      if (y < h - 1) {
        const down = i + w;
        if (x < w - 1 && d[down + 1] + DIAGONAL < v) v = d[down + 1] + DIAGONAL;
        if (d[down] + 1 < v) v = d[down] + 1;
        if (x > 0 && d[down - 1] + DIAGONAL < v) v = d[down - 1] + DIAGONAL;
      }
      d[i] = v;
    }
  }
  return d;
}

// What counts as subject when measuring how far the band reaches.
const OUTLINE_FROM = 127;

/**
 * The subject with a rounded band of `width` pixels around it: each value
 * max(the mask's value, round(clamp(width + 0.5 - distance, 0, 1) x 255)). A new mask.
 */
export function outlineMask(mask, width) {
  const d = distance(mask.a, mask.w, mask.h, OUTLINE_FROM);
  const out = new Uint8Array(mask.a.length);
  const reach = width + 0.5;
  for (let i = 0; i < out.length; i++) {
    const cover = reach - d[i];
    const band = cover >= 1 ? 255 : cover <= 0 ? 0 : Math.round(cover * 255);
    out[i] = band > mask.a[i] ? band : mask.a[i];
  }
  return newMask(mask.w, mask.h, out);
}
