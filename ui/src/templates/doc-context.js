// The one data object a document type's page sees: the document, its fields written out in the
// document's language, and the issuer, words, colours and settings as an invoice template gets
// them, drawn as if the issuer's template were the document's type.
import { context, party } from './context.js';
import { bodyHtml } from './doc-body.js';
import { docMetaIn } from './doc-meta.js';
import { E } from './engine-ref.js';
import { asText, isPlainObject } from './text.js';

const hasOwn = (o, k) => isPlainObject(o) && Object.prototype.hasOwnProperty.call(o, k);

/** A person or client field: the party of invoices plus position, idNo, address and has. */
function partyField(value, lang, words) {
  const e = E();
  const snap = isPlainObject(value) && isPlainObject(value.snap) ? e.inLang(value.snap, lang) : {};
  const p = party(snap, words);
  return {
    ...p,
    position: asText(snap.position),
    idNo: asText(snap.idNo),
    address: p.addressLines.join(', '),
    has: asText(snap.name).trim() !== '',
  };
}

/** A field's value as printed: dates and amounts written out, the rest as text. */
function fieldText(field, value, lang, currency) {
  const e = E();
  if (field.type === 'date') return e.fmtDateIn(asText(value), lang);
  if (field.type === 'amount') {
    const t = asText(value).trim();
    if (t === '') return '';
    const n = Number(t);
    return Number.isFinite(n) ? e.money(n, currency) : t;
  }
  return asText(value);
}

/**
 * The context a document type's page is filled with.
 * @param {object} document the document (or a draft)
 * @param {object} issuer the issuer to draw with (the frozen one over the current one)
 * @param {object} templateMeta the type's TemplateMeta
 * @param {(ref: string) => string} [media] "media:" reference -> URL the frame can load, or ''
 * @returns {object} DocumentContext
 */
export function docContext(document, issuer, templateMeta, media) {
  const e = E();
  const doc = isPlainObject(document) ? document : {};
  const meta = isPlainObject(templateMeta) ? templateMeta : {};
  const own = isPlainObject(meta.document) ? meta.document : {};
  const typeId = asText(doc.typeId);
  const lang = e.normLang(doc.language) || e.normLang(own.language) || 'en';
  const type = docMetaIn(own, typeId, lang);
  const iss = isPlainObject(issuer) ? issuer : {};
  const asType = { ...iss, template: { ...(isPlainObject(iss.template) ? iss.template : {}), id: typeId } };
  const currency = asText(doc.currency) || 'EUR';
  const base = context({ language: lang, currency, items: doc.items, taxRate: doc.taxRate }, asType, meta, media);
  const fieldCurrency = asText(doc.currency) || asText(iss.currency) || 'EUR';
  const values = isPlainObject(doc.fields) ? doc.fields : {};
  const fields = {};
  const labels = {};
  for (const f of type.fields) {
    const value = hasOwn(values, f.id) ? values[f.id] : f.default;
    fields[f.id] =
      f.type === 'person' || f.type === 'client'
        ? partyField(value, lang, base.words)
        : fieldText(f, value, lang, fieldCurrency);
    labels[f.id] = f.label;
  }
  const date = asText(doc.date);
  const ctx = {
    document: {
      title: asText(doc.title) || type.title || '',
      number: asText(doc.number),
      date,
      place: asText(doc.place),
      dateText: e.fmtDateIn(date, lang),
      status: doc.status === 'final' ? 'final' : 'draft',
      language: lang,
    },
    fields,
    labels,
    issuer: { ...base.issuer, address: base.issuer.addressLines.join(', ') },
    words: base.words,
    upper: base.upper,
    lower: base.lower,
    colors: base.colors,
    settings: base.settings,
  };
  if (type.items) {
    ctx.document.currency = currency;
    ctx.items = base.items;
    ctx.totals = base.totals;
  }
  ctx.document.body = bodyHtml(asText(doc.body) || type.body, ctx);
  return ctx;
}
