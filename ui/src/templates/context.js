// The one data object an invoice template sees. Amounts, dates and words come from the engine, so
// a template prints money and dates exactly as the rest of the program does.
import { colors } from './colors.js';
import { E } from './engine-ref.js';
import { settingsFor } from './settings.js';
import { asText, isPlainObject } from './text.js';

const MARK_SIZE = 52;

/** A data URL of an SVG text, as an img src or CSS url() can load it. */
export const svgDataUrl = (svg) => 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg);

/** The lines of a text split at line feeds, lines of only white space left out. */
const linesOf = (text) => asText(text).split('\n').filter((l) => l.trim() !== '');

const mapWords = (words, f) => Object.fromEntries(Object.entries(words).map(([k, v]) => [k, f(asText(v))]));

/** A party as templates see it: its record plus printed lines and name parts. */
export function party(record, words) {
  const e = E();
  const p = e.normParty(isPlainObject(record) ? record : {});
  const name = asText(p.name).trim();
  const parts = name ? name.split(/\s+/) : [];
  const lastName = parts.length ? parts[parts.length - 1] : '';
  return {
    ...p,
    addressLines: e.addressLines(p),
    idLines: e.idLines(p, words),
    ids: (Array.isArray(p.ids) ? p.ids : []).filter((id) => asText(id?.value).trim() !== ''),
    firstName: parts.length > 1 ? parts.slice(0, -1).join(' ') : name,
    lastName,
  };
}

function issuerPart(issuer, words, set, markOn, media) {
  const e = E();
  let logo = asText(issuer.logo);
  if (e.mediaId(logo)) logo = (typeof media === 'function' && asText(media(logo))) || '';
  const ownLogo = logo !== '';
  const mark = svgDataUrl(e.markSvg(MARK_SIZE, set.accent));
  const bank = { name: '', address: '', iban: '', swift: '', ...(isPlainObject(issuer.bank) ? issuer.bank : {}) };
  const phone = asText(issuer.phone);
  const email = asText(issuer.email);
  const website = asText(issuer.website);
  return {
    ...party(issuer, words),
    phone,
    email,
    website,
    contacts: [phone, email, website].filter((c) => c !== ''),
    wordmark: asText(issuer.wordmark),
    tagline: asText(issuer.tagline),
    thanks: asText(issuer.thanks),
    bank,
    hasBank: ['name', 'address', 'iban', 'swift'].some((k) => asText(bank[k]) !== ''),
    logo: ownLogo ? logo : markOn ? mark : '',
    hasLogo: ownLogo || markOn,
    ownLogo,
    showMark: !ownLogo && markOn,
    mark,
    markOnAccent: svgDataUrl(e.markSvg(MARK_SIZE, set.onAccent, set.onAccent)),
    accent: set.accent,
  };
}

function itemsPart(items, currency) {
  const e = E();
  return items.map((it) => ({
    desc: asText(it.desc),
    descLines: linesOf(it.desc),
    qty: it.qty,
    qtyText: e.qtyText(it.qty),
    rate: it.rate,
    rateText: e.money(it.rate, currency, true),
    amount: it.amount,
    amountText: e.money(it.amount, currency),
  }));
}

function totalsPart(t, currency) {
  const e = E();
  return {
    subtotal: t.subtotal,
    subtotalText: e.money(t.subtotal, currency),
    taxRate: t.taxRate,
    taxRateText: e.pctText(t.taxRate),
    tax: t.tax,
    taxText: e.money(t.tax, currency),
    hasTax: t.taxRate !== 0,
    total: t.total,
    totalText: e.money(t.total, currency),
  };
}

/**
 * The template context of an invoice.
 * @param {object} invoice the invoice or draft
 * @param {object} issuer the issuer to draw with (the frozen one over the current one)
 * @param {object|null} [meta] the template's TemplateMeta
 * @param {(ref: string) => string} [media] "media:" reference -> URL the frame can load, or ''
 * @returns {object} TemplateContext
 */
export function context(invoice, issuer, meta, media) {
  const e = E();
  const inv = isPlainObject(invoice) ? invoice : {};
  const lang = e.normLang(inv.language) || 'en';
  const tp = e.template(isPlainObject(issuer) ? issuer : {});
  const words = e.words(lang, tp.id, meta?.words);
  const iss = e.inLang(isPlainObject(issuer) ? issuer : {}, lang);
  const totals = e.calc(inv);
  const currency = asText(inv.currency) || 'EUR';
  const set = colors(tp.accent);
  const notes = asText(inv.notes);

  return {
    invoice: {
      number: asText(inv.number),
      date: asText(inv.date),
      dateText: e.fmtDateIn(asText(inv.date), lang),
      due: asText(inv.due),
      dueText: e.fmtDateIn(asText(inv.due), lang),
      language: lang,
      currency,
      status: asText(inv.status),
      notes,
      notesLines: linesOf(notes),
    },
    issuer: issuerPart(iss, words, set, tp.mark, media),
    client: party(e.inLang(isPlainObject(inv.client) ? inv.client : {}, lang), words),
    items: itemsPart(totals.items, currency),
    totals: totalsPart(totals, currency),
    words,
    upper: mapWords(words, (w) => w.toUpperCase()),
    lower: mapWords(words, (w) => w.toLowerCase()),
    colors: set,
    settings: settingsFor(meta, iss, media, lang),
  };
}
