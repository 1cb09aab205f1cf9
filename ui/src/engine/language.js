// Language packs: their checking, the set of installed packs the engine translates with, and
// the lookup of printed words and template texts in a language. English is built in.

import { WORDS } from './english-words.js';
import { cut, firstKeys, hasText, isObj, isUnsafeKey, own, text } from './text.js';

/** A language code: two or three lower-case letters, optionally "-" and two upper-case letters. */
export const LANG_RE = /^[a-z]{2,3}(?:-[A-Z]{2})?$/;

/** The format tag every language pack carries. */
export const PACK_FORMAT = 'tarnwick-language';

const DATE_ORDERS = ['dmy', 'mdy', 'ymd'];
const DATE_SEPS = ['.', '/', '-', ' ', '. '];
const WORD_KEY_RE = /^[A-Za-z][A-Za-z0-9_]{0,40}$/;
const ITEM_ID_RE = /^[A-Za-z][\w-]{0,40}$/;
const SAMPLE_PERSON_KEYS = ['name', 'position', 'idNo', 'street', 'postalCode', 'city'];
const SAMPLE_CLIENT_KEYS = ['name', 'street', 'postalCode', 'city'];
const TEMPLATE_TEXT_KEYS = ['name', 'title', 'description', 'numberFormat'];

const isEmpty = (o) => Object.keys(o).length === 0;

/** The value when it is a language code, else empty text. */
export const normLang = (value) => (typeof value === 'string' && LANG_RE.test(value) ? value : '');

/** Keys of `o` matching `re`, first `n` of them (after filtering), unsafe keys left out. */
function matchingKeys(o, re, n) {
  return Object.keys(o)
    .filter((k) => re.test(k) && !isUnsafeKey(k))
    .slice(0, n);
}

/** Text cut then trimmed; empty when the value is not text. */
const cutTrim = (v, max) => (typeof v === 'string' ? cut(v, max).trim() : '');

/**
 * A template's own words, or a pack's words for one template: of the first `max` keys, those
 * named like identifiers whose value is text with something in it, cut to 300 characters.
 */
export function normWords(value, max = 200) {
  const out = {};
  if (!isObj(value)) return out;
  for (const key of firstKeys(value, max)) {
    const v = value[key];
    if (WORD_KEY_RE.test(key) && !isUnsafeKey(key) && hasText(v)) out[key] = cut(v, 300);
  }
  return out;
}

function normPackDate(d) {
  const src = isObj(d) ? d : {};
  const list = src.months;
  const months =
    Array.isArray(list) && list.length === 12 && list.every(hasText)
      ? list.map((m) => cut(m.trim(), 30))
      : null;
  const out = {
    order: DATE_ORDERS.includes(src.order) ? src.order : 'dmy',
    sep: DATE_SEPS.includes(src.sep) ? src.sep : '.',
    style: src.style === 'long' && months ? 'long' : 'numeric',
  };
  if (months) out.months = months;
  return out;
}

function normPackWords(w) {
  const out = {};
  if (!isObj(w)) return out;
  for (const key of Object.keys(WORDS)) {
    const v = cutTrim(own(w, key), 200);
    if (v) out[key] = v;
  }
  return out;
}

function pickTexts(src, keys, max) {
  const out = {};
  if (!isObj(src)) return out;
  for (const key of keys) {
    const v = cut(text(own(src, key)), max).trim();
    if (v) out[key] = v;
  }
  return out;
}

function normSample(s) {
  const src = isObj(s) ? s : {};
  const items = Array.isArray(src.items)
    ? src.items
        .slice(0, 5)
        .map((it) => cut(text(it), 200).trim())
        .filter(Boolean)
    : [];
  return {
    person: pickTexts(src.person, SAMPLE_PERSON_KEYS, 200),
    client: pickTexts(src.client, SAMPLE_CLIENT_KEYS, 200),
    items,
  };
}

function normTemplateSettings(settings) {
  const out = {};
  if (!isObj(settings)) return out;
  for (const id of matchingKeys(settings, ITEM_ID_RE, 60)) {
    const s = settings[id];
    if (isObj(s) && typeof s.default === 'string') out[id] = { default: cut(s.default, 500) };
  }
  return out;
}

function normTemplateField(f) {
  const out = {};
  if (!isObj(f)) return out;
  const label = cutTrim(f.label, 300);
  if (label) out.label = label;
  const hint = cutTrim(f.hint, 300);
  if (hint) out.hint = hint;
  if (Array.isArray(f.options)) {
    const options = f.options.slice(0, 40).map((o) => cut(text(o), 200).trim());
    if (options.length > 0 && options.every(Boolean)) out.options = options;
  }
  if (hasText(f.default)) out.default = cut(f.default, 2000);
  else if (typeof f.default === 'number' && Number.isFinite(f.default)) out.default = f.default;
  return out;
}

function normTemplateFields(fields) {
  const out = {};
  if (!isObj(fields)) return out;
  for (const id of matchingKeys(fields, ITEM_ID_RE, 60)) {
    const f = normTemplateField(fields[id]);
    if (!isEmpty(f)) out[id] = f;
  }
  return out;
}

/** A pack's text for one template or document type; empty when nothing in it is usable. */
function normPackTemplate(t) {
  const out = pickTexts(t, TEMPLATE_TEXT_KEYS, 300);
  const words = normWords(t.words);
  if (!isEmpty(words)) out.words = words;
  const settings = normTemplateSettings(t.settings);
  if (!isEmpty(settings)) out.settings = settings;
  if (typeof t.body === 'string') {
    const body = cut(t.body, 100000);
    if (hasText(body)) out.body = body;
  }
  const fields = normTemplateFields(t.fields);
  if (!isEmpty(fields)) out.fields = fields;
  return out;
}

function normPackTemplates(list) {
  const out = {};
  if (!isObj(list)) return out;
  for (const id of firstKeys(list, 500)) {
    if (id.length < 1 || id.length > 120 || isUnsafeKey(id) || !isObj(list[id])) continue;
    const t = normPackTemplate(list[id]);
    if (!isEmpty(t)) out[id] = t;
  }
  return out;
}

/** The checked language pack, or null when the value is not a pack. Never throws. */
export function normPack(value) {
  if (!isObj(value) || value.format !== PACK_FORMAT || typeof value.code !== 'string') return null;
  const code = cut(value.code, 12);
  if (!LANG_RE.test(code) || code === 'en') return null;
  return {
    format: PACK_FORMAT,
    version: 1,
    code,
    name: cut(text(value.name).trim(), 60) || code,
    english: cut(text(value.english).trim(), 60),
    author: cut(text(value.author).trim(), 120),
    date: normPackDate(value.date),
    words: normPackWords(value.words),
    sample: normSample(value.sample),
    templates: normPackTemplates(value.templates),
  };
}

const byCode = (a, b) => (a.code < b.code ? -1 : a.code > b.code ? 1 : 0);

function packMap(list) {
  const map = new Map();
  if (!Array.isArray(list)) return map;
  for (const item of list) {
    const p = normPack(item);
    if (p) map.set(p.code, p);
  }
  return map;
}

/** The packs of a data file: checked, non-packs dropped, one per code (the later wins), by code. */
export const normPacks = (list) => [...packMap(list).values()].sort(byCode);

/** The installed packs by code. Replaced whole by setPacks; read it through pack() and packs(). */
export const PACKS = new Map();

/** Installs the packs the engine translates with (checked; the later of one code wins). */
export function setPacks(list) {
  PACKS.clear();
  for (const [code, p] of packMap(list)) PACKS.set(code, p);
}

/** The installed packs sorted by code. */
export const packs = () => [...PACKS.values()].sort(byCode);

/** The installed pack of a code, or null. */
export const pack = (code) => (typeof code === 'string' && PACKS.get(code)) || null;

/** English, then each installed pack in code order: the choices of every language picker. */
export const languages = () => [
  { code: 'en', name: 'English' },
  ...packs().map((p) => ({ code: p.code, name: p.name })),
];

/** "English" for en or no code, the installed pack's name, else the code itself. */
export function langName(code) {
  if (!code || code === 'en') return 'English';
  const p = pack(code);
  return p ? p.name : text(code);
}

/**
 * The installed pack's text for a template or document type, or null. A design made of blocks
 * ("…-blocks") shares the text of its hand-written twin; its own text is merged over the twin's,
 * words and settings key by key. The result is the engine's own object: do not change it.
 */
export function packTemplate(code, id) {
  const p = pack(code);
  if (!p || typeof id !== 'string' || !id) return null;
  const texts = p.templates;
  const bare = id.startsWith('builtin:') ? id.slice('builtin:'.length) : id;
  const ownText = own(texts, id) || own(texts, bare) || null;
  let twin = null;
  if (bare.endsWith('-blocks')) {
    const base = bare.slice(0, -'-blocks'.length);
    twin = own(texts, 'builtin:' + base) || own(texts, base) || null;
  }
  if (!twin) return ownText;
  if (!ownText) return twin;
  const merged = { ...twin, ...ownText };
  if (twin.words || ownText.words) merged.words = { ...twin.words, ...ownText.words };
  if (twin.settings || ownText.settings) merged.settings = { ...twin.settings, ...ownText.settings };
  return merged;
}

/**
 * The printed words for a language and template: English, then the template's own English
 * words, then the pack's words, then the pack's words for that template; later ones win.
 */
export function words(code, templateId, ownWords) {
  const out = { ...WORDS };
  if (isObj(ownWords)) {
    for (const key of Object.keys(ownWords)) {
      if (!isUnsafeKey(key) && typeof ownWords[key] === 'string') out[key] = ownWords[key];
    }
  }
  const p = pack(code);
  if (!p) return out;
  Object.assign(out, p.words);
  const t = packTemplate(code, templateId);
  if (t && t.words) Object.assign(out, t.words);
  return out;
}

/** The share (0 to 1) of the printed words that a pack translates. */
export function wordsDone(p) {
  const w = isObj(p) && isObj(p.words) ? p.words : {};
  const keys = Object.keys(WORDS);
  return keys.filter((k) => hasText(own(w, k))).length / keys.length;
}

/** Null, empty text, or a list of nothing but empty texts and nulls. */
const isBlank = (v) =>
  v == null || v === '' || (Array.isArray(v) && v.every((x) => x == null || x === ''));

/** How many texts a value brings: a text 1, an object the sum of its values, a list its non-blank items; at least 1. */
function textCount(v) {
  let n = 1;
  if (Array.isArray(v)) n = v.filter((x) => !isBlank(x)).length;
  else if (isObj(v)) n = Object.keys(v).reduce((sum, k) => sum + textCount(v[k]), 0);
  return Math.max(1, n);
}

const copyOf = (v) => JSON.parse(JSON.stringify(v));

/** Fills the blanks of `mine` from `theirs`, walking into objects both have; answers the texts taken. */
function fillBlanks(mine, theirs) {
  let added = 0;
  for (const key of Object.keys(theirs)) {
    if (isUnsafeKey(key)) continue;
    const have = own(mine, key);
    const offered = theirs[key];
    if (isBlank(have)) {
      if (isBlank(offered)) continue;
      mine[key] = copyOf(offered);
      added += textCount(offered);
    } else if (isObj(have) && isObj(offered)) {
      added += fillBlanks(have, offered);
    }
  }
  return added;
}

const PACK_OWN_KEYS = ['format', 'version', 'code', 'name', 'english', 'author'];

/**
 * Brings an installed pack up to date from the ready pack of its language: every blank the ready
 * pack can fill is filled, nothing translated is changed. Answers {pack, added}, added being the
 * number of texts taken. Packs of two languages, or anything that is no pack, add nothing.
 */
export function fillPack(installed, ready) {
  const mine = normPack(installed);
  const theirs = normPack(ready);
  if (!mine || !theirs || mine.code !== theirs.code) return { pack: mine, added: 0 };
  const out = copyOf(mine);
  let added = fillBlanks(out, theirs);
  // Month names without their order and separator would write a date neither pack meant.
  if (!mine.date.months && theirs.date.months) {
    for (const key of ['order', 'sep', 'style']) {
      if (out.date[key] !== theirs.date[key]) added += 1;
    }
    out.date = copyOf(theirs.date);
  }
  for (const key of PACK_OWN_KEYS) {
    if (!isBlank(mine[key])) out[key] = mine[key];
  }
  return { pack: normPack(out), added };
}
