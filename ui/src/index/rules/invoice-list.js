// The invoice list's rules: its order, the four figures of the year, the status filter and the
// search, and the name a saved PDF gets. A workspace may hold tens of thousands of invoices, so
// the order is kept between redraws and only made again when a record changed; filtering is one
// pass over the sorted list.
import { sums } from './helpers.js';

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));

/** The status filters of the list, in the order of their chips. */
export const FILTERS = Object.freeze([
  ['all', 'All'], ['issued', 'Issued'], ['overdue', 'Overdue'], ['paid', 'Paid'], ['draft', 'Draft'],
]);

/**
 * A sort key of an invoice number in which digit runs compare by value: each run becomes a
 * character below any printable one that tells its length, then its digits without leading
 * zeros. So "10-2026" sorts after "9-2026", and "INV-007" equals "INV-7" in order.
 */
export function numberKey(number) {
  return text(number).replace(/\d+/g, (run) => {
    const digits = run.replace(/^0+(?=\d)/, '');
    return String.fromCharCode(Math.min(digits.length, 31)) + digits;
  });
}

const ORDERS = new WeakMap();
const KEYS = new WeakMap();

/** The sort key of a record, made once per record object (a changed invoice is a new object). */
function keyOf(inv) {
  if (inv === null || typeof inv !== 'object') return numberKey('');
  let key = KEYS.get(inv);
  if (key === undefined) {
    key = numberKey(inv.number);
    KEYS.set(inv, key);
  }
  return key;
}

/**
 * The invoices by date, newest first, then by number, highest first. The order of a list is
 * kept until one of its records is replaced, added or removed (put and del replace records,
 * never change one in place).
 */
export function sortedInvoices(list) {
  const kept = ORDERS.get(list);
  if (kept && kept.items.length === list.length && list.every((x, i) => x === kept.items[i])) return kept.sorted;
  const rows = list.map((inv) => ({ inv, date: text(inv?.date), key: keyOf(inv) }));
  rows.sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : a.key < b.key ? 1 : a.key > b.key ? -1 : 0));
  const sorted = rows.map((r) => r.inv);
  ORDERS.set(list, { items: list.slice(), sorted });
  return sorted;
}

/**
 * The four figures of the calendar year of `today`: invoiced (non-draft invoices dated this
 * year), outstanding (non-draft, not paid), overdue (of those, past their due date) and paid
 * this year (by paid date, else invoice date). Sums are per currency.
 */
export function yearFigures(list, today, statusOf) {
  const year = today.slice(0, 4);
  const invoiced = [];
  const open = [];
  const overdue = [];
  const paid = [];
  for (const inv of list) {
    const st = statusOf(inv);
    if (st === 'draft') continue;
    if (text(inv.date).slice(0, 4) === year) invoiced.push(inv);
    if (st === 'paid') {
      if ((text(inv.paidOn) || text(inv.date)).slice(0, 4) === year) paid.push(inv);
    } else {
      open.push(inv);
      if (st === 'overdue') overdue.push(inv);
    }
  }
  const fig = (l) => ({ count: l.length, sums: sums(l) });
  return { year, invoiced: fig(invoiced), open: fig(open), overdue: fig(overdue), paid: fig(paid) };
}

/**
 * The invoices the list shows for a status filter and a search text. The search matches, case
 * aside, number + " " + client name, with " " + issuer name when `issuerName` is given (the
 * list shows several issuers).
 */
export function filterInvoices(sorted, { filter = 'all', q = '', statusOf, issuerName = null }) {
  const needle = text(q).trim().toLowerCase();
  const out = [];
  for (const inv of sorted) {
    if (filter !== 'all' && statusOf(inv) !== filter) continue;
    if (needle) {
      let hay = `${text(inv.number)} ${text(inv.client?.name)}`;
      if (issuerName) hay += ` ${issuerName(inv.issuerId)}`;
      if (!hay.toLowerCase().includes(needle)) continue;
    }
    out.push(inv);
  }
  return out;
}

/**
 * The PDF file name of an invoice: issuer, client and number (those not empty) joined by " - ",
 * every run of characters a file name may not hold made one space, "Invoice" when nothing is
 * left, then ".pdf".
 */
export function pdfFileName(issuerName, clientName, number) {
  const joined = [issuerName, clientName, number].map(text).filter((s) => s !== '').join(' - ');
  const clean = joined.replace(/[\\/:*?"<>|]+/g, ' ').trim();
  return `${clean || 'Invoice'}.pdf`;
}
