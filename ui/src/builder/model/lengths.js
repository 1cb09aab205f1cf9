// Sizes typed into the builder: a plain number is points, a number with a unit stays as typed.

const PLAIN = /^-?(\d+(\.\d*)?|\.\d+)$/;
const WITH_UNIT = /^-?(\d+(\.\d*)?|\.\d+)(pt|px|mm|cm|in|%)$/;

/**
 * A typed size as a CSS length: trimmed and in lower case; empty or "auto" gives '' (no size), a
 * plain number points ("12" -> "12pt"), a number with pt, px, mm, cm, in or % itself.
 * @param {unknown} value
 * @returns {string|null} the length, '' for none, null when the text is not a size
 */
export function lengthOf(value) {
  if (value === null || value === undefined) return '';
  const v = String(value).trim().toLowerCase();
  if (v === '' || v === 'auto') return '';
  if (PLAIN.test(v)) return v + 'pt';
  if (WITH_UNIT.test(v)) return v;
  return null;
}
