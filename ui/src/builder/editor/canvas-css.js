// The canvas's own document: its content security policy and the style sheet that makes it look
// like the PDF's frame. Text only, so it is the same wherever it is made.
import { BASE_CSS } from '../model/base-css.js';
import { PAPER, cleanPage, marginsOf } from '../model/page.js';
import { variantCss } from '../model/variants.js';

/**
 * The frame's first markup: a policy that lets the canvas load nothing from the network and run
 * no script of the template. Fonts come from the app's own address (origin), images from the
 * builder's object URLs.
 */
export function frameContent(origin) {
  const own = /^[a-z][a-z0-9+.-]*:\/\/[^\s;'"]+$/i.test(origin ?? '') ? ` ${origin}` : '';
  const policy = `default-src 'none'; script-src 'none'; style-src 'unsafe-inline'; img-src blob: data:; font-src${own} blob: data:; connect-src 'none'; frame-src 'none'`;
  return `<!DOCTYPE html><html><head><meta http-equiv="Content-Security-Policy" content="${policy}"></head><body></body></html>`;
}

/** The fixed part of the canvas style sheet: fonts, colours, the helpers of editing, the blocks. */
export function canvasBaseCss({ fontCss = '', varsCss = '', docCss = '' } = {}) {
  return [
    fontCss,
    varsCss,
    'html{background:#FFFFFF;font-family:"Tarnwick Sans",Arial,sans-serif;font-size:12px;line-height:1.35;color:var(--ink,#16233B)}',
    'body{position:relative;margin:0;box-sizing:border-box;border-style:solid;border-color:transparent;background:#FFFFFF}',
    '[data-page-number]:empty::before,[data-page-count]:empty::before{content:"1"}',
    '.blk-box:empty{outline:1px dashed #9AA6BA;min-height:48px}',
    '.col:empty{outline:1px dashed #9AA6BA;min-height:40px}',
    '.tb-faded{opacity:.35}',
    '.blk-text:empty::before{content:"Empty text";color:#9AA6BA}',
    '.tb-note{border:1px dashed #9AA6BA;color:#7C879A;padding:4px 6px;font-size:11px}',
    '.tb-match{outline:2px solid #2378D6 !important}',
    BASE_CSS,
    variantCss(),
    docCss,
  ].join('\n');
}

/** The part of the canvas style sheet the Page settings make: paper width, height and margins. */
export function paperCss(page) {
  const p = cleanPage(page);
  const paper = PAPER[p.size];
  return `body{width:${paper.w}px;min-height:${paper.h}px;border-width:${marginsOf(p)}}`;
}
