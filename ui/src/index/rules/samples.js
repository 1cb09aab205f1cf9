// Invoices to show a design with: an issuer's newest invoice, its next invoice as the issuer page
// previews it, or a made-up one for an issuer without invoices. Also used by the studio and the
// languages page.
import { byNewest } from './helpers.js';
import { E } from '../modules.js';

const DEFAULT_FORMAT = '{n}-{yyyy}';

/** The client of a made-up invoice: a company with an address whose parts show where they print. */
export const SAMPLE_CLIENT = Object.freeze({
  name: 'Harbour & Pine Ltd', contact: '', street: '12 Market Street', city: 'City', postalCode: '1000',
  region: '', country: 'Country', taxId: '', regNo: '', duns: '', ids: [],
});

const newestOf = (S, issuerId) => {
  let best = null;
  for (const inv of S.invoices) {
    if (inv.issuerId === issuerId && (!best || byNewest(inv, best) < 0)) best = inv;
  }
  return best;
};

/** A made-up invoice of an issuer, numbered as its next invoice today. */
function madeUpInvoice(S, issuer, today) {
  return {
    issuerId: issuer?.id ?? '',
    number: E.nextNumber(S.invoices, issuer, today),
    client: { ...SAMPLE_CLIENT, ids: [] },
    date: today,
    due: E.addDays(today, E.num(issuer?.termsDays)),
    currency: issuer?.currency || 'EUR',
    taxRate: E.num(issuer?.taxRate),
    items: [
      { desc: 'Consulting and development', qty: 40, rate: 85, amount: 3400 },
      { desc: 'Hosting and maintenance', qty: 1, rate: 250, amount: 250 },
    ],
    notes: '',
    status: 'issued',
    paidOn: '',
  };
}

/** The issuer's newest invoice, unless madeUp or it has none: then a made-up one. */
export function sampleFor(S, issuer, madeUp, today) {
  if (!madeUp) {
    const inv = newestOf(S, issuer?.id);
    if (inv) return inv;
  }
  return madeUpInvoice(S, issuer, today);
}

/**
 * The next invoice of an issuer being edited, in the number format it has now: a copy of its
 * newest invoice renumbered and dated today, else a made-up one.
 */
export function nextSample(S, draft, today) {
  const fmt = String(draft?.numberFormat ?? '').trim() || DEFAULT_FORMAT;
  const issuer = { ...draft, numberFormat: fmt };
  const newest = newestOf(S, draft?.id);
  if (!newest) return madeUpInvoice(S, issuer, today);
  const copy = { ...newest };
  delete copy.id;
  delete copy.issuer;
  return {
    ...copy,
    number: E.nextNumber(S.invoices, issuer, today),
    date: today,
    due: E.addDays(today, E.num(draft?.termsDays)),
    status: 'issued',
    paidOn: '',
    notes: '',
  };
}
