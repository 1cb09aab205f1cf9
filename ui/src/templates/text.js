// Small readers shared by the normalisers: they turn any JSON value into the expected type and
// never throw.

/** A text as given, a finite number or boolean as its text, anything else as empty text. */
export function asText(v) {
  if (typeof v === 'string') return v;
  if ((typeof v === 'number' && Number.isFinite(v)) || typeof v === 'boolean') return String(v);
  return '';
}

/** The text of v when it is not empty, else the fallback. */
export const textOr = (v, fallback) => asText(v) || fallback;

/** Cut to at most n UTF-16 units without splitting a surrogate pair. */
export function cut(text, n) {
  if (text.length <= n) return text;
  const end = /[\uD800-\uDBFF]/.test(text[n - 1]) ? n - 1 : n;
  return text.slice(0, end);
}

/** Numeric conversion: empty text and null give 0, what does not convert gives the fallback. */
export function numberOf(v, fallback) {
  if (typeof v === 'symbol' || typeof v === 'function' || (typeof v === 'object' && v !== null)) return fallback;
  const n = Number(v);
  return Number.isFinite(n) ? n : fallback;
}

export const isPlainObject = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);
