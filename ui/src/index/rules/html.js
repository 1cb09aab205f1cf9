// Markup made from text: every value put into the `html` template is escaped, unless it is
// markup that another view made (an `html` result or `raw`). Attributes are always written in
// double quotes, so escaping & < > " is enough for both text and attribute values.
import { R } from '../modules.js';

/** Escapes & < > " of any value; null and undefined give "" (the renderer's, which the preview's SVG uses too). */
export const esc = R.esc;

/** Markup that is already safe: passed through the `html` template unchanged. */
export class Markup {
  constructor(text) {
    this.text = text;
  }
  toString() {
    return this.text;
  }
}

/** Marks text as markup. Only for markup this page made (an icon, a drawing of the engine). */
export const raw = (text) => new Markup(String(text ?? ''));

function part(value) {
  if (value instanceof Markup) return value.text;
  if (Array.isArray(value)) return value.map(part).join('');
  if (value === null || value === undefined || value === false) return '';
  return esc(value);
}

/**
 * The tag of every view: html`<td>${name}</td>` escapes name; arrays are joined; null, undefined
 * and false give nothing (so `${cond && html`...`}` works), 0 gives "0".
 */
export function html(strings, ...values) {
  let out = strings[0];
  for (let i = 0; i < values.length; i++) out += part(values[i]) + strings[i + 1];
  return new Markup(out);
}

/**
 * An optional attribute: nothing for null, undefined or false, the bare name for true, else
 * name="value" escaped. html`<button${attr('disabled', off)}>`.
 */
export function attr(name, value) {
  if (value === null || value === undefined || value === false) return new Markup('');
  if (value === true) return new Markup(` ${name}`);
  return new Markup(` ${name}="${esc(value)}"`);
}
