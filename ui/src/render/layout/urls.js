// Which addresses a filled template may use: its own files (as object URLs), data URLs of images
// and fonts, and the library images the page registered. Everything else is removed, so the
// layout frame never loads anything from outside. Pure: the URL table is handed in.
import { T } from '../templates-ref.js';

const KEPT_DATA = /^data:(image\/|font\/|application\/font|application\/x-font)/i;
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

const shown = (value, n) => (value.length > n ? value.slice(0, n) : value);

/**
 * A resolver of template references.
 * @param {object} o
 * @param {(path: string) => string|null} o.fileUrl object URL of a binary file of the template
 * @param {(url: string) => boolean} o.isMedia whether a URL is a registered library image
 * @param {(text: string) => void} o.warn
 * @returns {(value: string, where?: {attr?: string, svgImage?: boolean}) => string|null} the URL to
 *   use, or null when the reference is removed
 */
export function makeResolver({ fileUrl, isMedia, warn }) {
  return (value, where = {}) => {
    const v = String(value ?? '').trim();
    if (!v) return null;
    if (KEPT_DATA.test(v) || isMedia(v)) return v;
    if (v.startsWith('#') && where.attr === 'href' && !where.svgImage) return v;
    if (SCHEME.test(v) || v.startsWith('//')) {
      warn(`Removed "${shown(v, 60)}": templates can only use their own files, so nothing is loaded from the internet.`);
      return null;
    }
    const path = T().normPath(v.split(/[?#]/)[0]);
    const url = path === null ? null : fileUrl(path);
    if (url) return url;
    warn(`"${v}" is not in the template.`);
    return null;
  };
}

const cssString = (url) => `"${url.replace(/["\\\n\r]/g, (c) => `\\${c === '\n' ? 'a ' : c === '\r' ? 'd ' : c}`)}"`;

/**
 * Template CSS as the frame gets it: every @import rule removed, every url(…) resolved to a quoted
 * URL or replaced by none.
 */
export function rewriteCss(css, resolve) {
  return String(css ?? '')
    .replace(/@import\s+(?:url\([^)]*\)|"[^"]*"|'[^']*'|[^;]*)[^;]*;?/gi, '')
    .replace(/url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*?))\s*\)/gi, (_, a, b, c) => {
      const url = resolve(a ?? b ?? c, { attr: 'css' });
      return url ? `url(${cssString(url)})` : 'none';
    });
}

/** Text that goes inside a style element: it must not end that element. */
export const styleText = (css) => String(css ?? '').replace(/<\/(style)/gi, '<\\/$1');
