// The "document" part of template.json: what a document type is called, its fields and its
// standard text. Only the checking of the stored description lives here; drawing documents is
// elsewhere.
import { E } from './engine-ref.js';
import { asText, cut, isPlainObject } from './text.js';

/** Field types, in the order the editors offer them. */
export const FIELD_TYPES = ['text', 'longtext', 'date', 'amount', 'number', 'choice', 'person', 'client'];

const FIELD_ID = /^[A-Za-z][\w-]{0,40}$/;
const GROUP = /^[a-z][a-z-]{0,30}$/;

function normField(x, used) {
  const id = asText(x.id).trim();
  if (!FIELD_ID.test(id) || used.has(id) || !FIELD_TYPES.includes(x.type)) return null;
  const field = { id, type: x.type, label: cut(asText(x.label) || id, 80) };
  if (x.type === 'choice') {
    const options = (Array.isArray(x.options) ? x.options : [])
      .map((o) => cut(asText(o), 120))
      .filter((o) => o !== '')
      .slice(0, 30);
    if (!options.length) return null;
    field.options = options;
  }
  if (x.default != null && x.type !== 'person' && x.type !== 'client') {
    if (x.type === 'amount' || x.type === 'number') {
      const n = Number(x.default);
      field.default = typeof x.default !== 'object' && Number.isFinite(n) ? n : 0;
    } else {
      field.default = cut(asText(x.default), 2000);
    }
  }
  if (x.required) field.required = true;
  const hint = cut(asText(x.hint), 160);
  if (hint) field.hint = hint;
  return field;
}

/**
 * The checked field list: at most the first 60 entries are looked at; bad, repeated and
 * option-less choice fields are skipped.
 */
export function normFields(list) {
  if (!Array.isArray(list)) return [];
  const used = new Set();
  const fields = [];
  for (const x of list.slice(0, 60)) {
    if (!isPlainObject(x)) continue;
    const field = normField(x, used);
    if (field) {
      used.add(field.id);
      fields.push(field);
    }
  }
  return fields;
}

/** The "document" object of a document type's template.json; a non-object counts as empty. */
export function normDocMeta(value) {
  const x = isPlainObject(value) ? value : {};
  const meta = {
    type: cut(asText(x.type), 80),
    language: E().normLang(x.language) || 'en',
    title: cut(asText(x.title), 200),
    numberFormat: cut(asText(x.numberFormat), 60),
    fields: normFields(x.fields),
    body: cut(asText(x.body), 100000),
  };
  if (x.items) meta.items = true;
  if (typeof x.group === 'string' && GROUP.test(x.group)) meta.group = x.group;
  return meta;
}

/** Whether a template's meta describes a document type. */
export const isDocument = (meta) => isPlainObject(meta) && meta.kind === 'document';
