// Small shared helpers of every screen: copies, days, invoice status, sums per currency,
// sort orders and error texts. Pure: they read S at most.
import { E } from '../modules.js';

export const clone = (o) => (o === undefined ? undefined : JSON.parse(JSON.stringify(o)));

export const pad = (n) => String(n).padStart(2, '0');

/** The local date of a Date as YYYY-MM-DD. */
export const iso = (date) => `${String(date.getFullYear()).padStart(4, '0')}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;

// Today's text, kept until the next local midnight: lists ask for it once per invoice, and a
// Date's local fields cost microseconds each in the webview.
let day = { text: '', until: 0 };

/** Today's local date: the day sent with every write. */
export function today() {
  const now = Date.now();
  if (now >= day.until || now < day.until - 86400000 * 2) {
    const d = new Date(now);
    const midnight = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime();
    day = { text: iso(d), until: midnight };
  }
  return day.text;
}

/** s (YYYY-MM-DD) plus n days, counted from local noon so a daylight-saving change never moves the day. */
export const addDays = (s, n) => E.addDays(s, n);

/** The status an invoice shows: overdue is never stored, it is an issued invoice past its due date. */
export function statusOf(inv) {
  if (inv?.status === 'paid') return 'paid';
  if (inv?.status === 'draft') return 'draft';
  return inv?.due && inv.due < today() ? 'overdue' : 'issued';
}

export const LABEL = Object.freeze({ paid: 'Paid', draft: 'Draft', overdue: 'Overdue', issued: 'Issued' });

/** Totals per currency (a missing currency counts as EUR), each addition rounded. */
export function sums(list) {
  const out = {};
  for (const inv of list) {
    const cur = inv?.currency || 'EUR';
    out[cur] = E.round2((out[cur] ?? 0) + (Number(inv?.total) || 0));
  }
  return out;
}

/** Sums as money texts joined by " + "; no currency at all shows zero in `fallback`. */
export function showSums(m, fallback = 'EUR') {
  const parts = Object.entries(m).map(([cur, n]) => E.money(n, cur));
  return parts.length ? parts.join(' + ') : E.money(0, fallback);
}

const text = (v) => (typeof v === 'string' ? v : '');

/** Newest first by date, ties by creation time. */
export const byNewest = (a, b) =>
  text(b.date).localeCompare(text(a.date)) || text(b.createdAt).localeCompare(text(a.createdAt));

export const byCreated = (a, b) => text(b.createdAt).localeCompare(text(a.createdAt));

/** The sentence of a failure: a text as it is, else its message, else "unknown error". */
export function errText(e) {
  if (typeof e === 'string') return e;
  if (e && typeof e.message === 'string' && e.message) return e.message;
  return 'unknown error';
}
