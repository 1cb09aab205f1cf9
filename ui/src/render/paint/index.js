// The painter: walks a laid-out part of the frame (content, header or footer) and records what it
// paints as drawing items in px relative to the part's top left, with the spans a page break must
// not cut, forced breaks and table heads. Only what the PDF writer can draw is recorded; the rest
// is reported as unsupported.
import { backgroundItem, borderItems, unsupportedOf } from './box.js';
import { pictureItems } from './images.js';
import { joinLines } from './join-lines.js';
import { parsePosition } from './positions.js';
import { paintText } from './text.js';

const SKIP = new Set(['style', 'head', 'title', 'script', 'template']);

const opacityOf = (v) => {
  if (String(v).trim() === '0') return 0;
  const n = parseFloat(v);
  return Number.isFinite(n) ? n : 1;
};

const firstUrl = (value) => /url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*?))\s*\)/i.exec(value ?? '');

const ITEM_PADS = ['Top', 'Right', 'Bottom', 'Left'];
function contentBox(box, style) {
  const [t, r, b, l] = ITEM_PADS.map((s) => (parseFloat(style[`border${s}Width`]) || 0) + (parseFloat(style[`padding${s}`]) || 0));
  return { x: box.x + l, y: box.y + t, w: box.w - l - r, h: box.h - t - b };
}

function rel(rect, origin) {
  return { x: rect.left - origin.left, y: rect.top - origin.top, w: rect.width, h: rect.height };
}

/**
 * @param {Document} doc the frame's document
 * @param {Element} root the part to paint
 * @param {DOMRect} origin the part's rectangle
 * @param {object} ctx faces, files, urlToPath, images, usedFonts, warn, unsupported (Set), baselines
 * @returns {Promise<{items, zones, forced, heads}>}
 */
export async function paint(doc, root, origin, ctx) {
  const part = { ...ctx, doc, origin, items: [], zones: [], forced: [], heads: [] };
  const view = doc.defaultView;
  const walk = async (el, opacity) => {
    const name = el.localName;
    if (SKIP.has(name)) return;
    const style = view.getComputedStyle(el);
    if (style.display === 'none') return;
    const op = opacity * opacityOf(style.opacity);
    if (op <= 0) return;
    for (const f of unsupportedOf(style, view.getComputedStyle(el, '::before'), view.getComputedStyle(el, '::after'))) {
      part.unsupported.add(f);
    }
    const box = rel(el.getBoundingClientRect(), origin);
    if (style.breakBefore === 'page' || style.pageBreakBefore === 'always') part.forced.push(box.y);
    if (style.breakAfter === 'page' || style.pageBreakAfter === 'always') part.forced.push(box.y + box.h);
    if (name === 'tr' || /avoid/.test(style.breakInside ?? '') || /avoid/.test(style.pageBreakInside ?? '')) {
      part.zones.push([box.y, box.y + box.h]);
    }
    if (name === 'thead') {
      const table = el.closest('table');
      if (table) part.heads.push({ top: box.y, bottom: box.y + box.h, tableBottom: rel(table.getBoundingClientRect(), origin).y + table.getBoundingClientRect().height });
    }
    if (style.visibility === 'visible') await paintBoxes(el, style, box, op, part);
    if (name === 'img') {
      const src = el.getAttribute('src');
      if (style.visibility === 'visible' && src) {
        const how = { fit: style.objectFit || 'fill', opacity: op, position: parsePosition(style.objectPosition) };
        part.items.push(...(await pictureItems(src, contentBox(box, style), how, part)));
      }
      return;
    }
    if (name === 'svg') {
      if (style.visibility === 'visible') {
        const text = new XMLSerializer().serializeToString(el).replace(/currentColor/g, style.color);
        const src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(text);
        const how = { fit: 'contain', opacity: op, position: parsePosition('50% 50%') };
        part.items.push(...(await pictureItems(src, box, how, part)));
      }
      return;
    }
    for (const child of el.childNodes) {
      if (child.nodeType === 3) {
        if (/\S/.test(child.data)) paintText(child, style, op, part);
      } else if (child.nodeType === 1) {
        await walk(child, op);
      }
    }
  };
  const rootStyle = view.getComputedStyle(root);
  for (const child of root.childNodes) {
    if (child.nodeType === 3) {
      if (/\S/.test(child.data)) paintText(child, rootStyle, 1, part);
    } else if (child.nodeType === 1) {
      await walk(child, 1);
    }
  }
  return { items: joinLines(part.items), zones: part.zones, forced: part.forced, heads: part.heads };
}

async function paintBoxes(el, style, box, op, part) {
  const boxes = style.display === 'inline' ? [...el.getClientRects()].map((r) => rel(r, part.origin)) : [box];
  for (const b of boxes) {
    if (!(b.w > 0 && b.h > 0)) continue;
    const bg = backgroundItem(b, style, op);
    if (bg) part.items.push({ ...bg, top: b.y, bottom: b.y + b.h });
    const url = firstUrl(style.backgroundImage);
    if (url) {
      const src = (url[1] ?? url[2] ?? url[3]).trim();
      const sizeText = style.backgroundSize;
      const fit = /cover/.test(sizeText) ? 'cover' : /contain/.test(sizeText) ? 'contain' : 'size';
      const how = { fit, opacity: op, position: parsePosition(style.backgroundPosition), size: sizeText, repeat: style.backgroundRepeat };
      part.items.push(...(await pictureItems(src, b, how, part)));
    }
    part.items.push(...borderItems(b, style, op));
  }
}
