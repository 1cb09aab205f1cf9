// Effects on the colours of a picture whose alpha stays as it is: grey and one flat colour.

import { copyPicture, rgbOf } from './picture.js';

/** Each pixel set to its grey, round(0.2126 r + 0.7152 g + 0.0722 b). */
export function greyCanvas(p) {
  const out = copyPicture(p);
  const d = out.data;
  for (let i = 0; i < d.length; i += 4) {
    d[i] = d[i + 1] = d[i + 2] = Math.round(0.2126 * d[i] + 0.7152 * d[i + 1] + 0.0722 * d[i + 2]);
  }
  return out;
}

/** The picture's shape (its alpha) filled with one colour ([r, g, b] or "#RRGGBB"). */
export function tint(p, colour) {
  const [r, g, b] = rgbOf(colour);
  const out = copyPicture(p);
  const d = out.data;
  for (let i = 0; i < d.length; i += 4) {
    d[i] = r;
    d[i + 1] = g;
    d[i + 2] = b;
  }
  return out;
}
