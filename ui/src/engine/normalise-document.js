// Documents (confirmations, letters, quotes, ...) and their signature and stamp spots.

import { normLang } from './language.js';
import { mediaId } from './media-refs.js';
import { num, round2 } from './money.js';
import { edited, saveNeed } from './save-rules.js';
import { clientSnapshot, issuerSnapshot, personSnapshot } from './snapshots.js';
import { cut, firstKeys, isObj, isUnsafeKey, own, text } from './text.js';
import { uid } from './uid.js';

/** The states of a document. */
export const DOC_STATUS = Object.freeze(['draft', 'final']);

/** The kinds of spot a document can carry. */
export const MARK_KINDS = Object.freeze(['signature', 'stamp']);

/** Default spot sizes in points. */
export const MARK_SIZE = Object.freeze({
  signature: Object.freeze({ w: 150, h: 50 }),
  stamp: Object.freeze({ w: 96, h: 96 }),
});

/** Built-in document types were once one per language: "builtin:doc-letter-mk". */
export const OLD_DOC_TYPE_RE = /^(builtin:doc-[a-z]+)-([a-z]{2,3})$/;

const MAX_MARKS = 20;
const MAX_FIELDS = 200;
const MAX_FIELD_TEXT = 20000;
const FIELD_ID_RE = /^[A-Za-z][\w-]{0,40}$/;
const PNG_DATA_URL_RE = /^data:image\/png;base64,[A-Za-z0-9+/=]*$/;
const MAX_PNG_DATA_URL = 800000;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const asNumber = (v) => (typeof v === 'number' || typeof v === 'string' ? Number(v) : NaN);
const finiteOr = (v, fallback) => (Number.isFinite(v) ? v : fallback);

function markSize(v, fallback, lo, hi) {
  const n = round2(finiteOr(asNumber(v), 0));
  return clamp(n === 0 ? fallback : n, lo, hi);
}

function markSrc(v) {
  if (typeof v !== 'string') return '';
  if (mediaId(v)) return v;
  return v.length < MAX_PNG_DATA_URL && PNG_DATA_URL_RE.test(v) ? v : '';
}

/** The signature and stamp spots of a document: at most 20, of the known kinds, sizes kept sane. */
export function normMarks(list) {
  if (!Array.isArray(list)) return [];
  const out = [];
  for (const m of list) {
    if (out.length >= MAX_MARKS) break;
    if (!isObj(m) || !MARK_KINDS.includes(m.kind)) continue;
    const page = Math.floor(asNumber(m.page));
    out.push({
      id: cut(text(m.id), 40) || uid(),
      kind: m.kind,
      page: Number.isNaN(page) ? 0 : clamp(page, 0, 200),
      x: round2(finiteOr(asNumber(m.x), 0)),
      y: round2(finiteOr(asNumber(m.y), 0)),
      w: markSize(m.w, 150, 12, 600),
      h: markSize(m.h, 50, 8, 800),
      src: markSrc(m.src),
    });
  }
  return out;
}

function partyRef(v) {
  const kind = v.kind;
  const snap = own(v, 'snap');
  return {
    kind,
    ref: text(own(v, 'ref')),
    snap: isObj(snap) ? (kind === 'person' ? personSnapshot(snap) : clientSnapshot(snap)) : null,
  };
}

/** A field value: a finite number, text (null reads as ""), a party reference; else dropped. */
function fieldValue(v) {
  if (v == null) return '';
  if (typeof v === 'string') return cut(v, MAX_FIELD_TEXT);
  if (typeof v === 'number') return Number.isFinite(v) ? v : undefined;
  if (typeof v === 'boolean') return String(v);
  if (isObj(v) && (v.kind === 'person' || v.kind === 'client')) return partyRef(v);
  return undefined;
}

function normFieldValues(fields) {
  const out = {};
  if (!isObj(fields)) return out;
  for (const id of firstKeys(fields, MAX_FIELDS)) {
    if (!FIELD_ID_RE.test(id) || isUnsafeKey(id)) continue;
    const v = fieldValue(fields[id]);
    if (v !== undefined) out[id] = v;
  }
  return out;
}

function normItems(items) {
  return items.map((it) => {
    const line = isObj(it) ? it : {};
    const qty = num(line.qty);
    const rate = num(line.rate);
    return { desc: text(line.desc), qty, rate, amount: round2(qty * rate) };
  });
}

/** A document from any value, with its fields, items, spots and frozen issuer checked. */
export function normDocument(x) {
  const src = isObj(x) ? x : {};
  let typeId = text(src.typeId);
  let language = normLang(src.language);
  const old = OLD_DOC_TYPE_RE.exec(typeId);
  if (old) {
    typeId = old[1];
    if (!language && old[2] !== 'en') language = old[2];
  }
  const d = {
    id: text(src.id) || uid(),
    issuerId: text(src.issuerId),
    typeId,
  };
  if (language) d.language = language;
  for (const key of ['title', 'number', 'date', 'place']) d[key] = text(src[key]);
  d.status = DOC_STATUS.includes(src.status) ? src.status : 'draft';
  d.fields = normFieldValues(src.fields);
  d.body = text(src.body);
  if (Array.isArray(src.items)) d.items = normItems(src.items);
  d.currency = text(src.currency);
  d.taxRate = num(src.taxRate);
  const marks = normMarks(src.marks);
  if (marks.length) d.marks = marks;
  if (isObj(src.issuer)) d.issuer = issuerSnapshot(src.issuer);
  d.createdAt = text(src.createdAt);
  d.updatedAt = text(src.updatedAt);
  return d;
}

/** What changing a document needs in a protected folder: "write", or "editIssued" once final. */
export const documentNeed = (saved) => saveNeed('document', saved, edited(saved)) || 'write';
