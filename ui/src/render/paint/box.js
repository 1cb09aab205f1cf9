// What a box paints from its computed style: a background rectangle with rounded corners and its
// borders. Pure: it reads a plain object of computed values, so node's test runner covers it.
import { parseColour } from './colours.js';

const SIDES = ['Top', 'Right', 'Bottom', 'Left'];
const CORNERS = ['TopLeft', 'TopRight', 'BottomRight', 'BottomLeft'];

/** A computed corner radius ("8px", "8px 4px", "50%") in px; the first value counts. */
export function radiusPx(value, size) {
  const first = String(value ?? '').trim().split(/\s+/)[0] ?? '';
  const n = parseFloat(first);
  if (!Number.isFinite(n) || n <= 0) return 0;
  return first.endsWith('%') ? (n / 100) * size : n;
}

/** The four corner radii [top-left, top-right, bottom-right, bottom-left], each at most half a side. */
export function radii(style, w, h) {
  return CORNERS.map((c) => Math.min(radiusPx(style[`border${c}Radius`], Math.min(w, h)), w / 2, h / 2));
}

function side(style, name) {
  const width = parseFloat(style[`border${name}Width`]) || 0;
  const kind = String(style[`border${name}Style`] ?? 'none');
  const colour = parseColour(style[`border${name}Color`]);
  if (!(width > 0) || !colour || kind === 'none' || kind === 'hidden') return null;
  return { width, kind, colour };
}

const dashOf = (kind, w) => (kind === 'dashed' ? [3 * w, 2 * w] : kind === 'dotted' ? [w, w] : null);

/**
 * The background rect of a box, or null. opacity multiplies the colour's alpha.
 * @param {{x, y, w, h}} box px
 */
export function backgroundItem(box, style, opacity = 1) {
  const c = parseColour(style.backgroundColor);
  if (!c || !(box.w > 0 && box.h > 0)) return null;
  const item = { t: 'rect', x: box.x, y: box.y, w: box.w, h: box.h, r: radii(style, box.w, box.h), fill: c.hex };
  const a = c.a * opacity;
  if (a < 1) item.a = a;
  return item;
}

/**
 * The border items of a box: one stroked rect when all four sides are the same solid border,
 * else one line per drawn side along the inside of its edge.
 */
export function borderItems(box, style, opacity = 1) {
  if (!(box.w > 0 && box.h > 0)) return [];
  const sides = SIDES.map((s) => side(style, s));
  const measure = { top: box.y, bottom: box.y + box.h };
  const alpha = (c) => c.a * opacity;
  const [t] = sides;
  const uniform =
    sides.every(Boolean) &&
    t.kind === 'solid' &&
    sides.every((s) => s.width === t.width && s.kind === t.kind && s.colour.hex === t.colour.hex && s.colour.a === t.colour.a);
  if (uniform) {
    const half = t.width / 2;
    const item = {
      t: 'rect', x: box.x + half, y: box.y + half, w: box.w - t.width, h: box.h - t.width,
      r: radii(style, box.w, box.h).map((r) => Math.max(0, r - half)), stroke: t.colour.hex, sw: t.width, ...measure,
    };
    if (alpha(t.colour) < 1) item.a = alpha(t.colour);
    return item.w > 0 && item.h > 0 ? [item] : [];
  }
  const out = [];
  const { x, y, w, h } = box;
  const ends = {
    Top: (s) => [x, y + s.width / 2, x + w, y + s.width / 2],
    Right: (s) => [x + w - s.width / 2, y, x + w - s.width / 2, y + h],
    Bottom: (s) => [x, y + h - s.width / 2, x + w, y + h - s.width / 2],
    Left: (s) => [x + s.width / 2, y, x + s.width / 2, y + h],
  };
  SIDES.forEach((name, i) => {
    const s = sides[i];
    if (!s) return;
    const [x1, y1, x2, y2] = ends[name](s);
    const item = { t: 'line', x1, y1, x2, y2, color: s.colour.hex, w: s.width, ...measure };
    const dash = dashOf(s.kind, s.width);
    if (dash) item.dash = dash;
    if (alpha(s.colour) < 1) item.a = alpha(s.colour);
    out.push(item);
  });
  return out;
}

/** CSS features the PDF cannot draw that a computed style uses, by their reported names. */
export function unsupportedOf(style, before, after) {
  const found = [];
  if (style.boxShadow && style.boxShadow !== 'none') found.push('box-shadow');
  if (style.textShadow && style.textShadow !== 'none') found.push('text-shadow');
  if (style.filter && style.filter !== 'none') found.push('filter');
  if (style.transform && style.transform !== 'none') found.push('transform');
  if (/gradient\(/i.test(style.backgroundImage ?? '')) found.push('gradients');
  if (style.clipPath && style.clipPath !== 'none') found.push('clip-path');
  if (style.mixBlendMode && style.mixBlendMode !== 'normal') found.push('mix-blend-mode');
  const generated = (s) => s && s.content && s.content !== 'none' && s.content !== 'normal';
  if (generated(before) || generated(after)) found.push('::before / ::after content');
  return found;
}
