// Page breaks and the placement of painted items on pages. Pure: it works on numbers and item
// lists only, so node's test runner covers it. Everything is in CSS px until `toPoints`.

/** Tolerance of every comparison of positions, in px. */
export const TOL = 0.5;
/** The most page starts one paginate call adds; a guard against content that never ends. */
export const MAX_ROUNDS = 1000;
/** 1 CSS px in PDF points. */
export const PT = 0.75;

/**
 * Where pages start in a content of height `total`.
 * @param {number} total content height
 * @param {number} room height of content per page
 * @param {number[][]} zones [top, bottom] spans that should not be cut (lines, rows, images)
 * @param {number[]} forced positions of forced page starts
 * @param {(start: number) => number} [reserve] height a page starting there keeps for a repeated
 *   table head
 * @returns {{starts: number[], capped: boolean, headless: number[]}} starts from 0; capped when only
 *   the bound of MAX_ROUNDS ended the loop; headless are page starts whose table head was not
 *   repeated because it would leave no room for the table itself
 */
export function paginate(total, room, zones, forced, reserve = () => 0) {
  const spans = (zones ?? []).filter((z) => z[1] - z[0] > TOL);
  const keep = spans.filter((z) => z[1] - z[0] <= room + TOL);
  const breaks = (forced ?? []).filter((y) => y > TOL && y < total - TOL).sort((a, b) => a - b);
  const tops = [...new Set(spans.map((z) => z[0]))].sort((a, b) => b - a);
  const inside = (y) => keep.some(([top, bottom]) => top < y - TOL && y + TOL < bottom);

  const starts = [0];
  const headless = [];
  let start = 0;
  for (let round = 0; round < MAX_ROUNDS; round++) {
    let held = start > 0 ? reserve(start) : 0;
    // A head as tall as the page would leave no room, and the starts would stop advancing:
    // such a page goes without its repeated head.
    if (held > 0 && room - held <= TOL) {
      headless.push(start);
      held = 0;
    }
    const limit = start + room - held;
    let cut = breaks.find((y) => y > start + TOL && y <= limit + TOL);
    if (cut === undefined) {
      if (limit >= total - TOL) return { starts, capped: false, headless };
      const candidates = [limit, ...tops.filter((t) => t > start + TOL && t < limit)];
      cut = candidates.find((y) => !inside(y));
      if (cut === undefined || !(cut > start + TOL)) cut = limit;
    }
    starts.push(cut);
    start = cut;
  }
  return { starts, capped: true, headless };
}

/**
 * The table head a page starting at `start` repeats: the first head whose table runs across that
 * position below the head itself, or null.
 * @param {{top: number, bottom: number, tableBottom: number}[]} heads
 */
export function headAt(heads, start) {
  return (heads ?? []).find((h) => start > h.bottom + TOL && start < h.tableBottom - TOL) ?? null;
}

const cutCorners = (r, top, bottom) => {
  const [a, b, c, d] = Array.isArray(r) ? r : [0, 0, 0, 0];
  return [top ? 0 : a, top ? 0 : b, bottom ? 0 : c, bottom ? 0 : d];
};

/**
 * The items of one band [from, to), moved by (dx, dy). A rect belongs when it overlaps the band
 * and is cut to it, with square corners on a cut side; every other item belongs when its top
 * lies in the band and is never cut.
 */
export function bandItems(items, from, to, dx, dy) {
  const out = [];
  for (const it of items) {
    if (it.t === 'rect') {
      const y0 = it.y;
      const y1 = it.y + it.h;
      if (!(y0 < to && y1 > from)) continue;
      const top = Math.max(y0, from);
      const bottom = Math.min(y1, to);
      if (bottom - top <= 0) continue;
      const r = top > y0 || bottom < y1 ? cutCorners(it.r, top > y0, bottom < y1) : it.r;
      out.push(moved({ ...it, y: top, h: bottom - top, r }, dx, dy));
    } else if (it.top >= from && it.top < to) {
      out.push(moved(it, dx, dy));
    }
  }
  return out;
}

/** An item moved by (dx, dy), its measuring fields kept. */
export function moved(it, dx, dy) {
  const m = { ...it };
  if (m.t === 'line') {
    m.x1 += dx;
    m.x2 += dx;
    m.y1 += dy;
    m.y2 += dy;
  } else {
    m.x += dx;
    m.y += dy;
  }
  if (m.top !== undefined) m.top += dy;
  if (m.bottom !== undefined) m.bottom += dy;
  return m;
}

const scaled = (v) => (typeof v === 'number' ? v * PT : v);
const SCALED = ['x', 'y', 'w', 'h', 'size', 'ls', 'sw', 'x1', 'y1', 'x2', 'y2', 'k'];

/** An item in points: positions, sizes, letter spacing, widths, path scale, radii and dashes. */
export function toPoints(it) {
  const out = {};
  for (const [key, value] of Object.entries(it)) {
    if (key === 'top' || key === 'bottom') continue;
    out[key] = SCALED.includes(key) ? scaled(value) : value;
  }
  // A line's width is "w" too; a rect's radii and a line's dashes are lists.
  if (Array.isArray(it.r)) out.r = it.r.map(scaled);
  if (Array.isArray(it.dash)) out.dash = it.dash.map(scaled);
  return out;
}

/** The lowest point an item reaches, in its own units. */
export function itemBottom(it) {
  if (it.t === 'line') return Math.max(it.y1, it.y2);
  if (it.t === 'text') return it.bottom ?? it.y;
  if (it.t === 'path') return it.bottom ?? it.y;
  return it.y + (it.h ?? 0);
}

/**
 * Puts the painted parts on pages.
 * @param {object} o
 * @param {{w: number, h: number}} o.size page size in px
 * @param {number[]} o.margins [top, right, bottom, left] in px
 * @param {number} o.headerH
 * @param {number} o.footerH
 * @param {object[]} o.content painted content items (px, relative to the content's top left)
 * @param {number[]} o.starts page starts from `paginate`
 * @param {(start: number) => ({top, bottom}|null)} o.headFor the repeated head of a page start
 * @param {object[][]} o.headers header items painted for each page
 * @param {object[][]} o.footers footer items painted for each page
 * @returns {{pages: {w, h, bg, fg}[], offsets: {start, end, dy}[], overflow: number[]}} pages in
 *   points; offsets tell where each page's content band went; overflow lists the pages (from 0)
 *   whose content runs past the bottom of the paper
 */
export function placePages(o) {
  const [top, , bottom, left] = o.margins;
  const pages = [];
  const offsets = [];
  const overflow = [];
  for (let i = 0; i < o.starts.length; i++) {
    const start = o.starts[i];
    const from = i === 0 ? -Infinity : start;
    const to = i + 1 < o.starts.length ? o.starts[i + 1] : Infinity;
    const head = i > 0 ? o.headFor(start) : null;
    const headH = head ? head.bottom - head.top : 0;
    const items = [...(o.headers[i] ?? []).map((it) => moved(it, left, top))];
    if (head) items.push(...bandItems(o.content, head.top, head.bottom, left, top + o.headerH - head.top));
    const dy = top + o.headerH + headH - start;
    const body = bandItems(o.content, from, to, left, dy);
    items.push(...body);
    items.push(...(o.footers[i] ?? []).map((it) => moved(it, left, o.size.h - bottom - o.footerH)));
    if (body.some((it) => itemBottom(it) > o.size.h + TOL)) overflow.push(i);
    offsets.push({ start, end: to, dy, headH });
    pages.push({ w: o.size.w * PT, h: o.size.h * PT, bg: [], fg: items.map(toPoints) });
  }
  return { pages, offsets, overflow };
}

/**
 * Editable spots in points: header and footer spots once per page, content spots on the page
 * whose band holds their top.
 * @param {object} o size, margins, headerH, footerH, offsets (from placePages)
 * @param {{part: 'header'|'content'|'footer', x, y, w, h, ed, set}[]} spots px, relative to their part
 */
export function hotSpots(o, spots) {
  const [top, , bottom, left] = o.margins;
  const out = [];
  const add = (page, x, y, s) =>
    out.push({ page, x: x * PT, y: y * PT, w: s.w * PT, h: s.h * PT, ed: s.ed ?? '', set: s.set ?? '' });
  for (const s of spots) {
    if (!(s.w >= 1 && s.h >= 1)) continue;
    if (s.part === 'header') o.offsets.forEach((_, p) => add(p, left + s.x, top + s.y, s));
    else if (s.part === 'footer') o.offsets.forEach((_, p) => add(p, left + s.x, o.size.h - bottom - o.footerH + s.y, s));
    else {
      const p = o.offsets.findIndex((b, i) => (i === 0 || s.y >= b.start) && s.y < b.end);
      if (p >= 0) add(p, left + s.x, o.offsets[p].dy + s.y, s);
    }
  }
  return out;
}

/** Room for content on a page, in px. */
export const roomPerPage = (size, margins, headerH, footerH) => size.h - margins[0] - margins[2] - headerH - footerH;
