// Turning, mirroring and cropping pictures; masks follow with maskRotate, maskFlip and maskCrop.

import { cut, mirror, turn } from './geometry.js';
import { picture } from './picture.js';
import { side } from './sizes.js';

/** Turned by quarter x 90 degrees clockwise (1 right, 3 left); odd quarters swap the sides. */
export function rotate(p, quarter) {
  const { data, w, h } = turn(p.data, p.width, p.height, 4, quarter);
  return picture(w, h, data);
}

/** Mirrored left-right (horizontal) or top-bottom. */
export const flip = (p, horizontal) => picture(p.width, p.height, mirror(p.data, p.width, p.height, 4, horizontal));

/** The rectangle { x, y, width, height } in whole pixels; what lies outside the picture is transparent. */
export function crop(p, rect) {
  const [x, y] = [Math.round(rect.x) || 0, Math.round(rect.y) || 0];
  const [w, h] = [side(rect.width), side(rect.height)];
  return picture(w, h, cut(p.data, p.width, p.height, 4, x, y, w, h));
}
