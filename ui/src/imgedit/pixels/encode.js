// Encoding a picture within a byte limit: which types and qualities to try, in which order, and
// how far to shrink the picture when none fits. The encoding itself is the caller's (the web
// view's canvas), so this file only decides.

import { side } from './sizes.js';

const PNG = 'image/png';
const WEBP = 'image/webp';
const JPEG = 'image/jpeg';

/** The tries in order: [type, quality] for pictures with transparency, photos and the rest. */
export const ENCODE_TRIES = Object.freeze({
  alpha: Object.freeze([[PNG], [WEBP, 0.92], [WEBP, 0.8]]),
  photo: Object.freeze([[JPEG, 0.92], [JPEG, 0.85]]),
  other: Object.freeze([[PNG], [JPEG, 0.92], [JPEG, 0.85]]),
});

/** How many times a picture is made smaller before giving up. */
export const MOST_SHRINKS = 6;
// Each shrink aims a little under the limit, and takes at least 5 % off each side.
const SHRINK_AIM = 0.92;
const SHRINK_MOST = 0.95;

/**
 * Encodes `canvas` (anything with width and height) within `max` bytes (no max: no limit).
 * io.encode(canvas, type, quality) resolves to a blob ({ size, type }) or null; a blob of another
 * type than asked means the type cannot be written, and that try is skipped. io.resize(canvas, w,
 * h) resolves to the picture drawn at w x h with high-quality smoothing.
 * Resolves to { blob, type, w, h }: the first try within the limit; else the smallest result's type
 * and quality on the picture made smaller, at most six times; null when nothing fits.
 * `alpha`: the picture has transparency; `photo`: it is an opaque picture from a JPEG.
 */
export async function encodeWithin(canvas, alpha, photo, max, io) {
  const limit = max > 0 ? max : Infinity;
  const tries = alpha ? ENCODE_TRIES.alpha : photo ? ENCODE_TRIES.photo : ENCODE_TRIES.other;
  let best = null;
  for (const [type, quality] of tries) {
    const blob = await io.encode(canvas, type, quality);
    if (!blob || blob.type !== type) continue;
    if (blob.size <= limit) return { blob, type, w: canvas.width, h: canvas.height };
    if (!best || blob.size < best.blob.size) best = { blob, type, quality };
  }
  if (!best) return null;
  let [w, h, last] = [canvas.width, canvas.height, best.blob.size];
  for (let shrink = 0; shrink < MOST_SHRINKS; shrink++) {
    const k = Math.min(SHRINK_MOST, Math.sqrt(limit / last) * SHRINK_AIM);
    [w, h] = [side(w * k), side(h * k)];
    const blob = await io.encode(await io.resize(canvas, w, h), best.type, best.quality);
    if (!blob || blob.type !== best.type) continue;
    if (blob.size <= limit) return { blob, type: best.type, w, h };
    last = blob.size;
  }
  return null;
}

const MB = 1048576;
const KB = 1024;

/** A limit in bytes as people read it: whole MB from 1 MB on, else whole KB. */
export const limitText = (bytes) => (bytes >= MB ? `${Math.round(bytes / MB)} MB` : `${Math.round(bytes / KB)} KB`);

/**
 * The sentence telling what saving within maxBytes did to a picture `width` px wide, or "" when
 * it was saved as it is. `fromJpeg`: the source was a JPEG, so a JPEG result is no change of type.
 */
export function encodeNote(result, width, fromJpeg, maxBytes) {
  const limit = limitText(maxBytes);
  if (result.w !== width) return `It was made smaller (${result.w} × ${result.h}) to stay under ${limit}.`;
  if (result.type === WEBP) return `It was saved as WebP to stay under ${limit}.`;
  if (result.type === JPEG && !fromJpeg) return `It was saved as JPG to stay under ${limit}.`;
  return '';
}
