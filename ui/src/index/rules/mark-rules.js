// Signature and stamp spots on a document's pages, as numbers only: where a new spot goes, its
// name and state in the list, where a drag or a corner resize puts it, its place in percent of a
// page, the cut of a drawn signature and the key of its image in the PDF. No DOM: the caller
// measures and draws.
import { E } from '../modules.js';

/** The paper a spot is placed on while there is no preview yet: A4 in points. */
export const A4 = Object.freeze({ w: 595.28, h: 841.89 });

const KIND_NAME = Object.freeze({ signature: 'Signature', stamp: 'Stamp' });
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const finite = (v, fallback) => (Number.isFinite(v) && v > 0 ? v : fallback);

/** The size in points of a rendered page ({w, h}); A4 when it has none. */
export const pageSizeOf = (page) => ({ w: finite(page?.w, A4.w), h: finite(page?.h, A4.h) });

/** The index of the page a spot is drawn on: its own, or the last one when there are fewer. */
export const markPageIndex = (mark, pageCount) => Math.max(0, Math.min(mark.page, pageCount - 1));

/**
 * A new spot of kind on the last page of pages (the preview's, {w, h} in points): below and
 * right for a signature, to its left for a stamp, each further one of a kind 18 points left and
 * down from the one before. Its src is empty: it shows nothing yet.
 */
export function newMark(marks, kind, pages, id = E.uid()) {
  const list = Array.isArray(pages) ? pages : [];
  const page = Math.max(0, list.length - 1);
  const { w: pw, h: ph } = pageSizeOf(list[page]);
  const { w, h } = E.MARK_SIZE[kind];
  const n = (marks ?? []).filter((m) => m.kind === kind).length;
  const step = 18 * n;
  const x = kind === 'signature' ? pw - 60 - w - step : pw - 72 - 150 - w - step;
  const y = kind === 'signature' ? ph - 190 + step : ph - 190 - 20 + step;
  return { id, kind, page, x: E.round2(x), y: E.round2(y), w, h, src: '' };
}

/** A spot's name in the list: "Signature", or "Signature 2" when there are several signatures. */
export function markName(marks, mark) {
  const same = marks.filter((m) => m.kind === mark.kind);
  const name = KIND_NAME[mark.kind] ?? 'Spot';
  return same.length > 1 ? `${name} ${same.indexOf(mark) + 1}` : name;
}

/** What a spot shows, as the list says it after its page. */
export function markWhat(mark) {
  if (E.mediaId(mark.src)) return ' · an image from the library';
  if (mark.src) return ' · drawn';
  return ' · empty: choose what it shows';
}

/**
 * A spot moved by (dx, dy) screen pixels from where the drag began; k is points per pixel. At
 * least half of it stays on the page.
 */
export function movedMark(start, dx, dy, k, page) {
  return {
    x: clamp(start.x + dx * k, -start.w / 2, page.w - start.w / 2),
    y: clamp(start.y + dy * k, -start.h / 2, page.h - start.h / 2),
  };
}

/**
 * A spot resized by its corner: the width follows the pointer (at least 24 points, never past
 * the page's right edge); the height keeps the proportion, unless free (Shift held), then it
 * follows the pointer too, down to 12 points.
 */
export function resizedMark(start, dx, dy, k, page, free) {
  const w = clamp(start.w + dx * k, 24, Math.max(24, page.w - start.x));
  const h = free ? Math.max(12, start.h + dy * k) : w / (start.w / start.h);
  return { w, h };
}

/** Position and size as they are stored: two decimals each. */
export const settledMark = (m) => ({ x: E.round2(m.x), y: E.round2(m.y), w: E.round2(m.w), h: E.round2(m.h) });

/** A spot's box in percent of its page, for a preview of any size. */
export function markPercent(mark, page) {
  const pct = (v, of) => `${Number(((v / of) * 100).toFixed(4))}%`;
  return { left: pct(mark.x, page.w), top: pct(mark.y, page.h), width: pct(mark.w, page.w), height: pct(mark.h, page.h) };
}

/** The height of a spot of width w showing a picture of ratio width / height. */
export const heightForRatio = (w, ratio) => E.round2(w / ratio);

/**
 * The part of a drawing worth keeping: the box around every pixel whose alpha is above 10, grown
 * by margin on each side and kept inside the pad; null when nothing was drawn. alpha is one byte
 * per pixel, row by row (or RGBA data with step 4).
 */
export function inkBox(alpha, width, height, margin, step = 1) {
  let left = width;
  let top = height;
  let right = -1;
  let bottom = -1;
  for (let y = 0; y < height; y++) {
    const row = y * width;
    for (let x = 0; x < width; x++) {
      if (alpha[(row + x) * step + step - 1] <= 10) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  if (right < 0) return null;
  const x0 = Math.max(0, left - margin);
  const y0 = Math.max(0, top - margin);
  const x1 = Math.min(width, right + 1 + margin);
  const y1 = Math.min(height, bottom + 1 + margin);
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

/** A picture of iw × ih scaled to fit inside w × h, keeping its proportion, centred. */
export function fitInside(iw, ih, w, h) {
  if (!(iw > 0 && ih > 0)) return { x: 0, y: 0, w, h };
  const s = Math.min(w / iw, h / ih);
  return { x: (w - iw * s) / 2, y: (h - ih * s) / 2, w: iw * s, h: ih * s };
}

/** The library images a document uses: those of its frozen issuer, then its spots'; each once. */
export function docMediaIds(doc) {
  const ids = E.mediaRefs(doc?.issuer);
  for (const m of Array.isArray(doc?.marks) ? doc.marks : []) {
    const id = E.mediaId(m?.src);
    if (id && !ids.includes(id)) ids.push(id);
  }
  return ids;
}

/** A short hash of a text (32-bit FNV-1a, base 36): equal texts give equal hashes. */
export function hashStr(s) {
  let h = 0x811c9dc5;
  const t = String(s);
  for (let i = 0; i < t.length; i++) {
    h ^= t.charCodeAt(i);
    h = Math.imul(h, 0x01000193);
  }
  return (h >>> 0).toString(36);
}

/** The key of a spot's picture in the PDF: a new picture of the same spot never takes an old one's. */
export const markImageKey = (mark) => `mark-${mark.id}-${hashStr(mark.src)}`;

/** The image item a spot adds to its page: the picture kept in proportion, centred in the box. */
export const markItem = (mark, href) => ({
  t: 'image', x: mark.x, y: mark.y, w: mark.w, h: mark.h, key: markImageKey(mark), href, a: 1, fit: 'contain',
});

/**
 * A render with the spots' pictures added: its pages and image table copied, then for each spot
 * that has a picture in pics ({bytes, kind, href} by spot id), in order, the picture joins the
 * table and its item the foreground of the spot's page (the last page for one past the end).
 * The render given is left as it is: the preview keeps drawing from it.
 */
export function withMarkItems(r, marks, pics) {
  const shown = (marks ?? []).filter((m) => pics.has(m.id));
  if (!shown.length || !r.pages?.length) return r;
  const pages = r.pages.map((p) => ({ ...p, fg: [...(p.fg ?? [])] }));
  const images = { ...r.images };
  for (const m of shown) {
    const pic = pics.get(m.id);
    const item = markItem(m, pic.href);
    images[item.key] = { bytes: pic.bytes, kind: pic.kind };
    pages[markPageIndex(m, pages.length)].fg.push(item);
  }
  return { ...r, pages, images };
}

/** The bytes of a base64 data URL (a drawn signature). */
export function dataUrlBytes(url) {
  const bin = atob(String(url).slice(String(url).indexOf(',') + 1));
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return bytes;
}
