// Fonts of the renderer: the catalogue, the font set, the faces one render offers, face picking
// and fallbacks, and the @font-face rules of the layout frame. All pure except load-faces.js,
// which fetches the page's files and adds preview faces to the page.
export { BASE_FACES, BASE_FAMILY, CATALOGUE_PATH, catalogueKey, normCatalogue } from './catalogue.js';
export { loadFontSet, makeFontSet } from './font-set.js';
export { coverOf, rangesOf } from './coverage.js';
export { baseFontList, builtinFaces, namedFamilies, templateFonts } from './faces.js';
export { unbundledFamilies, unbundledWarning } from './unbundled.js';
export { needsFallback, pickFont } from './pick.js';
export { fontFaceRules } from './rules.js';
export { previewFamily } from './preview.js';
export { weightOf, styleOf } from './css-values.js';
export { renderFaces } from './render-faces.js';
export { addPreviewFace, faceUrl, startFontSet } from './load-faces.js';
