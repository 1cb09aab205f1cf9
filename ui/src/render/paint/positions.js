// Placing a picture in a box: object-position and background-position values, fits and sizes.
// Pure arithmetic in px.

/** One position value as {f (fraction of the free room), o (offset in px)}. */
function positionPart(part) {
  const t = String(part ?? '').trim();
  let m = /^(-?[\d.]+)%$/.exec(t);
  if (m) return { f: Number(m[1]) / 100, o: 0 };
  m = /^(-?[\d.]+)px$/.exec(t);
  if (m) return { f: 0, o: Number(m[1]) };
  m = /^calc\(\s*(-?[\d.]+)%\s*([+-])\s*(-?[\d.]+)px\s*\)$/.exec(t);
  if (m) return { f: Number(m[1]) / 100, o: (m[2] === '-' ? -1 : 1) * Number(m[3]) };
  return { f: 0.5, o: 0 };
}

/** Splits at top-level white space (not inside calc()). */
function topLevelParts(text) {
  const parts = [];
  let depth = 0;
  let cur = '';
  for (const ch of String(text ?? '').trim()) {
    if (ch === '(') depth++;
    if (ch === ')') depth--;
    if (/\s/.test(ch) && depth === 0) {
      if (cur) parts.push(cur);
      cur = '';
    } else cur += ch;
  }
  if (cur) parts.push(cur);
  return parts;
}

/** A computed position ("50% 50%", "0px 10px", "calc(100% - 4px) 0%") as [x, y] parts. */
export function parsePosition(value) {
  const text = String(value ?? '').split(',')[0];
  const parts = topLevelParts(text);
  if (!parts.length) return [{ f: 0.5, o: 0 }, { f: 0.5, o: 0 }];
  return [positionPart(parts[0]), parts.length > 1 ? positionPart(parts[1]) : { f: 0.5, o: 0 }];
}

/** A picture of size (w, h) placed in a box by a position: its left and top. */
export function place(box, w, h, pos) {
  return { x: box.x + pos[0].f * (box.w - w) + pos[0].o, y: box.y + pos[1].f * (box.h - h) + pos[1].o };
}

/** Scale that fits (natural w, h) inside the box, or covers it. */
export const containScale = (box, w, h) => Math.min(box.w / w, box.h / h);
export const coverScale = (box, w, h) => Math.max(box.w / w, box.h / h);

/**
 * A background's drawn size from background-size: lengths in px or percentages of the box; auto
 * keeps the picture's proportions; both auto: the natural size.
 */
export function backgroundSize(value, box, nw, nh) {
  const parts = String(value ?? 'auto').split(',')[0].trim().split(/\s+/);
  const read = (p, full) => {
    if (!p || p === 'auto') return null;
    const n = parseFloat(p);
    if (!Number.isFinite(n)) return null;
    return p.endsWith('%') ? (n / 100) * full : n;
  };
  let w = read(parts[0], box.w);
  let h = read(parts[1], box.h);
  if (w === null && h === null) return { w: nw, h: nh };
  if (w === null) w = nh > 0 ? (h * nw) / nh : h;
  if (h === null) h = nw > 0 ? (w * nh) / nw : w;
  return { w, h };
}

/** Whether a computed background-repeat repeats across and down. */
export function repeatOf(value) {
  const parts = String(value ?? 'repeat').split(',')[0].trim().split(/\s+/);
  const across = ['repeat', 'space', 'round', 'repeat-x'];
  if (parts.length === 1) {
    return { x: across.includes(parts[0]), y: ['repeat', 'space', 'round', 'repeat-y'].includes(parts[0]) };
  }
  return { x: ['repeat', 'space', 'round'].includes(parts[0]), y: ['repeat', 'space', 'round'].includes(parts[1]) };
}

/**
 * The part of a picture that shows when it covers a box: {sx, sy, sw, sh} in the picture's pixels,
 * placed by the position's fractions (offsets ignored).
 */
export function coverCrop(box, nw, nh, pos) {
  const k = coverScale(box, nw, nh);
  const sw = box.w / k;
  const sh = box.h / k;
  return { sx: pos[0].f * (nw - sw), sy: pos[1].f * (nh - sh), sw, sh };
}
