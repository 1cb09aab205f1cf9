// The invoice editor's rules, as functions of a page state: making a draft (new, repeated or
// from a saved invoice), following the issuer and the date while the user types, checking a
// draft before it is saved, and the record a save writes. The editor works on the draft only;
// nothing here changes a saved record or draws anything.
import { clone } from './helpers.js';
import { E } from '../modules.js';
import { freeNumber } from './tab-rules.js';

export const STATUSES = Object.freeze(['draft', 'issued', 'paid']);
export const STATUS_LABEL = Object.freeze({ draft: 'Draft', issued: 'Issued', paid: 'Paid' });

// Doubles keep cents exact up to about 9e13; past this bound a total could be off by a cent or
// become Infinity, which JSON would store as null.
export const MAX_AMOUNT = 1e13;

export const TOO_LARGE = 'The amounts are too large to add up exactly. Check the quantities and rates.';

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

export const issuerIn = (S, id) => (id ? S.issuers.find((i) => i.id === id) ?? null : null);
export const clientIn = (S, id) => (id ? S.clients.find((c) => c.id === id) ?? null : null);

/** A line as a new invoice starts with it. */
export const blankLine = () => ({ desc: '', qty: 1, rate: '' });

/** Whether a text is a real calendar day written YYYY-MM-DD (2026-02-30 is not). */
export function isDay(s) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text(s));
  if (!m) return false;
  const d = new Date(Date.UTC(2000, 0, 1));
  d.setUTCFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.getUTCFullYear() === Number(m[1]) && d.getUTCMonth() === Number(m[2]) - 1 && d.getUTCDate() === Number(m[3]);
}

/** The language an invoice starts in: the client's when its pack is added, else the issuer's, else English. */
export function startLang(client, issuer) {
  if (client?.language && E.pack(client.language)) return client.language;
  if (issuer?.language && E.pack(issuer.language)) return issuer.language;
  return 'en';
}

/** The language choices of a draft: English, the added packs, and its own code when its pack is gone. */
export function invLangs(draft) {
  const list = E.languages().map((l) => ({ code: l.code, name: l.name }));
  const own = draft?.language || 'en';
  if (!list.some((l) => l.code === own)) list.push({ code: own, name: `${own} (not added)` });
  return list;
}

/** The client of the most recently created invoice among list (a linear scan: lists can be long). */
function lastCreatedClient(list) {
  let best = null;
  for (const inv of list) {
    if (!inv?.clientId) continue;
    if (!best || text(inv.createdAt) > text(best.createdAt)) best = inv;
  }
  return best?.clientId ?? '';
}

/** Takes over the lines, currency, tax rate and notes of a repeated invoice. */
export function copyLines(draft, from, issuer) {
  const lines = Array.isArray(from?.items) ? from.items.filter(isObj) : [];
  draft.items = lines.length
    ? lines.map((it) => ({ desc: text(it.desc), qty: it.qty ?? '', rate: it.rate ?? '' }))
    : [blankLine()];
  draft.currency = from?.currency || issuer?.currency || 'EUR';
  if (from?.taxRate !== undefined && from?.taxRate !== null && from?.taxRate !== '') draft.taxRate = from.taxRate;
  draft.notes = text(from?.notes);
  draft.currencyTouched = true;
  draft.taxTouched = true;
  return draft;
}

/**
 * A new draft. opts: issuerId, clientId, from (an invoice to repeat). env: today (the day text)
 * and defaultIssuer (the issuer a new invoice takes when neither opts nor from name one).
 */
export function newDraft(S, opts = {}, env = {}) {
  const from = isObj(opts.from) ? opts.from : null;
  const iss = issuerIn(S, opts.issuerId) ?? issuerIn(S, from?.issuerId) ?? env.defaultIssuer ?? null;
  const numbering = iss ?? E.blankIssuer();
  const scoped = S.scope === 'all' ? S.invoices : S.invoices.filter((i) => i.issuerId === S.scope);
  let clientId = opts.clientId || from?.clientId || lastCreatedClient(scoped);
  const rec = clientIn(S, clientId);
  let client = rec ? E.clientSnapshot(rec) : null;
  if (!rec && from && from.clientId === clientId && isObj(from.client)) client = clone(from.client);
  if (!client) clientId = '';
  const date = env.today;
  const draft = {
    id: null,
    issuerId: iss?.id ?? '',
    issuerSnap: null,
    number: freeNumber(S, numbering, date, null),
    numberTouched: false,
    clientId,
    client,
    date,
    due: E.addDays(date, E.num(iss?.termsDays)),
    dueTouched: false,
    currency: iss?.currency || 'EUR',
    currencyTouched: false,
    taxRate: E.num(iss?.taxRate),
    taxTouched: false,
    items: [blankLine()],
    notes: '',
    status: 'issued',
    paidOn: '',
    createdAt: '',
    language: 'en',
    languageTouched: false,
    issuerTouched: false,
  };
  if (from) {
    draft.language = from.language || 'en';
    draft.languageTouched = true;
    copyLines(draft, from, iss);
  } else {
    draft.language = startLang(rec, iss);
  }
  return draft;
}

/** An editable copy of a saved invoice: everything it holds counts as chosen. */
export function draftFrom(inv) {
  const lines = Array.isArray(inv?.items) ? inv.items.filter(isObj) : [];
  return {
    id: inv.id,
    issuerId: text(inv.issuerId),
    issuerSnap: isObj(inv.issuer) ? clone(inv.issuer) : null,
    number: text(inv.number),
    numberTouched: true,
    clientId: text(inv.clientId),
    client: isObj(inv.client) ? clone(inv.client) : null,
    date: text(inv.date),
    due: text(inv.due),
    dueTouched: true,
    currency: inv.currency || 'EUR',
    currencyTouched: true,
    taxRate: inv.taxRate ?? 0,
    taxTouched: true,
    items: lines.length ? lines.map((it) => ({ desc: text(it.desc), qty: it.qty ?? '', rate: it.rate ?? '' })) : [blankLine()],
    notes: text(inv.notes),
    status: STATUSES.includes(inv.status) ? inv.status : 'issued',
    paidOn: text(inv.paidOn),
    createdAt: text(inv.createdAt),
    language: inv.language || 'en',
    languageTouched: true,
    issuerTouched: false,
  };
}

/** Another issuer for the draft: what was not set by hand follows it. */
export function setIssuer(S, draft, id) {
  if (id === draft.issuerId) return;
  draft.issuerId = id;
  draft.issuerSnap = null;
  const iss = issuerIn(S, id);
  if (!iss) return;
  if (!draft.id && !draft.numberTouched) draft.number = freeNumber(S, iss, draft.date, draft);
  if (!draft.dueTouched) draft.due = E.addDays(draft.date, E.num(iss.termsDays));
  if (!draft.currencyTouched) draft.currency = iss.currency || 'EUR';
  if (!draft.taxTouched) draft.taxRate = E.num(iss.taxRate);
  if (!draft.languageTouched) draft.language = startLang(clientIn(S, draft.clientId), iss);
}

/**
 * A new invoice date: an untouched due date follows it, and a new invoice with an untyped number
 * takes the free number for that date (formats with the year or month change with it).
 */
export function setDate(S, draft, date) {
  draft.date = date;
  const iss = issuerIn(S, draft.issuerId);
  if (!iss || !isDay(date)) return;
  if (!draft.dueTouched) draft.due = E.addDays(date, E.num(iss.termsDays));
  if (!draft.id && !draft.numberTouched) draft.number = freeNumber(S, iss, date, draft);
}

/** Another client (or none): its snapshot, and the language when it was not chosen. */
export function setClient(S, draft, id) {
  const rec = clientIn(S, id);
  draft.clientId = rec ? rec.id : '';
  draft.client = rec ? E.clientSnapshot(rec) : null;
  if (!draft.languageTouched) draft.language = startLang(rec, issuerIn(S, draft.issuerId));
}

/** The lines a save keeps: a description that is not blank, or an amount that is not zero. */
export const keptLines = (items) => items.filter((it) => it.desc.trim() !== '' || it.amount !== 0);

/** The draft as an invoice to draw: the lines as they are computed, without empty ones. */
export function draftInv(draft) {
  const c = E.calc(draft);
  const inv = {
    issuerId: draft.issuerId,
    number: text(draft.number),
    client: draft.client ?? { name: '' },
    date: text(draft.date),
    due: text(draft.due),
    currency: draft.currency || 'EUR',
    taxRate: c.taxRate,
    items: keptLines(c.items),
    notes: text(draft.notes),
    language: draft.language || 'en',
  };
  if (draft.issuerSnap) inv.issuer = draft.issuerSnap;
  return inv;
}

const tooLarge = (n) => !Number.isFinite(n) || Math.abs(n) >= MAX_AMOUNT;

/** Whether any amount of the draft is past what can be added up to the cent. */
export function amountsTooLarge(draft) {
  const c = E.calc(draft);
  return [c.subtotal, c.tax, c.total, ...c.items.map((it) => it.amount)].some(tooLarge);
}

/** The first reason the draft cannot be saved, or "" when it can. */
export function checkDraft(S, draft) {
  const number = text(draft.number).trim();
  const iss = issuerIn(S, draft.issuerId);
  if (!iss) return 'Choose who the invoice is from.';
  if (!text(draft.client?.name).trim()) return 'Choose a client, or add one with + New client.';
  if (!number) return 'Add an invoice number.';
  if (S.invoices.some((i) => i.id !== draft.id && i.issuerId === iss.id && i.number === number)) {
    return `Invoice number ${number} is already used by ${iss.name}. Pick another.`;
  }
  if (!isDay(draft.date) || !isDay(draft.due)) return 'Set the invoice date and the due date.';
  if (!draft.items.some((it) => text(it.desc).trim())) return 'Add at least one item with a description.';
  if (amountsTooLarge(draft)) return TOO_LARGE;
  return '';
}

/**
 * The record a save writes, keys in their stored order. The first save freezes the issuer's
 * details; later saves keep them. sentOn comes from the stored invoice only. env: now (ISO
 * timestamp) and today (day text).
 */
export function draftRecord(S, draft, env) {
  const stored = draft.id ? S.invoices.find((i) => i.id === draft.id) ?? null : null;
  const c = E.calc(draft);
  const status = STATUSES.includes(draft.status) ? draft.status : 'issued';
  const rec = {
    issuerId: draft.issuerId,
    issuer: draft.issuerSnap ? clone(draft.issuerSnap) : E.issuerSnapshot(issuerIn(S, draft.issuerId)),
    sentOn: text(stored?.sentOn),
    number: text(draft.number).trim(),
    clientId: draft.clientId || '',
    client: draft.client ? clone(draft.client) : E.clientSnapshot({}),
    date: draft.date,
    due: draft.due,
    currency: draft.currency || 'EUR',
    items: keptLines(c.items),
    taxRate: c.taxRate,
    notes: text(draft.notes),
    status,
    paidOn: status === 'paid' ? draft.paidOn || env.today : '',
    createdAt: text(stored?.createdAt) || draft.createdAt || env.now,
    updatedAt: env.now,
  };
  if (draft.language && draft.language !== 'en') rec.language = draft.language;
  const totals = E.calc(rec);
  rec.subtotal = totals.subtotal;
  rec.tax = totals.tax;
  rec.total = totals.total;
  return rec;
}

/** The invoice a client's repeat offer copies: its newest invoice that is not a draft. */
export function repeatOffer(S, draft) {
  if (draft.id || !clientIn(S, draft.clientId)) return null;
  let best = null;
  for (const inv of S.invoices) {
    if (inv.clientId !== draft.clientId || inv.status === 'draft') continue;
    if (!best || text(inv.date) > text(best.date) || (text(inv.date) === text(best.date) && text(inv.createdAt) > text(best.createdAt))) best = inv;
  }
  return best;
}
