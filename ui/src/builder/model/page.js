// The Page settings of a template made of blocks (paper, margins, text and colours) and the CSS
// they write. Only what differs from the defaults is written, so a template left at the defaults
// keeps every issuer's own accent colour.
import { asText, isPlainObject } from './markup.js';

/** The Page settings with their defaults. */
export const PAGE = Object.freeze({
  size: 'A4',
  margin: 15,
  mTop: '',
  mRight: '',
  mBottom: '',
  mLeft: '',
  font: '',
  fontSize: 9,
  lineHeight: 1.35,
  accent: '',
  text: '',
  labels: '',
  soft: '',
  lines: '',
});

/** Paper sizes in CSS pixels. */
export const PAPER = Object.freeze({
  A4: Object.freeze({ w: 793.7, h: 1122.5 }),
  Letter: Object.freeze({ w: 816, h: 1056 }),
});

/** The page colours: [key, label, what an empty value means]. */
export const COLOURS = Object.freeze([
  ['accent', 'Accent', "The issuer's colour"],
  ['text', 'Text', 'Default'],
  ['labels', 'Labels', 'Default'],
  ['soft', 'Soft text', 'Default'],
  ['lines', 'Lines', 'Default'],
]);

export const SIDES = Object.freeze(['mTop', 'mRight', 'mBottom', 'mLeft']);
const FONT_UNSAFE = /[\\;{}<>"]/;
const HEX6 = /^#[0-9a-f]{6}$/i;

// A number from a number or a numeric text (form fields give texts), inside [min, max].
function numberIn(v, min, max) {
  let n = NaN;
  if (typeof v === 'number') n = v;
  else if (typeof v === 'string' && /^\s*-?(\d+(\.\d*)?|\.\d+)\s*$/.test(v)) n = Number(v);
  return Number.isFinite(n) && n >= min && n <= max ? n : null;
}

/**
 * Page settings checked: every key present, anything that does not fit gives its default.
 * @param {unknown} page
 * @returns {typeof PAGE}
 */
export function cleanPage(page) {
  const p = isPlainObject(page) ? page : {};
  const out = { ...PAGE };
  if (p.size === 'A4' || p.size === 'Letter') out.size = p.size;
  out.margin = numberIn(p.margin, 0, 100) ?? PAGE.margin;
  for (const side of SIDES) out[side] = numberIn(p[side], 0, 100) ?? '';
  const font = asText(p.font).trim();
  out.font = font && !FONT_UNSAFE.test(font) ? font : '';
  out.fontSize = numberIn(p.fontSize, 6, 16) ?? PAGE.fontSize;
  out.lineHeight = numberIn(p.lineHeight, 1, 2.5) ?? PAGE.lineHeight;
  for (const [key] of COLOURS) {
    const v = asText(p[key]).trim();
    out[key] = HEX6.test(v) ? v.toUpperCase() : '';
  }
  return out;
}

/** The four margins [top, right, bottom, left] in millimetres; an empty side takes the margin. */
export function sidesOf(page) {
  const p = cleanPage(page);
  return SIDES.map((side) => (p[side] === '' ? p.margin : p[side]));
}

/** The margins as CSS: one value + "mm" when all four sides are equal, else the four of them. */
export function marginsOf(page) {
  const sides = sidesOf(page);
  if (sides.every((s) => s === sides[0])) return `${sides[0]}mm`;
  return sides.map((s) => `${s}mm`).join(' ');
}

const varName = (key) => '--' + key.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase());

/**
 * The CSS the Page settings write: the fixed colours in one :root rule, then font, size, line
 * height and text colour in one html rule; '' when everything is at its default.
 * @param {unknown} page
 * @param {(accent: string) => Object<string, string>} colors the template colour set of an accent
 * @returns {string}
 */
export function pageCss(page, colors) {
  const p = cleanPage(page);
  const vars = [];
  if (p.accent) {
    const set = colors(p.accent);
    for (const key of Object.keys(set)) if (/^(accent|onAccent)/.test(key)) vars.push(`${varName(key)}:${set[key]}`);
  }
  if (p.text) vars.push(`--ink:${p.text}`);
  if (p.labels) vars.push(`--grey:${p.labels}`);
  if (p.soft) vars.push(`--soft:${p.soft}`);
  if (p.lines) vars.push(`--line:${p.lines}`, `--line2:${p.lines}`);
  const html = [];
  if (p.font) html.push(`font-family:"${p.font}"`);
  if (p.fontSize !== PAGE.fontSize) html.push(`font-size:${p.fontSize}pt`);
  if (p.lineHeight !== PAGE.lineHeight) html.push(`line-height:${p.lineHeight}`);
  if (p.text) html.push(`color:${p.text}`);
  let css = '';
  if (vars.length) css += `:root{${vars.join(';')}}\n`;
  if (html.length) css += `html{${html.join(';')}}\n`;
  return css;
}
