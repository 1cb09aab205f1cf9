// Text runs as the layout placed them: one item per word (per character where a word breaks
// across lines), at its measured left and baseline, in the face the PDF embeds for it.
import { addPreviewFace } from '../fonts/load-faces.js';
import { needsFallback, pickFont } from '../fonts/pick.js';
import { parseColour } from './colours.js';
import { transformText } from './text-transform.js';

const BASE_KEY = (weight, italic) => `IS-${weight >= 600 ? 700 : 400}${italic ? 'i' : ''}`;

/**
 * The distance from the top of a line box's text to its baseline for one font, measured once per
 * paint with a probe: "Hg" and a zero-size inline block that sits on the baseline.
 */
function baselineOffset(doc, style, cache) {
  const id = `${style.fontFamily}|${style.fontWeight}|${style.fontStyle}|${style.fontSize}`;
  let v = cache.get(id);
  if (v !== undefined) return v;
  const probe = doc.createElement('span');
  probe.style.cssText =
    `position:absolute;left:0;top:0;white-space:nowrap;line-height:normal;font-family:${style.fontFamily};` +
    `font-weight:${style.fontWeight};font-style:${style.fontStyle};font-size:${style.fontSize}`;
  const text = doc.createTextNode('Hg');
  const block = doc.createElement('span');
  block.style.cssText = 'display:inline-block;width:0;height:0;vertical-align:baseline';
  probe.append(text, block);
  doc.body.appendChild(probe);
  const range = doc.createRange();
  range.selectNodeContents(text);
  v = block.getBoundingClientRect().top - range.getBoundingClientRect().top;
  probe.remove();
  cache.set(id, v);
  return v;
}

function baseFace(ctx, face) {
  const key = BASE_KEY(face.weight, face.style === 'italic');
  return ctx.faces.find((f) => f.key === key) ?? face;
}

/**
 * Paints one text node into ctx.items.
 * @param {Text} node
 * @param {CSSStyleDeclaration} style the parent element's computed style
 * @param {number} opacity
 * @param {object} ctx paint context: doc, origin, faces, items, zones, usedFonts, baselines
 */
export function paintText(node, style, opacity, ctx) {
  if (style.visibility !== 'visible') return;
  const colour = parseColour(style.color);
  if (!colour) return;
  const face = pickFont(style, ctx.faces);
  const size = parseFloat(style.fontSize) || 12;
  const ls = parseFloat(style.letterSpacing) || 0;
  const underline = /underline/.test(style.textDecorationLine ?? style.textDecoration ?? '');
  const baseline = baselineOffset(ctx.doc, style, ctx.baselines);
  const a = colour.a * opacity;
  const range = ctx.doc.createRange();
  const data = node.data;
  const add = (text, rect, atStart) => {
    const s = transformText(text, style.textTransform, atStart);
    const f = needsFallback(face, s) ? baseFace(ctx, face) : face;
    const x = rect.left - ctx.origin.left;
    const top = rect.top - ctx.origin.top;
    const item = {
      t: 'text', s, x, y: top + baseline, size, color: colour.hex, fk: f.key,
      ff: addPreviewFace(f), fw: f.weight, fi: f.style === 'italic', top, bottom: top + rect.height,
    };
    if (ls) item.ls = ls;
    if (a < 1) item.a = a;
    if (f.bytes && !f.key.startsWith('IS-')) ctx.usedFonts.set(f.key, f.bytes);
    ctx.items.push(item);
    ctx.zones.push([top, top + rect.height]);
    if (underline) {
      const uy = top + baseline + 0.12 * size;
      const line = { t: 'line', x1: x, y1: uy, x2: x + rect.width, y2: uy, color: colour.hex, w: Math.max(0.5, size / 14), top, bottom: top + rect.height };
      if (a < 1) line.a = a;
      ctx.items.push(line);
    }
  };
  for (const m of data.matchAll(/\S+/g)) {
    const atStart = m.index === 0 || /[\s-]/.test(data[m.index - 1]);
    range.setStart(node, m.index);
    range.setEnd(node, m.index + m[0].length);
    const rects = [...range.getClientRects()].filter((r) => r.width > 0);
    if (rects.length === 1) {
      add(m[0], rects[0], atStart);
      continue;
    }
    if (!rects.length) continue;
    // A word broken across lines: one item per character, surrogate pairs kept together.
    let at = m.index;
    for (const ch of m[0]) {
      range.setStart(node, at);
      range.setEnd(node, at + ch.length);
      const r = [...range.getClientRects()].find((x) => x.width > 0);
      if (r) add(ch, r, at === m.index ? atStart : /[\s-]/.test(data[at - 1]));
      at += ch.length;
    }
  }
}
