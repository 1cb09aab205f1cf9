// Writing markup: escaping text and attribute values, and texts the user typed into a block's
// options. Template code stays readable: placeholders are written by the callers, never escaped.

const TEXT_ENTITY = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;', '{': '&#123;', '}': '&#125;' };

/** A value as text: strings as they are, finite numbers and booleans as their text, else ''. */
export function asText(v) {
  if (typeof v === 'string') return v;
  if ((typeof v === 'number' && Number.isFinite(v)) || typeof v === 'boolean') return String(v);
  return '';
}

export const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/**
 * A typed text as it prints: HTML-escaped, and its braces written as entities so that a label
 * such as "{{#if" prints as typed instead of opening a block that breaks the whole template.
 */
export const typed = (text) => asText(text).replace(/[&<>"'{}]/g, (c) => TEXT_ENTITY[c]);

/** A typed text whose spaces must not break a line (separators between entries of one line). */
export const unbroken = (text) => typed(text).replace(/ /g, '&nbsp;');

/** Text content of an element: &, < and > escaped, placeholders left as they are. */
export const escText = (text) => asText(text).replace(/[&<>]/g, (c) => TEXT_ENTITY[c]);

/** An attribute value for double quotes: &, <, > and " escaped, placeholders left as they are. */
export const escAttr = (text) => asText(text).replace(/[&<>"]/g, (c) => TEXT_ENTITY[c]);

/** One element: tag, class list and further attributes ([name, value]; value true: no value). */
export function el(tag, cls, inner, attrs = []) {
  return open(tag, cls, attrs) + inner + `</${tag}>`;
}

/** An opening tag only (also the whole of a void element such as img). */
export function open(tag, cls, attrs = []) {
  let s = '<' + tag;
  if (cls) s += ` class="${escAttr(cls)}"`;
  for (const [name, value] of attrs) s += value === true ? ' ' + name : ` ${name}="${escAttr(value)}"`;
  return s + '>';
}

/** A placeholder block around code: {{#if path}}code{{/if}}. */
export const ifBlock = (path, code, otherwise) =>
  `{{#if ${path}}}${code}${otherwise === undefined ? '' : '{{else}}' + otherwise}{{/if}}`;
