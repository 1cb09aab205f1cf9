// Decisions of the Languages page and the translation page, without the page: which languages
// the data uses but lacks, what a ready pack can add to an installed one, reading a language
// file, its file name, and writing a translation input into a draft pack by its path.
import { E } from '../modules.js';

/** Language files this size or larger are refused before they are read. */
export const PACK_FILE_MAX = 5000000;

export const NOT_A_PACK = 'That is not a language file of Tarnwick.';

/** The day every "dates like" example is written with. */
export const EXAMPLE_DAY = '2026-09-28';

const hasOwn = (o, k) => o != null && Object.prototype.hasOwnProperty.call(o, k);
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
const UNSAFE = new Set(['__proto__', 'constructor', 'prototype']);

/**
 * The languages the data uses that are not added: of every invoice, document (else its type's),
 * client, issuer and person, and their per-language details; never English; sorted.
 */
export function missingLangs(S) {
  const used = new Set();
  const note = (code) => {
    const c = E.normLang(code);
    if (c && c !== 'en') used.add(c);
  };
  const typeLang = (id) => S.templates?.find((t) => t.id === id)?.meta?.document?.language;
  for (const inv of S.invoices ?? []) note(inv.language);
  for (const doc of S.documents ?? []) note(doc.language || typeLang(doc.templateId ?? doc.template));
  for (const rec of [...(S.clients ?? []), ...(S.issuers ?? []), ...(S.persons ?? [])]) {
    note(rec.language);
    if (isObj(rec.i18n)) Object.keys(rec.i18n).forEach(note);
  }
  const added = new Set((S.languages ?? []).map((p) => p.code));
  return [...used].filter((c) => !added.has(c)).sort();
}

/** How many invoices and documents are in a language. */
export const usedBy = (S, code) =>
  [...(S.invoices ?? []), ...(S.documents ?? [])].filter((r) => r.language === code).length;

/** The ready pack of a code, or null. */
export const readyOf = (readyPacks, code) => (readyPacks ?? []).find((p) => p.code === code) ?? null;

/** The ready pack of the same language filled into an installed one: {pack, added}, or null when it adds nothing. */
export function packUpdate(pack, readyPacks) {
  const ready = readyOf(readyPacks, pack?.code);
  if (!ready) return null;
  const result = E.fillPack(pack, ready);
  return result.pack && result.added > 0 ? result : null;
}

/** A chosen language file's pack, or null: too large, not JSON, or no pack. */
export function readPackFile(text, size) {
  if (!(size < PACK_FILE_MAX) || typeof text !== 'string') return null;
  try {
    return E.normPack(JSON.parse(text));
  } catch {
    return null;
  }
}

/** "Macedonian (mk).json": the English name, else its own name, and the code. */
export const packFileName = (pack) => `${pack.english || pack.name} (${pack.code}).json`;

/** The file text of a pack: JSON with two-space indentation and a final line end. */
export const packFileText = (pack) => `${JSON.stringify(pack, null, 2)}\n`;

/** The number of the 51 printed words a pack translates. */
export const wordCount = (pack) => Math.round(E.wordsDone(pack) * Object.keys(E.WORDS).length);

/** The words that join a list of names the way the missing-language note says them. */
export function missingNote(names) {
  const one = names.length === 1;
  return `Your data uses ${names.join(', ')}, which ${one ? 'is' : 'are'} not added here: `
    + `${one ? 'it prints' : 'they print'} with English words and dates until ${one ? 'it is' : 'they are'}.`;
}

/** "1 invoice" / "3 invoices". */
export const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

const child = (o, key) => {
  if (!isObj(o[key])) o[key] = {};
  return o[key];
};

const DATE_KEYS = new Set(['order', 'sep', 'style']);
const SAMPLE_KEYS = {
  person: new Set(['name', 'position', 'idNo', 'street', 'postalCode', 'city']),
  client: new Set(['name', 'street', 'postalCode', 'city']),
};
const TEMPLATE_TEXTS = new Set(['name', 'title', 'description', 'numberFormat', 'body']);
const FIELD_KEYS = new Set(['label', 'hint', 'options', 'default']);

function setOrDrop(o, key, value) {
  if (value === '' || value == null || (Array.isArray(value) && !value.length)) delete o[key];
  else o[key] = value;
}

/** Writes an item of a list by its index; the list is cut to `max` entries. */
function setListItem(o, key, at, value, { fill, max }) {
  const i = Number(at);
  if (!/^\d+$/.test(at) || i >= max) return false;
  const list = Array.isArray(o[key]) ? [...o[key]] : [];
  while (fill && list.length < max) list.push('');
  while (list.length <= i) list.push('');
  list[i] = value;
  o[key] = list;
  return true;
}

function writeTemplate(templates, [id, key, sub, leaf, ...rest], value) {
  if (!id || id.length > 120 || UNSAFE.has(id)) return false;
  const t = child(templates, id);
  let ok = false;
  if (TEMPLATE_TEXTS.has(key) && sub === undefined) {
    setOrDrop(t, key, key === 'body' ? value : value.trim());
    ok = true;
  } else if (key === 'words' && sub && !UNSAFE.has(sub) && leaf === undefined) {
    setOrDrop(child(t, 'words'), sub, value);
    ok = true;
  } else if (key === 'settings' && sub && !UNSAFE.has(sub) && leaf === 'default' && !rest.length) {
    const settings = child(t, 'settings');
    if (value === '') delete settings[sub];
    else settings[sub] = { default: value };
    ok = true;
  } else if (key === 'fields' && sub && !UNSAFE.has(sub) && FIELD_KEYS.has(leaf) && !rest.length) {
    const field = child(child(t, 'fields'), sub);
    const v = leaf === 'options' ? value.split('/').map((x) => x.trim()).filter(Boolean) : value.trim();
    setOrDrop(field, leaf, v);
    if (!Object.keys(field).length) delete t.fields[sub];
    ok = true;
  }
  for (const k of ['words', 'settings', 'fields']) if (isObj(t[k]) && !Object.keys(t[k]).length) delete t[k];
  if (!Object.keys(t).length) delete templates[id];
  return ok;
}

/**
 * Writes one translation input into a draft pack by the input's path (date.order, date.months.3,
 * words.total, sample.person.city, sample.items.1, templates.<id>.title,
 * templates.<id>.fields.<field>.label, templates.<id>.words.<key>,
 * templates.<id>.settings.<setting>.default). An empty value removes the key. A path that names
 * nothing a pack holds, or a key that would reach an object's prototype, changes nothing and
 * answers false.
 */
export function ltWrite(draft, path, value) {
  if (!isObj(draft) || typeof path !== 'string') return false;
  const parts = path.split('.');
  if (parts.some((p) => UNSAFE.has(p))) return false;
  const v = String(value ?? '');
  const [head, key, at, ...rest] = parts;
  if (head === 'date') {
    const date = child(draft, 'date');
    if (DATE_KEYS.has(key) && at === undefined) {
      date[key] = v;
      return true;
    }
    if (key === 'months' && rest.length === 0) return setListItem(date, 'months', at, v.trim(), { fill: true, max: 12 });
    return false;
  }
  if (head === 'words') {
    if (!hasOwn(E.WORDS, key) || at !== undefined) return false;
    setOrDrop(child(draft, 'words'), key, v.trim());
    return true;
  }
  if (head === 'sample') {
    const sample = child(draft, 'sample');
    if (hasOwn(SAMPLE_KEYS, key) && SAMPLE_KEYS[key].has(at) && !rest.length) {
      setOrDrop(child(sample, key), at, v.trim());
      return true;
    }
    if (key === 'items' && !rest.length) {
      const done = setListItem(sample, 'items', at, v.trim(), { fill: false, max: 5 });
      if (done) sample.items = sample.items.filter(Boolean);
      return done;
    }
    return false;
  }
  if (head === 'templates') return writeTemplate(child(draft, 'templates'), [key, at, ...rest], v);
  return false;
}

/** The value shown in a translation input for a path: the draft's text there, "" when none. */
export function ltRead(draft, path) {
  let cur = draft;
  for (const p of path.split('.')) {
    if (cur == null || UNSAFE.has(p) || !hasOwn(cur, p)) return '';
    cur = cur[p];
  }
  if (Array.isArray(cur)) return cur.join(' / ');
  return cur == null ? '' : String(cur);
}
