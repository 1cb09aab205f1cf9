// Page primitives drawn two ways: one page as SVG markup for the on-screen preview, and all
// pages as a PDF file with subset fonts and the render's images. Pure: no page, window, network
// or bridge access. pdf-lib and the font library are passed in by the caller and never imported
// here, so the same modules run in the page and under node's test runner.
export { toSvg, esc } from './svg.js';
export { pdfFromPages } from './pdf-writer.js';
export { rrect } from './rrect.js';
export { W, H, FONT } from './paper.js';
