// Small value helpers shared by the normalisers: reading loose values as text, cutting text,
// and copying keys of parsed JSON without letting a key reach an object's prototype.

/** Keys never copied from outside data: assigning them can replace or reach a prototype. */
const UNSAFE_KEYS = new Set(['__proto__', 'constructor', 'prototype']);

// Data nested deeper than this is not copied; real records nest a few levels at most, and a
// recursion without a floor could overflow the stack on hostile input.
const MAX_COPY_DEPTH = 100;

export const hasOwn = (o, key) => o != null && Object.prototype.hasOwnProperty.call(o, key);

/** True for a non-null object that is not an array (a JSON object). */
export const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export const isUnsafeKey = (key) => UNSAFE_KEYS.has(key);

/** The own value of key, or undefined; never reads inherited properties such as "constructor". */
export const own = (o, key) => (hasOwn(o, key) ? o[key] : undefined);

/** A loose value as text: text stays, numbers and booleans are written out, anything else is "". */
export function text(v) {
  if (typeof v === 'string') return v;
  if (typeof v === 'number') return Number.isFinite(v) ? String(v) : '';
  if (typeof v === 'boolean') return String(v);
  return '';
}

/** True when s is text holding something other than white space. */
export const hasText = (s) => typeof s === 'string' && s.trim() !== '';

/**
 * The first max characters of s. A cut that would split a surrogate pair keeps the pair out,
 * so the result is never malformed UTF-16.
 */
export function cut(s, max) {
  if (s.length <= max) return s;
  let end = max;
  const code = s.charCodeAt(end - 1);
  if (end > 0 && code >= 0xd800 && code <= 0xdbff) end -= 1;
  return s.slice(0, end);
}

/**
 * A deep copy of a JSON value in which unsafe keys are left out at every level. As in JSON
 * text, a key holding undefined is left out and undefined in a list becomes null.
 */
export function cleanJson(v, depth = 0) {
  if (v === null || typeof v !== 'object') return v;
  if (depth >= MAX_COPY_DEPTH) return null;
  if (Array.isArray(v)) return v.map((x) => (x === undefined ? null : cleanJson(x, depth + 1)));
  const out = {};
  for (const key of Object.keys(v)) {
    if (!UNSAFE_KEYS.has(key) && v[key] !== undefined) out[key] = cleanJson(v[key], depth + 1);
  }
  return out;
}

const isPlainObject = (v) => Object.getPrototypeOf(v) === Object.prototype;

/**
 * True when cleanJson(v, depth) would give a value equal to v in every key, order and
 * prototype: no unsafe keys, no undefined, no holes in lists, plain objects only, and nothing
 * nested past the depth where copying stops. Reads v without making anything.
 */
export function isCleanJson(v, depth = 0) {
  if (v === undefined) return false;
  if (v === null || typeof v !== 'object') return true;
  if (depth >= MAX_COPY_DEPTH) return false;
  if (Array.isArray(v)) {
    for (let i = 0; i < v.length; i++) if (!isCleanJson(v[i], depth + 1)) return false;
    return true;
  }
  if (!isPlainObject(v)) return false;
  for (const key in v) {
    if (!Object.prototype.hasOwnProperty.call(v, key)) return false;
    if (UNSAFE_KEYS.has(key) || !isCleanJson(v[key], depth + 1)) return false;
  }
  return true;
}

/**
 * True when the JSON value a holds the same keys in the same order and the same values as b,
 * with plain objects and lists only. Used to keep a record that its normal form would repeat.
 * Values nested past the depth where copying stops never count as the same.
 */
export function sameJson(a, b, depth = 0) {
  if (a === null || typeof a !== 'object' || b === null || typeof b !== 'object') return Object.is(a, b);
  if (depth >= MAX_COPY_DEPTH) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!(i in a) || !sameJson(a[i], b[i], depth + 1)) return false;
    return true;
  }
  if (Array.isArray(b) || !isPlainObject(a)) return false;
  const ka = Object.keys(a);
  const kb = Object.keys(b);
  if (ka.length !== kb.length) return false;
  for (let i = 0; i < ka.length; i++) {
    if (ka[i] !== kb[i] || !sameJson(a[ka[i]], b[kb[i]], depth + 1)) return false;
  }
  return true;
}

/**
 * Copies the own keys of src over target (deep copies of the values), skipping unsafe keys and
 * keys that hold undefined (absent, as in JSON text).
 */
export function copyOver(target, src) {
  if (!isObj(src)) return target;
  for (const key of Object.keys(src)) {
    if (!UNSAFE_KEYS.has(key) && src[key] !== undefined) target[key] = cleanJson(src[key], 1);
  }
  return target;
}

/** The first n own keys of an object, in its order. */
export function firstKeys(o, n) {
  const keys = Object.keys(o);
  return keys.length > n ? keys.slice(0, n) : keys;
}
