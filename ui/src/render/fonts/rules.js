// The @font-face rules written into the layout frame before the template's CSS. A later face wins
// for the characters in its range, so characters a built-in family lacks fall to the Tarnwick
// Sans faces declared under that family's name, and the frame lays out exactly what the PDF draws.
import { BASE_FAMILY } from './catalogue.js';
import { rangesOf } from './coverage.js';

// A family name goes inside a double-quoted CSS string: nothing may end that string or the rule.
const cssName = (name) => String(name).replace(/["\\<>;{}\r\n]/g, '');
const cssUrl = (url) => String(url ?? '').replace(/["\\\r\n]/g, '');

function rule(family, face, range) {
  return (
    `@font-face{font-family:"${cssName(family)}";src:url("${cssUrl(face.url)}");` +
    `font-weight:${face.weight};font-style:${face.style}${range ? `;unicode-range:${range}` : ''}}`
  );
}

/**
 * @param {object[]} baseFaces the four Tarnwick Sans faces
 * @param {string[]} unbundled family names nothing provides
 * @param {object[]} catalogueFaces faces of the built-in families in use, with coverage
 * @returns {string} the rules, one per line
 */
export function fontFaceRules(baseFaces, unbundled, catalogueFaces) {
  const families = [...new Set(catalogueFaces.map((f) => f.family))];
  const rules = [];
  for (const name of [BASE_FAMILY, ...unbundled, ...families]) for (const f of baseFaces) rules.push(rule(name, f));
  for (const f of catalogueFaces) {
    const range = f.cover ? rangesOf(f.cover) : '';
    rules.push(rule(f.family, f, range));
  }
  return rules.join('\n');
}
