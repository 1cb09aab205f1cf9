// The fonts of one render, in the order the renderer needs them: the template's own faces, the
// Tarnwick Sans faces, the built-in families the template names, the family names nothing
// provides (with their warning), and the @font-face rules for the layout frame.
import { BASE_FAMILY } from './catalogue.js';
import { baseFontList, builtinFaces, templateFonts } from './faces.js';
import { fontFaceRules } from './rules.js';
import { unbundledFamilies, unbundledWarning } from './unbundled.js';

/**
 * @param {object} o
 * @param {string} o.css the template's CSS as given to the frame
 * @param {string} o.page the page file's text
 * @param {object} [o.settings] the setting values (a chosen family there counts as named)
 * @param {{files: object}} o.template
 * @param {Map|object|Function} o.urls template path -> object URL
 * @param {object|null} o.fontSet
 * @param {(text: string) => void} o.warn
 * @param {(bytes: Uint8Array) => string} [o.urlOf] object URL of font bytes
 * @returns {Promise<{faces: object[], rules: string, unbundled: string[]}>} faces in the order
 *   offered to the painter: Tarnwick Sans, the built-in families, the template's own
 */
export async function renderFaces({ css, page, settings, template, urls, fontSet, warn, urlOf }) {
  const own = templateFonts(css, template, urls, warn, fontSet?.fontkit);
  const base = baseFontList(fontSet, urlOf);
  const named = `${css ?? ''}\n${page ?? ''}\n${JSON.stringify(settings ?? {})}`;
  const builtin = await builtinFaces(named, fontSet, urlOf);
  const known = [BASE_FAMILY, ...own.map((f) => f.family), ...(fontSet?.families ?? []).map((f) => f.family)];
  const unbundled = unbundledFamilies(`${css ?? ''}\n${page ?? ''}`, known);
  const warning = unbundledWarning(unbundled);
  if (warning) warn(warning);
  return { faces: [...base, ...builtin, ...own], rules: fontFaceRules(base, unbundled, builtin), unbundled };
}
