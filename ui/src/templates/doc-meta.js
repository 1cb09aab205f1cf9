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

const hasOwn = (o, k) => isPlainObject(o) && Object.prototype.hasOwnProperty.call(o, k);

/** A field with a language pack's text for it over its own. */
function fieldIn(field, tr) {
  if (!isPlainObject(tr)) return { ...field };
  const out = { ...field };
  if (asText(tr.label)) out.label = asText(tr.label);
  if (asText(tr.hint)) out.hint = asText(tr.hint);
  if (field.options && Array.isArray(tr.options) && tr.options.length === field.options.length) {
    out.options = tr.options.map(asText);
  }
  if (hasOwn(tr, 'default') && tr.default != null && field.type !== 'person' && field.type !== 'client') {
    if (field.type === 'amount' || field.type === 'number') {
      const n = Number(tr.default);
      if (typeof tr.default !== 'object' && tr.default !== '' && Number.isFinite(n)) out.default = n;
    } else {
      out.default = asText(tr.default);
    }
  }
  return out;
}

/**
 * A document type's meta in a language: the installed pack's text for the type over the type's
 * own. Without a pack text, or in the type's own language, a copy with only the language set.
 * @param {object} meta DocumentTypeMeta
 * @param {string} typeId the type's template id
 * @param {string} [lang]
 */
export function docMetaIn(meta, typeId, lang) {
  const m = normDocMeta(meta);
  const code = E().normLang(lang);
  const tr = code ? E().packTemplate(code, typeId) : null;
  const copy = { ...m, fields: m.fields.map((f) => ({ ...f })) };
  if (!tr || code === m.language) return { ...copy, language: code || m.language };
  const out = { ...copy, language: code, translated: true };
  if (asText(tr.name)) out.type = asText(tr.name);
  for (const key of ['title', 'numberFormat', 'body']) if (hasOwn(tr, key)) out[key] = asText(tr[key]);
  const texts = isPlainObject(tr.fields) ? tr.fields : {};
  out.fields = m.fields.map((f) => fieldIn(f, hasOwn(texts, f.id) ? texts[f.id] : null));
  if (asText(tr.description)) out.description = asText(tr.description);
  return out;
}
