// The renderer (TarnwickRender): template entry + invoice or document -> pages of drawing items
// in PDF points, laid out by the webview in a hidden frame that runs no script and loads nothing
// from outside. Pipeline: layout/ (frame, sanitising, addresses), paint/ (what each box draws),
// paginate.js (page breaks and placement), then pdf/, which draws the pages as SVG for the
// preview and writes them as a PDF. It must not touch the bridge or the network.
import { startFontSet } from './fonts/load-faces.js';
import { pdfFromPages } from './pdf/index.js';

export { render } from './render.js';
export { release } from './layout/template-urls.js';
export { addMedia, dropMedia } from './paint/media.js';
export { sanitize } from './layout/sanitize.js';
export { vectorize } from './paint/vectorize.js';
export { joinLines } from './paint/join-lines.js';
export { paginate } from './paginate.js';
export { FONT, H, W, esc, pdfFromPages, rrect, toSvg } from './pdf/index.js';

/** The template paths rule, as the templates module gives it. */
export const normPath = (path) => globalThis.TarnwickTemplates.normPath(path);

/**
 * Writes a render result as a PDF: its pages, with its fonts and images.
 * @param {object} lib pdf-lib
 * @param {object} result RenderResult
 * @param {{fonts?: object|null, title?: string, author?: string}} [options]
 * @returns {Promise<{bytes: Uint8Array, lost: boolean}>}
 */
export function toPdf(lib, result, { fonts, title, author } = {}) {
  return pdfFromPages(lib, result?.pages ?? [], {
    fonts: fonts ?? undefined, fontFiles: result?.fonts ?? {}, images: result?.images ?? {}, title, author,
  });
}

let librariesIn;

/**
 * Resolves once the PDF and font libraries (globals PDFLib and fontkit) can be used, or could not
 * be loaded (users then find the global missing). The page loads their scripts after its first
 * view is drawn, since that view needs neither, and says so with `librariesLoaded`.
 */
export const ready = new Promise((resolve) => { librariesIn = resolve; });

/** Notes that the PDF and font libraries' scripts have run or failed: `ready` resolves. */
export function librariesLoaded() {
  librariesIn();
}

let fontSet = null;

/**
 * The page's font set (Tarnwick Sans and the catalogue), loaded once the font library is there;
 * null when the library or a base face could not be loaded.
 */
export function fonts() {
  fontSet ??= ready.then(() => startFontSet(globalThis.fontkit));
  return fontSet;
}
