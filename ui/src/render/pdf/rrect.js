// The outline of a rectangle with four corner radii as SVG path data, used by the preview and
// by the PDF writer so that both draw the same shape.

import { shortNum } from './numbers.js';

/**
 * Path data for the rectangle (x, y, w, h) with radii [top-left, top-right, bottom-right,
 * bottom-left]. Corners with radius 0 (or none given) get no arc. Coordinates are rounded to
 * two decimals; radii are written as given.
 */
export function rrect(x, y, w, h, r) {
  const [a, b, c, d] = [0, 1, 2, 3].map((i) => radius(r, i));
  const p = (px, py) => `${shortNum(px)} ${shortNum(py)}`;
  const arc = (rad, px, py) => (rad ? `A${rad} ${rad} 0 0 1 ${p(px, py)}` : '');
  return `M${p(x + a, y)}L${p(x + w - b, y)}${arc(b, x + w, y + b)}`
    + `L${p(x + w, y + h - c)}${arc(c, x + w - c, y + h)}`
    + `L${p(x + d, y + h)}${arc(d, x, y + h - d)}`
    + `L${p(x, y + a)}${arc(a, x + a, y)}Z`;
}

function radius(r, i) {
  const v = Array.isArray(r) ? Number(r[i]) : 0;
  return Number.isFinite(v) ? v : 0;
}
