// The alpha channel: where a picture is visible, and cutting it by masks.

import { boxAbove } from './geometry.js';
import { morph } from './morph.js';
import { copyPicture } from './picture.js';
import { channelOf, resample } from './resample.js';

/** Alpha at or below this counts as nothing to see (anti-aliasing dust, shadows' far ends). */
export const VISIBLE_ALPHA = 8;

/** The smallest rectangle { x, y, width, height } holding every pixel with alpha above 8, or null. */
export const opaqueBox = (p) => boxAbove(p.data, p.width, p.height, 4, 3, VISIBLE_ALPHA);

/** Whether any pixel has alpha below 255. */
export function hasAlpha(p) {
  const d = p.data;
  for (let i = 3; i < d.length; i += 4) if (d[i] < 255) return true;
  return false;
}

/** Every pixel with any alpha made fully opaque (a cut-out whose transparency became its mask). */
export function opaque(p) {
  const out = copyPicture(p);
  const d = out.data;
  for (let i = 3; i < d.length; i += 4) if (d[i]) d[i] = 255;
  return out;
}

// The picture's alpha times keep(m) / 255 for the mask value m at each pixel.
function scaleAlpha(p, values, keep) {
  const out = copyPicture(p);
  const d = out.data;
  for (let i = 0, o = 3; i < values.length; i++, o += 4) d[o] = Math.round((d[o] * keep(values[i])) / 255);
  return out;
}

/** The alpha multiplied by the red channel / 255 of a mask picture, the mask stretched to the picture. */
export function applyMask(p, maskPicture) {
  const red = channelOf(maskPicture, 0);
  const values = resample(red, maskPicture.width, maskPicture.height, 1, p.width, p.height);
  return scaleAlpha(p, values, (m) => m);
}

/** The picture with the subject mask (grown by `widen` mask pixels when given) cut out of it. */
export function withoutSubject(p, mask, widen) {
  const a = widen > 0 ? morph(mask.a, mask.w, mask.h, widen, true) : mask.a;
  const values = resample(a, mask.w, mask.h, 1, p.width, p.height);
  return scaleAlpha(p, values, (m) => 255 - m);
}
