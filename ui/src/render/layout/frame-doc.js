// The document the layout frame is given as its source text. Pure: texts in, text out.
import { styleText } from './urls.js';

/** Nothing may be loaded but the render's own blobs and data; no script may run. */
export const FRAME_CSP = "default-src 'none'; img-src data: blob:; font-src data: blob:; style-src 'unsafe-inline' data: blob:";

/**
 * The frame lays out at this zoom. Glyph advances of hinted fonts are whole device pixels, which
 * at 8 to 12 px moves a word's end by up to a pixel against the font's true advances that the PDF
 * uses; at ten times the size the difference is a fiftieth of that. Positions read from the
 * frame stay in unzoomed CSS px.
 */
export const LAYOUT_ZOOM = 10;

const px = (n) => `${Math.round(n * 1000) / 1000}px`;

/**
 * @param {object} o
 * @param {{w: number, h: number}} o.size page size in px
 * @param {number[]} o.margins [top, right, bottom, left] in px
 * @param {string} o.fontRules the @font-face rules
 * @param {string} o.varsCss the colour and setting variables
 * @param {string} o.css the rewritten template CSS
 * @param {string} o.html the sanitised, filled page
 */
export function frameDocument({ size, margins, fontRules, varsCss, css, html }) {
  const [, right, , left] = margins;
  const width = size.w - left - right;
  const base =
    'html,body{margin:0;padding:0;background:#fff}' +
    `html{zoom:${LAYOUT_ZOOM}}` +
    'html{font-family:"Tarnwick Sans";font-size:12px;line-height:1.35;color:#16233B;font-kerning:none;' +
    'font-variant-ligatures:none;text-rendering:optimizeSpeed}' +
    `body{padding:60px ${px(right)} 60px ${px(left)};width:${px(width)}}` +
    `#__h,#__c,#__f{display:flow-root;position:relative;width:${px(width)}}` +
    '#__c{margin:60px 0}';
  return (
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<meta http-equiv="Content-Security-Policy" content="${FRAME_CSP}">` +
    `<style>${styleText(fontRules)}\n${base}</style>` +
    `<style>${styleText(varsCss)}</style>` +
    `<style>${styleText(css)}</style>` +
    `</head><body><div id="__h"></div><div id="__c">${html}</div><div id="__f"></div></body></html>`
  );
}
