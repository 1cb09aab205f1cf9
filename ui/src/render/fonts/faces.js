// The faces one render offers: Tarnwick Sans, the built-in families the template names, and the
// template's own font files. Faces carry the bytes the PDF embeds under their key.
import { BASE_FACES, BASE_FAMILY, catalogueKey } from './catalogue.js';
import { coverOf } from './coverage.js';
import { declaration, fontFaceBodies, styleOf, unquote, urlsOf, weightOf } from './css-values.js';
import { T } from './templates-ref.js';

const baseLists = new WeakMap();
const escapeRe = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const urlFor = (urls, path) =>
  (typeof urls === 'function' ? urls(path) : urls instanceof Map ? urls.get(path) : urls?.[path]) ?? '';

/**
 * The four Tarnwick Sans faces of a font set (none without one), built once per font set.
 * @param {object|null} fontSet
 * @param {(bytes: Uint8Array) => string} [urlOf] object URL of bytes
 */
export function baseFontList(fontSet, urlOf) {
  if (!fontSet) return [];
  if (!baseLists.has(fontSet)) {
    baseLists.set(
      fontSet,
      BASE_FACES.map((f) => ({
        family: BASE_FAMILY,
        weight: f.weight,
        style: f.style,
        key: f.key,
        bytes: fontSet[f.field],
        url: urlOf ? urlOf(fontSet[f.field]) : '',
        cover: null,
        builtin: false,
      })),
    );
  }
  return baseLists.get(fontSet);
}

/**
 * Catalogue families whose name occurs in a text, case-insensitively and not directly next to a
 * letter, digit, "_" or "-" (so "Interior" does not name Inter).
 */
export function namedFamilies(text, families) {
  const s = String(text ?? '');
  return (families ?? []).filter((f) =>
    new RegExp(`(?<![\\p{L}\\p{N}_-])${escapeRe(f.family)}(?![\\p{L}\\p{N}_-])`, 'iu').test(s),
  );
}

/**
 * Faces of the catalogue families a text names (CSS, page text and the JSON of the setting
 * values), with their coverage, in catalogue order.
 * @returns {Promise<object[]>}
 */
export async function builtinFaces(text, fontSet, urlOf) {
  if (!fontSet) return [];
  const faces = [];
  for (const family of namedFamilies(text, fontSet.families)) {
    for (const f of (await fontSet.load(family.family)) ?? []) {
      faces.push({
        family: family.family,
        weight: f.weight,
        style: f.style,
        key: catalogueKey(family.family, f.weight, f.style),
        bytes: f.bytes,
        url: urlOf ? urlOf(f.bytes) : '',
        cover: coverOf(f.bytes, fontSet.fontkit),
        builtin: true,
      });
    }
  }
  return faces;
}

const WOFF_NAME = /\.woff2?$/i;
const isWoff = (bytes) => {
  const sig = String.fromCharCode(...bytes.subarray(0, 4));
  return sig === 'wOFF' || sig === 'wOF2';
};
const shownUrl = (url) => (url.length > 60 ? url.slice(0, 60) + '…' : url);

/**
 * The template's own faces from the @font-face rules of its CSS. A rule is used when one of its
 * url()s is a TrueType or OpenType file of the template; otherwise it warns about its first url.
 * The rules themselves stay in the CSS, so the layout frame still uses the font.
 * @param {string} css
 * @param {{files: Object<string, string|Uint8Array>}} template
 * @param {Map|object|Function} urls template path -> object URL
 * @param {(text: string) => void} warn
 * @param {object} [fontkit] reads the faces' coverage when given
 */
export function templateFonts(css, template, urls, warn, fontkit) {
  const files = template?.files ?? {};
  const faces = [];
  for (const body of fontFaceBodies(css)) {
    const family = unquote(declaration(body, 'font-family')).replace(/["\\]/g, '');
    const written = urlsOf(body);
    if (!family || !written.length) continue;
    const resolved = written.map((url) => {
      const path = T().normPath(url.split(/[?#]/)[0]);
      const bytes = path !== null && Object.prototype.hasOwnProperty.call(files, path) ? files[path] : null;
      return { url, path, bytes: bytes instanceof Uint8Array ? bytes : null };
    });
    const usable = resolved.find((r) => r.bytes && !WOFF_NAME.test(r.path) && !isWoff(r.bytes));
    if (!usable) {
      const first = resolved[0];
      if (!first.bytes) warn(`The font file "${shownUrl(first.url)}" is not in the template.`);
      else warn(`"${first.path}" is a WOFF font. Use the .ttf or .otf file so it can go into the PDF.`);
      continue;
    }
    faces.push({
      family,
      weight: weightOf(declaration(body, 'font-weight')),
      style: styleOf(declaration(body, 'font-style')),
      key: `tf:${usable.path}`,
      bytes: usable.bytes,
      url: urlFor(urls, usable.path),
      cover: fontkit ? coverOf(usable.bytes, fontkit) : null,
      builtin: false,
    });
  }
  return faces;
}
