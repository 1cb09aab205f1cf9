// Invoice and document numbers: formats with {n}, {yyyy}, {yy} and {mm}, the matching of
// existing numbers against a format, and the next free number.
//
// Matching never builds a regular expression from the format: a format with several {n}
// would make a backtracking matcher take exponential time on a long number that does not fit.

import { DEFAULT_NUMBER_FORMAT } from './normalise-issuer.js';
import { isObj, own, text } from './text.js';

const TOKENS = [
  ['{yyyy}', 4],
  ['{yy}', 2],
  ['{mm}', 2],
  ['{n}', 0], // a run of one or more digits
];

/** The parts of a number format: {lit: text} or {digits: fixed count, 0 for a run}. */
export function parseNumberFormat(fmt) {
  const parts = [];
  let lit = '';
  for (let i = 0; i < fmt.length; ) {
    const token = TOKENS.find(([t]) => fmt.startsWith(t, i));
    if (token) {
      if (lit) parts.push({ lit });
      lit = '';
      parts.push({ digits: token[1] });
      i += token[0].length;
    } else {
      lit += fmt[i];
      i += 1;
    }
  }
  if (lit) parts.push({ lit });
  return parts;
}

const isDigit = (c) => c >= 48 && c <= 57;

/**
 * Matches a whole number against format parts and gives the digits of the first {n} (empty
 * text when the format has none), or null when it does not match. The capture is the one a
 * greedy backtracking matcher would give (the longest run that lets the rest match), found
 * in time proportional to the length of the number times the number of parts.
 */
export function matchNumber(parts, s) {
  const len = s.length;
  const digitsBefore = new Uint32Array(len + 1);
  for (let i = 0; i < len; i++) digitsBefore[i + 1] = digitsBefore[i] + (isDigit(s.charCodeAt(i)) ? 1 : 0);
  const allDigits = (from, to) => digitsBefore[to] - digitsBefore[from] === to - from;
  // fits[k][p]: parts k.. match s from position p to its end.
  const fits = [];
  fits[parts.length] = new Uint8Array(len + 1);
  fits[parts.length][len] = 1;
  for (let k = parts.length - 1; k >= 0; k--) {
    const part = parts[k];
    const next = fits[k + 1];
    const row = new Uint8Array(len + 2);
    for (let p = len; p >= 0; p--) {
      if (part.lit !== undefined) {
        row[p] = s.startsWith(part.lit, p) && next[p + part.lit.length] ? 1 : 0;
      } else if (part.digits > 0) {
        const end = p + part.digits;
        row[p] = end <= len && allDigits(p, end) && next[end] ? 1 : 0;
      } else {
        // A run: one digit, then either the rest or a longer run.
        row[p] = p < len && isDigit(s.charCodeAt(p)) && (next[p + 1] || row[p + 1]) ? 1 : 0;
      }
    }
    fits[k] = row;
  }
  if (!fits[0][0]) return null;
  // Every part before the first run has a fixed length, so the run starts at a known place.
  let start = 0;
  let k = 0;
  for (; k < parts.length && !(parts[k].digits === 0); k++) {
    start += parts[k].lit !== undefined ? parts[k].lit.length : parts[k].digits;
  }
  if (k === parts.length) return '';
  let end = -1;
  for (let q = start + 1; q <= len && isDigit(s.charCodeAt(q - 1)); q++) {
    if (fits[k + 1][q]) end = q;
  }
  return s.slice(start, end);
}

const todayUtc = () => new Date().toISOString().slice(0, 10);

/**
 * The next free number for an issuer: its format filled with the highest running number of its
 * invoices plus one. With a year in the format only invoices dated in the same year count.
 * The invoice with id `skip` (the one being edited) never counts.
 */
export function nextNumber(invoices, issuer, when, skip) {
  const fmt = text(own(issuer, 'numberFormat')) || DEFAULT_NUMBER_FORMAT;
  const day = typeof when === 'string' && when ? when : todayUtc();
  const year = day.slice(0, 4);
  const month = day.slice(5, 7);
  const parts = parseNumberFormat(fmt);
  const byYear = fmt.includes('{yy}') || fmt.includes('{yyyy}');
  const issuerId = own(issuer, 'id');
  let max = 0n;
  for (const inv of Array.isArray(invoices) ? invoices : []) {
    if (!isObj(inv)) continue;
    if (skip != null && skip !== '' && inv.id === skip) continue;
    if (inv.issuerId !== issuerId) continue;
    if (byYear && text(inv.date).slice(0, 4) !== year) continue;
    const digits = matchNumber(parts, text(inv.number));
    // Numbers can hold more digits than a double keeps exactly; count them as big integers.
    if (digits) {
      const n = BigInt(digits);
      if (n > max) max = n;
    }
  }
  const next = String(max + 1n);
  return fmt.replace(/\{n\}|\{yyyy\}|\{yy\}|\{mm\}/g, (t) =>
    t === '{n}' ? next : t === '{yyyy}' ? year : t === '{yy}' ? year.slice(2, 4) : month,
  );
}

/**
 * The next number of a document type for an issuer: "" for an empty format, else the numbering
 * of invoices applied to the documents of that type only.
 */
export function nextDocNumber(documents, issuer, typeId, format, date, skipId) {
  const fmt = text(format);
  if (!fmt) return '';
  const ofType = (Array.isArray(documents) ? documents : []).filter(
    (d) => isObj(d) && d.typeId === typeId,
  );
  return nextNumber(ofType, { id: own(issuer, 'id'), numberFormat: fmt }, date, skipId);
}
