// The documents' pure rules: labels and parties, the list's filter, search and order, the checks
// of a save (a number used twice, required fields left empty), new drafts, the next free number
// over saved documents and open new ones, and the file names of their PDFs. No DOM: the type of
// a document arrives as its description in the document's language (`meta`, or null when the
// type is gone).
import { E } from '../modules.js';
import { clone } from './helpers.js';
import { tabState } from './tab-rules.js';

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

/** The list's filter chips: value and label. */
export const DOC_FILTERS = Object.freeze([['all', 'All'], ['draft', 'Drafts'], ['final', 'Final']]);

/** Whether a document passes a filter chip. */
export const inFilter = (doc, filter) =>
  filter === 'final' ? doc.status === 'final' : filter === 'draft' ? doc.status !== 'final' : true;

/** The party references among a document's field values (person and client fields). */
export const partyRefs = (doc) =>
  Object.values(isObj(doc?.fields) ? doc.fields : {}).filter((v) => isObj(v) && (v.kind === 'person' || v.kind === 'client'));

/** The names of the persons and clients a document is about. */
export const docParties = (doc) => partyRefs(doc).map((v) => text(v.snap?.name)).filter(Boolean);

/** A type's name: its name in the document's language, else the template's name, else "Document". */
export const typeNameOf = (meta, templateName) => text(meta?.type) || text(templateName) || 'Document';

/** "Confirmation No. P-1/2026": the title (else the type's, else the type name) and the number. */
export function docLabel(doc, meta, typeName) {
  const title = text(doc?.title) || text(meta?.title) || typeName;
  const number = text(doc?.number);
  return number ? `${title} No. ${number}` : title;
}

/** Whether every word of the query occurs in one of the texts. */
export function matchesWords(q, texts) {
  const words = text(q).toLowerCase().split(/\s+/).filter(Boolean);
  if (!words.length) return true;
  const hay = texts.map(text).join(' ').toLowerCase();
  return words.every((w) => hay.includes(w));
}

/** The list's order: by date, newest first, then by when it was made, newest first. */
export const byDocDate = (a, b) =>
  text(b.date).localeCompare(text(a.date)) || text(b.createdAt).localeCompare(text(a.createdAt));

/** The number format of a type for an issuer: the issuer's own entry when it has one (even empty), else the type's. */
export function docFormat(issuer, typeId, meta) {
  const own = issuer?.docNumbers;
  if (isObj(own) && Object.hasOwn(own, typeId) && typeof own[typeId] === 'string') return own[typeId];
  return text(meta?.numberFormat);
}

/** The numbered new documents of the other open tabs, which a new number must not repeat. */
export function openDocNumbers(S, self) {
  const out = [];
  for (const t of S.tabs) {
    if (t.kind !== 'doc') continue;
    const d = tabState(S, t).ddraft;
    if (!d || d === self || d.id || !d.number) continue;
    out.push({ id: '', issuerId: d.issuerId, typeId: d.typeId, number: d.number, date: d.date });
  }
  return out;
}

/** The next number of a type for an issuer that no saved document and no other open new one has. */
export const freeDocNumber = (S, issuer, typeId, format, date, self) =>
  E.nextDocNumber([...S.documents, ...openDocNumbers(S, self)], issuer, typeId, format, date, self?.id || undefined);

/**
 * The saved document of the same issuer and type that already carries the draft's number, or
 * null. An empty number is no number, so it never clashes.
 */
export function numberClash(documents, draft) {
  const number = text(draft.number).trim();
  if (!number) return null;
  return documents.find((d) => d.id !== draft.id && d.issuerId === draft.issuerId && d.typeId === draft.typeId
    && text(d.number).trim() === number) ?? null;
}

export const clashText = (number, typeName, issuerName) =>
  `Number ${number} is already used by another ${typeName.toLowerCase()} of ${issuerName}.`;

/** The labels of required fields without a value: a reference for person and client fields, else a non-blank text. */
export function missingFields(fields, values) {
  const vals = isObj(values) ? values : {};
  return (Array.isArray(fields) ? fields : []).filter((f) => {
    if (!f.required) return false;
    const v = vals[f.id];
    if (f.type === 'person' || f.type === 'client') return !(isObj(v) && text(v.ref));
    return text(v).trim() === '';
  }).map((f) => f.label);
}

export const missingText = (labels) =>
  `Fill in ${labels.join(', ')} before making it final, or keep it as a draft.`;

/** The issuer's city in a language: its own text there, else the usual one. */
export const cityIn = (issuer, lang) => text(issuer?.i18n?.[lang]?.city) || text(issuer?.city);

/**
 * A new document's draft (empty id) of a type in a language. meta: the type in that language;
 * preset: field values over the defaults; issuer: whose letterhead; number: its free number.
 */
export function newDocRecord({ typeId, meta, lang, preset, issuer, today, number }) {
  const fields = {};
  for (const f of meta.fields ?? []) if (f.default !== undefined) fields[f.id] = f.default;
  Object.assign(fields, isObj(preset) ? preset : {});
  const d = {
    id: '', issuerId: text(issuer?.id), typeId, language: lang,
    title: text(meta.title) || text(meta.type), number: text(number), date: today,
    place: cityIn(issuer, lang), status: 'draft', fields, body: text(meta.body),
    currency: text(issuer?.currency) || 'EUR', taxRate: E.num(issuer?.taxRate),
    createdAt: '', updatedAt: '', numberTouched: false,
  };
  if (meta.items) d.items = [{ desc: '', qty: 1, rate: 0, amount: 0 }];
  return d;
}

const UNSAFE_IN_NAMES = /[\\/:*?"<>|]+/g;

/** A PDF's file name from its parts: the non-empty ones joined by " - ", unsafe characters blanked. */
export function pdfNameOf(parts) {
  const joined = parts.map((p) => text(p).trim()).filter(Boolean).join(' - ');
  const clean = joined.replace(UNSAFE_IN_NAMES, ' ').trim();
  return `${clean || 'Document'}.pdf`;
}

/**
 * The file name of a document's PDF in the Documents folder. Names are made from the title, the
 * first party and the number, so documents without numbers (letters) can share one: then the
 * one made first keeps the plain name, the later ones add their date, and " (2)", " (3)" when
 * that is taken too. So a PDF never replaces another document's, and saving a document again
 * replaces only its own. base(doc) gives a document's parts; the draft counts as made last when
 * it is not saved yet.
 */
export function docPdfName(documents, doc, base) {
  const plain = (d) => pdfNameOf(base(d)).toLowerCase();
  const rank = (d) => `${text(d.createdAt)}\u0000${text(d.id)}`;
  const byRank = (a, b) => (rank(a) < rank(b) ? -1 : rank(a) > rank(b) ? 1 : 0);
  const same = documents.filter((d) => (!doc.id || d.id !== doc.id) && plain(d) === plain(doc));
  const ranked = doc.id ? [...same, doc].sort(byRank) : [...same.sort(byRank), doc];
  const taken = new Set();
  for (const d of ranked) {
    const dated = [...base(d), text(d.date)];
    let name = pdfNameOf(base(d));
    if (taken.has(name.toLowerCase())) name = pdfNameOf(dated);
    for (let n = 2; taken.has(name.toLowerCase()); n++) name = pdfNameOf(dated).replace(/\.pdf$/, ` (${n}).pdf`);
    taken.add(name.toLowerCase());
    if (d === doc) return name;
  }
  return pdfNameOf(base(doc));
}

const FIXED_CHIPS = Object.freeze({
  'document.place': 'Place', 'document.dateText': 'Date', 'document.number': 'Number',
  'document.title': 'Title', 'issuer.name': 'Our name', 'issuer.address': 'Our address',
});
const PART_WORD = Object.freeze({ name: 'name', position: 'position', idNo: 'personalNo', address: 'address' });
const PARTS_OF = Object.freeze({ person: ['name', 'position', 'idNo', 'address'], client: ['name', 'address'] });

const smallFirst = (w) => (/^\p{Lu}{2}/u.test(w) ? w : w.charAt(0).toLowerCase() + w.slice(1));

/**
 * The label of a placeholder chip in the body editor: the fixed names, a field's label, a
 * person's or client's detail as label · printed word, else the path itself. words: the printed
 * words in the document's language.
 */
export function chipLabel(path, fields, words) {
  if (FIXED_CHIPS[path]) return FIXED_CHIPS[path];
  const m = /^fields\.([A-Za-z][\w-]*)(?:\.(\w+))?$/.exec(path);
  const field = m && (fields ?? []).find((f) => f.id === m[1]);
  if (!field) return path;
  if (!m[2]) return field.label;
  const key = PART_WORD[m[2]];
  const word = key ? text(words?.[key]) || key : m[2];
  return `${field.label} · ${smallFirst(word)}`;
}

/** The paths "+ Field" offers, in its order: the type's fields (parties by their details), then the fixed ones. */
export function chipPaths(fields) {
  const out = [];
  for (const f of fields ?? []) {
    const parts = PARTS_OF[f.type];
    if (parts) for (const p of parts) out.push(`fields.${f.id}.${p}`);
    else out.push(`fields.${f.id}`);
  }
  return [...out, 'document.place', 'document.dateText', 'document.number', 'issuer.name', 'issuer.address'];
}

const escHtml = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** The body as the editor shows it: every {{path}} a chip that cannot be edited. */
export function bodyToEditor(body, label) {
  return text(body).replace(/\{\{\s*([A-Za-z_][\w]*(?:\.[A-Za-z_][\w-]*)*)\s*\}\}/g, (all, path) =>
    `<span class="fchip" contenteditable="false" data-ph="${escHtml(path)}">${escHtml(label(path))}</span>`);
}

/** The editor's markup with its chips turned back into {{path}} (cleaned afterwards). */
export function editorToBody(markup) {
  return text(markup).replace(/<span\b[^>]*\bdata-ph="([^"]*)"[^>]*>[\s\S]*?<\/span>/g, (all, path) =>
    `{{${path.replace(/&amp;/g, '&').replace(/&quot;/g, '"')}}}`);
}

/** The made-up person, client and items of previews, in English; a pack's sample replaces them key by key. */
export const SAMPLE_DOC = Object.freeze({
  person: Object.freeze({ name: 'Jane Miller', position: 'Project manager', idNo: '850412-1234', street: '7 Elm Street', postalCode: '1000', city: 'Springfield' }),
  client: Object.freeze({ name: 'Harbour & Pine Ltd', street: '12 Market Street', postalCode: '1000', city: 'Springfield' }),
  items: Object.freeze(['Consulting and development', 'Hosting and maintenance']),
});

/** The sample data in a language: the pack's over the English. */
export function sampleIn(packSample) {
  const s = isObj(packSample) ? packSample : {};
  const items = Array.isArray(s.items) && s.items.length ? s.items : SAMPLE_DOC.items;
  return {
    person: { ...SAMPLE_DOC.person, ...(isObj(s.person) ? s.person : {}) },
    client: { ...SAMPLE_DOC.client, ...(isObj(s.client) ? s.client : {}) },
    items,
  };
}

/**
 * The made-up document of type previews: every field filled (people with the sample person,
 * clients with the first client or the sample one, dates with today, amounts and numbers with
 * their default or 1500 and 3, choices with their default or first option, the rest with their
 * default or label), numbered as the type's first number.
 */
export function sampleDocRecord({ typeId, meta, lang, issuer, firstClient, today, sample }) {
  const fields = {};
  for (const f of meta.fields ?? []) {
    const has = f.default !== undefined && f.default !== '';
    if (f.type === 'person') fields[f.id] = { kind: 'person', ref: 'sample', snap: E.personSnapshot(sample.person) };
    else if (f.type === 'client') fields[f.id] = { kind: 'client', ref: firstClient?.id ?? 'sample', snap: E.clientSnapshot(firstClient ?? sample.client) };
    else if (f.type === 'date') fields[f.id] = today;
    else if (f.type === 'amount') fields[f.id] = has ? f.default : 1500;
    else if (f.type === 'number') fields[f.id] = has ? f.default : 3;
    else if (f.type === 'choice') fields[f.id] = has ? f.default : f.options[0];
    else fields[f.id] = has ? f.default : f.label;
  }
  const d = {
    id: 'sample', issuerId: text(issuer?.id), typeId, language: lang, title: text(meta.title) || text(meta.type),
    number: E.nextDocNumber([], issuer, typeId, text(meta.numberFormat), today), date: today,
    place: cityIn(issuer, lang) || sample.person.city, status: 'final', fields, body: text(meta.body),
    currency: text(issuer?.currency) || 'EUR', taxRate: E.num(issuer?.taxRate), createdAt: '', updatedAt: '',
  };
  if (meta.items) {
    d.items = [
      { desc: sample.items[0], qty: 40, rate: 85, amount: 3400 },
      { desc: sample.items[1] ?? sample.items[0], qty: 1, rate: 250, amount: 250 },
    ];
  }
  return d;
}

/**
 * The packs after a document type was copied to newId: each pack with a text for oldId and none
 * for newId gets a copy of it under newId. Null when no pack changed. packText(code, id) finds a
 * pack's text for a type.
 */
export function carryPacks(packs, oldId, newId, packText) {
  let changed = false;
  const out = packs.map((p) => {
    const from = packText(p.code, oldId);
    if (!from || packText(p.code, newId)) return p;
    changed = true;
    return { ...p, templates: { ...(p.templates ?? {}), [newId]: clone(from) } };
  });
  return changed ? out : null;
}

/** The issuer with its Customise values and number format of oldId copied to newId, or null when it has neither. */
export function carryIssuer(issuer, oldId, newId) {
  const custom = issuer?.template?.custom;
  const hasCustom = isObj(custom) && isObj(custom[oldId]) && !Object.hasOwn(custom, newId);
  const nums = issuer?.docNumbers;
  const hasNumber = isObj(nums) && typeof nums[oldId] === 'string' && !Object.hasOwn(nums, newId);
  if (!hasCustom && !hasNumber) return null;
  const next = clone(issuer);
  if (hasCustom) next.template.custom[newId] = clone(custom[oldId]);
  if (hasNumber) next.docNumbers[newId] = nums[oldId];
  return next;
}
