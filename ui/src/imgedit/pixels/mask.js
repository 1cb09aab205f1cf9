// Subject masks: { id, w, h, a }, a holding one byte a pixel row by row (255 the subject, 0 the
// background, values between for soft edges), at most MASK_SIDE on the long side and stretched
// over the picture when drawn. Every new mask takes a fresh id from a counter that only grows, so
// caches keyed by the id see every change.

import { boxAbove, cut, mirror, turn } from './geometry.js';
import { morph } from './morph.js';
import { picture } from './picture.js';
import { channelOf, resample } from './resample.js';
import { soften } from './soften.js';

let lastId = 0;

/** A mask of w x h with a fresh id; `data` (w x h bytes) is taken as it is, else all background. */
export function newMask(w, h, data) {
  const a = data ?? new Uint8Array(w * h);
  if (a.length !== w * h) throw new Error('The mask data does not match the mask size.');
  return { id: ++lastId, w, h, a };
}

/**
 * The mask of a picture drawn at w x h with smoothing: its red channel (the model answers white
 * for the subject), or with `alpha` its alpha channel.
 */
export function maskFrom(p, w, h, alpha) {
  return newMask(w, h, resample(channelOf(p, alpha ? 3 : 0), p.width, p.height, 1, w, h));
}

/** Turned by quarter x 90 degrees clockwise (1 right, 3 left). */
export function maskRotate(mask, quarter) {
  const { data, w, h } = turn(mask.a, mask.w, mask.h, 1, quarter);
  return newMask(w, h, data);
}

/** Mirrored left-right (horizontal) or top-bottom. */
export const maskFlip = (mask, horizontal) => newMask(mask.w, mask.h, mirror(mask.a, mask.w, mask.h, 1, horizontal));

/** The part from (x0, y0) to (x1, y1), clamped into the mask and at least 1 x 1. */
export function maskCrop(mask, x0, y0, x1, y1) {
  const within = (v, lo, hi) => Math.min(hi, Math.max(lo, Math.round(v) || 0));
  const left = within(x0, 0, mask.w - 1);
  const top = within(y0, 0, mask.h - 1);
  const w = within(x1, left + 1, mask.w) - left;
  const h = within(y1, top + 1, mask.h) - top;
  return newMask(w, h, cut(mask.a, mask.w, mask.h, 1, left, top, w, h));
}

/** The mask with p empty pixels on every side. */
export function maskPad(mask, p) {
  const pad = Math.max(0, Math.round(p) || 0);
  const [w, h] = [mask.w + 2 * pad, mask.h + 2 * pad];
  return newMask(w, h, cut(mask.a, mask.w, mask.h, 1, -pad, -pad, w, h));
}

/** The smallest rectangle { x, y, width, height } holding values above thr, or null. */
export const maskBox = (mask, thr) => boxAbove(mask.a, mask.w, mask.h, 1, 0, thr);

/** A white picture whose alpha is the mask, to draw stretched as a stencil. */
export function maskCanvas(mask) {
  const out = picture(mask.w, mask.h);
  out.data.fill(255);
  for (let i = 0, o = 3; i < mask.a.length; i++, o += 4) out.data[o] = mask.a[i];
  return out;
}

/**
 * The mask grown (grow > 0) or shrunk by |grow| pixels, then softened by soft: a mask with the same
 * id and size and the new data. When neither is asked the very same mask is the answer.
 */
export function refineMask(mask, grow, soft) {
  const by = Math.round(grow) || 0;
  if (!by && !(soft > 0)) return mask;
  let a = by ? morph(mask.a, mask.w, mask.h, Math.abs(by), by > 0) : mask.a;
  if (soft > 0) a = soften(a, mask.w, mask.h, soft);
  return { ...mask, a };
}
