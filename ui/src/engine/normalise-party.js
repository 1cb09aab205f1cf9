// Party fields shared by issuers, clients, persons and their snapshots: names, addresses,
// identifiers and details in other languages; and the client record built on them.

import { LANG_RE } from './language.js';
import { copyOver, cut, hasText, isObj, own, text } from './text.js';

/** The address fields, in printing order. */
export const ADDR_KEYS = Object.freeze(['street', 'city', 'postalCode', 'region', 'country']);

/** The identifier fields: tax id, registration number, DUNS number. */
export const ID_KEYS = Object.freeze(['taxId', 'regNo', 'duns']);

/** The details a party may give per language. */
export const I18N_KEYS = Object.freeze([
  'name', 'contact', 'street', 'postalCode', 'city', 'region', 'country',
  'bankName', 'bankAddress', 'tagline', 'thanks',
]);

/** Every text field of a party, in the order blank records list them. */
export const PARTY_TEXT_KEYS = Object.freeze(['name', 'contact', ...ADDR_KEYS, ...ID_KEYS]);

const MAX_I18N_LANGUAGES = 30;

/** Custom identifiers: entries that are objects with a label or a value, both as text. */
export function normIds(list) {
  if (!Array.isArray(list)) return [];
  const out = [];
  for (const e of list) {
    if (!isObj(e)) continue;
    const label = text(e.label);
    const value = text(e.value);
    if (label || value) out.push({ label, value });
  }
  return out;
}

/**
 * A party's fields: every key of x stays (unsafe keys aside); an older free-text "address"
 * becomes street when street is absent; missing or null text fields become empty text.
 */
export function normParty(x) {
  const out = copyOver({}, x);
  if (out.street === undefined) out.street = text(own(x, 'address'));
  delete out.address;
  for (const key of PARTY_TEXT_KEYS) {
    const v = out[key];
    if (typeof v !== 'string') out[key] = text(v);
  }
  out.ids = normIds(own(x, 'ids'));
  return out;
}

/**
 * Details per language: up to 30 language codes other than "en", each with the known keys
 * whose value holds something, cut to 300 characters; languages left empty are dropped.
 */
export function normI18n(v) {
  const out = {};
  if (!isObj(v)) return out;
  let codes = 0;
  for (const code of Object.keys(v)) {
    if (codes >= MAX_I18N_LANGUAGES) break;
    if (!LANG_RE.test(code) || code === 'en') continue;
    codes += 1;
    const src = v[code];
    if (!isObj(src)) continue;
    const lang = {};
    for (const key of I18N_KEYS) {
      const s = own(src, key);
      if (hasText(s)) lang[key] = cut(s, 300);
    }
    if (Object.keys(lang).length) out[code] = lang;
  }
  return out;
}

/** Sets o.i18n to the checked details of src, or removes it when none are left; returns o. */
export function withI18n(o, src) {
  const i18n = normI18n(own(src, 'i18n'));
  if (Object.keys(i18n).length) o.i18n = i18n;
  else delete o.i18n;
  return o;
}

/** A colour as "#" and six upper-case hex digits (from 3 or 6 digits, "#" optional), else "". */
export function normHex(value) {
  if (typeof value !== 'string') return '';
  const m = /^#?([0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/.exec(value.trim());
  if (!m) return '';
  const d = m[1].length === 3 ? m[1].replace(/./g, (c) => c + c) : m[1];
  return '#' + d.toUpperCase();
}

/** A client with every field empty. */
export function blankClient() {
  const c = {};
  for (const key of PARTY_TEXT_KEYS) c[key] = '';
  c.ids = [];
  c.email = '';
  c.phone = '';
  c.notes = '';
  c.id = '';
  return c;
}

/** A client record from any value; unknown keys stay. */
export function normClient(x) {
  const c = Object.assign(blankClient(), normParty(x));
  for (const key of ['email', 'phone', 'notes', 'id']) {
    if (typeof c[key] !== 'string') c[key] = text(c[key]);
  }
  if (!(typeof c.language === 'string' && LANG_RE.test(c.language))) delete c.language;
  return withI18n(c, x);
}
