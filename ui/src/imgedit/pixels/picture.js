// Pictures as the pixel operations see them: { data, width, height }, data holding four bytes per
// pixel (red, green, blue, alpha; not premultiplied) row by row. It is the shape of the web view's
// ImageData, so a canvas's pixels come in and go out without conversion.

/** A picture of width x height, transparent black unless data is given (taken, not copied). */
export function picture(width, height, data) {
  const pixels = data ?? new Uint8ClampedArray(width * height * 4);
  if (pixels.length !== width * height * 4) throw new Error('The pixels do not match the picture size.');
  return { data: pixels, width, height };
}

/** A copy that shares nothing with the given picture. */
export const copyPicture = (p) => picture(p.width, p.height, p.data.slice());

/** The red, green and blue channels of [r, g, b] or a "#RGB" / "#RRGGBB" text; black otherwise. */
export function rgbOf(colour) {
  if (Array.isArray(colour)) return [0, 1, 2].map((i) => Math.min(255, Math.max(0, Math.round(colour[i] || 0))));
  const hex = /^#?([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(String(colour ?? '').trim())?.[1];
  if (!hex) return [0, 0, 0];
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join('') : hex;
  return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16));
}

/** Each pixel's grey on the weights the light and colour operations share. */
export const lumaOf = (r, g, b) => 0.299 * r + 0.587 * g + 0.114 * b;

export const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);

/** A whole number with no negative zero, so results compare equal to plain literals. */
export const whole = (v) => Math.round(v) + 0;
