// The icon set behind the global TarnwickIcons: Lucide icons (ISC licence) as one path text each,
// by Lucide name, and the inline SVG the screens put into their markup. The path data is made at
// build time from the names in names.js; this module touches no DOM.
import { PATHS } from 'tarnwick:icon-paths';

/** Path text of each shipped icon, by its Lucide name. */
export const paths = PATHS;

const ATTR_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };

/**
 * Inline SVG of the icon `name`: class "ico" plus `cls` when given, a 24 x 24 view box, hidden
 * from screen readers and never focusable. Sizes and strokes come from the style sheet (.ico).
 * An unknown name gives "".
 */
export function svg(name, cls) {
  // Own keys only: "constructor" or "__proto__" are no icons.
  if (typeof name !== 'string' || !Object.prototype.hasOwnProperty.call(paths, name)) return '';
  const extra = cls ? ` ${String(cls).replace(/[&<>"]/g, (c) => ATTR_ESCAPES[c])}` : '';
  return `<svg class="ico${extra}" viewBox="0 0 24 24" aria-hidden="true" focusable="false">`
    + `<path d="${paths[name]}"/></svg>`;
}
