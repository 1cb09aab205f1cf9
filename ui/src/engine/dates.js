// Dates: day texts (year-month-day in local time) written out in English or in a language
// pack's way, and calendar arithmetic on day texts.

import { pack } from './language.js';
import { isObj } from './text.js';

/** The English short month names. */
export const MONTHS = Object.freeze([
  'Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec',
]);

const DAY_RE = /^(\d{4})-(\d{2})-(\d{2})/;

/** The year, month and day texts of a text that starts with a day, else null. */
function dayParts(value) {
  const m = typeof value === 'string' ? DAY_RE.exec(value) : null;
  if (!m) return null;
  const month = Number(m[2]);
  if (month < 1 || month > 12) return null;
  return { y: m[1], m: m[2], d: m[3], month, day: Number(m[3]) };
}

/** "Sep 28, 2026" for a text starting with 2026-09-28 (a timestamp works too); else "". */
export function fmtDate(value) {
  const p = dayParts(value);
  return p ? MONTHS[p.month - 1] + ' ' + p.day + ', ' + p.y : '';
}

/**
 * A day written in a language, given as a code or as a language pack itself. English, an
 * unknown code or no language give fmtDate; a pack writes numbers in its order with its
 * separator, or month names when its style is long and it has all twelve.
 */
export function fmtDateIn(value, language) {
  const p = isObj(language) ? language : typeof language === 'string' ? pack(language) : null;
  if (!p || p.code === 'en') return fmtDate(value);
  const parts = dayParts(value);
  if (!parts) return '';
  const date = isObj(p.date) ? p.date : {};
  const order = ['dmy', 'mdy', 'ymd'].includes(date.order) ? date.order : 'dmy';
  const months = date.months;
  const hasMonths =
    Array.isArray(months) && months.length === 12 && months.every((m) => typeof m === 'string' && m.trim());
  if (date.style === 'long' && hasMonths) {
    const name = months[parts.month - 1];
    if (order === 'mdy') return name + ' ' + parts.day + ', ' + parts.y;
    if (order === 'ymd') return parts.y + ' ' + name + ' ' + parts.day;
    return parts.day + ' ' + name + ' ' + parts.y;
  }
  const sep = typeof date.sep === 'string' ? date.sep : '.';
  const byLetter = { d: parts.d, m: parts.m, y: parts.y };
  return order
    .split('')
    .map((c) => byLetter[c])
    .join(sep);
}

const pad2 = (n) => String(n).padStart(2, '0');

/** The local day text of a Date. */
export const dayText = (date) =>
  String(date.getFullYear()).padStart(4, '0') + '-' + pad2(date.getMonth() + 1) + '-' + pad2(date.getDate());

/**
 * The day n calendar days after a day text (before, for negative n); "" when the text does not
 * start with a day. Counting from local noon keeps a daylight-saving change from moving the day.
 */
export function addDays(value, n) {
  const p = dayParts(value);
  if (!p) return '';
  const date = new Date(2000, 0, 1, 12, 0, 0, 0);
  // setFullYear, unlike the constructor, does not read years below 100 as 19xx.
  date.setFullYear(Number(p.y), p.month - 1, p.day);
  date.setDate(date.getDate() + (Math.trunc(Number(n)) || 0));
  return Number.isNaN(date.getTime()) ? '' : dayText(date);
}
