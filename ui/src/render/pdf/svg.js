// One rendered page as SVG markup for the on-screen preview. Every text and attribute value
// goes through esc, so a page item can never add markup of its own.

import { shortNum } from './numbers.js';
import { FONT, hasOpacity, pageSize } from './paper.js';
import { rrect } from './rrect.js';

const ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

/** Text made safe for markup and attribute values: & < > and " replaced by entities. */
export function esc(text) {
  return String(text ?? '').replace(/[&<>"]/g, (ch) => ESCAPES[ch]);
}

const n = shortNum;

const opacity = (item) => (hasOpacity(item.a) ? ` opacity="${n(Math.max(0, item.a))}"` : '');

const DRAW = {
  rect: (it) => {
    const stroke = it.stroke ? ` stroke="${esc(it.stroke)}" stroke-width="${n(it.sw || 0.75)}"` : '';
    return `<path d="${rrect(it.x, it.y, it.w, it.h, it.r || [0, 0, 0, 0])}" fill="${esc(it.fill || 'none')}"${stroke}${opacity(it)}/>`;
  },
  line: (it) => {
    const dash = Array.isArray(it.dash) ? ` stroke-dasharray="${n(it.dash[0])} ${n(it.dash[1])}"` : '';
    return `<line x1="${n(it.x1)}" y1="${n(it.y1)}" x2="${n(it.x2)}" y2="${n(it.y2)}" stroke="${esc(it.color)}" stroke-width="${n(it.w || 0.7)}"${dash}${opacity(it)}/>`;
  },
  text: (it) => {
    let attrs = `x="${n(it.x)}" y="${n(it.y)}" font-size="${n(it.size)}" fill="${esc(it.color)}"`;
    if (it.ff) attrs += ` font-family="${esc(it.ff)}"`;
    if (it.fw) attrs += ` font-weight="${esc(it.fw)}"`;
    else if (it.bold) attrs += ' font-weight="700"';
    if (it.fi) attrs += ' font-style="italic"';
    if (it.align === 'right') attrs += ' text-anchor="end"';
    else if (it.align === 'center') attrs += ' text-anchor="middle"';
    if (it.ls) attrs += ` letter-spacing="${n(it.ls)}"`;
    return `<text ${attrs}${opacity(it)} xml:space="preserve">${esc(it.s)}</text>`;
  },
  image: (it) =>
    `<image href="${esc(it.href)}" x="${n(it.x)}" y="${n(it.y)}" width="${n(it.w)}" height="${n(it.h)}" preserveAspectRatio="${it.fit === 'contain' ? 'xMidYMid meet' : 'none'}"${opacity(it)}/>`,
  // The scale stays unrounded: a logo's path data is in its own units, often thousands of them.
  path: (it) =>
    `<path transform="translate(${n(it.x)} ${n(it.y)}) scale(${esc(it.k)})" d="${esc(it.d)}" fill="${esc(it.fill)}"${opacity(it)}/>`,
};

/**
 * SVG text of one page: a white sheet, then the items of bg and fg in order. The label
 * (default "Invoice") becomes the picture's accessible name. Items of unknown kinds are skipped.
 */
export function toSvg(page, label) {
  const [w, h] = pageSize(page);
  const parts = [
    `<svg class="paper" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${n(w)} ${n(h)}" role="img" aria-label="${esc(label ?? 'Invoice')}" font-family="${esc(FONT)}">`,
    `<rect width="${n(w)}" height="${n(h)}" fill="#fff"/>`,
  ];
  for (const list of [page?.bg, page?.fg]) {
    if (!Array.isArray(list)) continue;
    for (const item of list) {
      const draw = item && Object.hasOwn(DRAW, item.t) ? DRAW[item.t] : null;
      if (draw) parts.push(draw(item));
    }
  }
  parts.push('</svg>');
  return parts.join('');
}
