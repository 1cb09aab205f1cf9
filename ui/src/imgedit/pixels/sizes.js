// Size rules shared by every canvas and mask the editor makes: whole pixels, at least one on each
// side, and the caps on the long side of loaded pictures and of masks.

/** The longest side of a picture as loaded. */
export const MAX_SIDE = 6000;
/** The longest side of a subject mask; a mask is stretched over its picture when drawn. */
export const MASK_SIDE = 2048;
/** The size a picture reports when it reports none. */
export const DEFAULT_SIZE = Object.freeze({ w: 600, h: 400 });
// An SVG has no pixels of its own: it is drawn at least this large on its long side, and never
// less than twice its stated size, so that it stays sharp.
const SVG_LONG_SIDE = 1600;
const SVG_LEAST_SCALE = 2;

/** A side in whole pixels, at least 1. */
export const side = (v) => Math.max(1, Math.round(v) || 0);

/** w x h scaled down (never up) so that the long side is at most `most`. */
export function fitSize(w, h, most) {
  const k = Math.min(1, most / Math.max(w, h));
  return { w: side(w * k), h: side(h * k) };
}

/** The size a picture of natural size w x h and MIME type `type` is drawn at when loaded. */
export function loadSize(w, h, type) {
  let [width, height] = w > 0 && h > 0 ? [w, h] : [DEFAULT_SIZE.w, DEFAULT_SIZE.h];
  if (String(type ?? '').includes('svg')) {
    const k = Math.max(SVG_LEAST_SCALE, SVG_LONG_SIDE / Math.max(width, height));
    [width, height] = [width * k, height * k];
  }
  return fitSize(width, height, MAX_SIDE);
}

/** The size of the mask of a picture of w x h. */
export const maskSize = (w, h) => fitSize(w, h, MASK_SIDE);
