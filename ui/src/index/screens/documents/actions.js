// The documents' actions: choosing a type, starting, opening, editing, numbering, saving,
// duplicating and deleting documents, and their PDFs. The editor works on S.ddraft, a copy of
// the document with the editor-only flag numberTouched; a save writes a whole new record.
import { del, put, saveError } from '../../data/saving.js';
import { E } from '../../modules.js';
import { clone, today } from '../../rules/helpers.js';
import {
  clashText, docFormat, freeDocNumber, missingFields, missingText, newDocRecord, numberClash,
} from '../../rules/doc-rules.js';
import { parkTab } from '../../rules/tab-rules.js';
import { onChange, onInput, registerActions } from '../../shell/actions.js';
import { $, ask, toast } from '../../shell/dom.js';
import { registerEditor } from '../../shell/editors.js';
import { keepCaret } from '../../shell/events.js';
import { hasOpener, openScreen, registerOpeners } from '../../shell/navigate.js';
import { may } from '../../shell/rights.js';
import { issuerOf, setScope, sortedIssuers } from '../../shell/scope.js';
import { render } from '../../shell/screen.js';
import { dropTab, issuerDirty, issuerSaved, leaveTab, openEditor, showTab, tabOf } from '../../shell/tabs.js';
import { registerView } from '../../shell/views.js';
import { S } from '../../state.js';
import { carryType } from './carry-type.js';
import { chooseDocType } from './choose-type.js';
import { downloadDoc } from './doc-pdf.js';
import {
  bodyForEditor, bodyFromEditor, docItemRows, docMsg, docRecord, labelOfChip, refreshDoc, viewDoc,
} from './editor-view.js';
import { viewDocuments } from './list-view.js';
import { docNumberDialog } from './number-dialog.js';
import { docLabelOf, docLangOf, docMeta, docTypeName, docTypeOf, sameBody, sampleDoc, typeIn } from './types.js';

const { NO_NEED } = E;

const storedOf = (d) => (d?.id ? S.documents.find((x) => x.id === d.id) ?? null : null);
const docOf = (id) => S.documents.find((x) => x.id === id) ?? null;

/** The editor state of a saved document. */
export const docFrom = (doc) => ({ ...clone(doc), numberTouched: true });

/** Gives an unsaved draft whose number was not typed the next free number of its issuer and type. */
export function renumberDoc(d) {
  if (!d || d.id || d.numberTouched) return;
  const iss = issuerOf(d.issuerId);
  if (!iss) return;
  d.number = freeDocNumber(S, iss, d.typeId, docFormat(iss, d.typeId, docMeta(d)), d.date, d);
}

/** The issuer of a new document: the scope's, else the newest document's, else the first by name. */
function newDocIssuer() {
  if (S.scope !== 'all' && issuerOf(S.scope)) return issuerOf(S.scope);
  const newest = [...S.documents].sort((a, b) => String(b.createdAt ?? '').localeCompare(String(a.createdAt ?? '')))[0];
  return issuerOf(newest?.issuerId) ?? sortedIssuers()[0] ?? null;
}

/** A new document's draft of a type, with preset field values, in a language. */
export function newDocDraft(typeId, preset, lang) {
  const type = S.templates.find((t) => t.id === typeId);
  const own = type?.meta?.document?.language || 'en';
  const language = lang === 'en' || E.pack(lang) ? lang : own;
  const meta = typeIn(type, language);
  const issuer = newDocIssuer();
  const d = newDocRecord({ typeId, meta, lang: language, preset, issuer, today: today(), number: '' });
  renumberDoc(d);
  return d;
}

/** Starts a new document: asks for a type when none is given, then opens the draft in a tab. */
export async function startDoc(typeId, preset, lang) {
  if (!S.issuers.length) {
    toast(may('admin') ? 'First add an issuer: documents are made on its letterhead.' : 'No issuer has been shared with you yet. Ask an admin to give you access.');
    return;
  }
  let id = typeId;
  let language = lang;
  if (!id) {
    const pick = await chooseDocType();
    if (!pick) return;
    ({ id, lang: language } = pick);
  }
  parkTab(S, 'doc');
  openEditor('doc', { ddraft: newDocDraft(id, preset, language), ddirty: false });
}

/** A new document about a person: its type's first person field names them. */
async function personDocument(person) {
  if (!person) return;
  const pick = await chooseDocType();
  if (!pick) return;
  const field = typeIn(S.templates.find((t) => t.id === pick.id), pick.lang)?.fields?.find((f) => f.type === 'person');
  const preset = field ? { [field.id]: { kind: 'person', ref: person.id, snap: E.personSnapshot(person) } } : {};
  if (S.issuers.length > 1 && S.scope !== 'all' && S.scope !== person.issuerId && issuerOf(person.issuerId)) setScope(person.issuerId);
  await startDoc(pick.id, preset, pick.lang);
}

/** A saved document opens in its tab, or in a new one beside the others. */
export function openDoc(id) {
  const doc = docOf(id);
  if (!doc) return;
  const t = tabOf('doc', id);
  if (t) showTab(t);
  else openEditor('doc', { ddraft: docFrom(doc), ddirty: false });
}

/** Puts a fresh state in place of a draft, live or parked, when that draft is still open. */
function replaceDraft(old, fresh) {
  if (S.ddraft === old) {
    S.ddraft = fresh;
    S.ddirty = false;
    return;
  }
  const t = S.tabs.find((x) => x.kind === 'doc' && x.park?.ddraft === old);
  if (t) t.park = { ddraft: fresh, ddirty: false };
}

/** The body as the editor holds it now, stored in the draft. */
function takeBody(d) {
  const el = $('doc-body');
  if (el && S.ddraft === d && el.isContentEditable) d.body = bodyFromEditor(el);
}

/** The first reason the draft cannot be saved as it is, or "". */
function saveProblem(d) {
  const iss = issuerOf(d.issuerId);
  if (!iss) return 'Choose an issuer.';
  d.number = String(d.number ?? '').trim();
  if (numberClash(S.documents, d)) return clashText(d.number, docTypeName(d), iss.name);
  const missing = d.status === 'final' ? missingFields(docMeta(d)?.fields, d.fields) : [];
  return missing.length ? missingText(missing) : '';
}

/** Checks the draft and saves it as a whole new record. */
export async function saveDoc() {
  const d = S.ddraft;
  if (!d || S.busy) return;
  takeBody(d);
  const problem = saveProblem(d);
  docMsg(problem);
  if (problem) return;
  const now = new Date().toISOString();
  const stored = storedOf(d);
  const id = d.id || E.uid();
  const rec = E.normDocument({
    ...docRecord(d), id, issuer: E.issuerSnapshot(issuerOf(d.issuerId)), createdAt: stored?.createdAt || d.createdAt || now, updatedAt: now,
  });
  S.busy = true;
  try {
    await put('documents', id, rec);
    const saved = docOf(id);
    if (saved) replaceDraft(d, docFrom(saved));
    toast(`${docLabelOf(rec)} saved.`);
    render();
  } catch (e) {
    // The record stays in memory (the next save writes it); the draft saves into it from now on.
    if (docOf(id)) d.id = id;
    saveError(e);
  } finally {
    S.busy = false;
  }
}

async function deleteDoc() {
  const doc = storedOf(S.ddraft);
  if (!doc) return;
  const d = S.ddraft;
  const yes = await ask(`Delete ${docLabelOf(doc)}?`, 'The document is removed. A PDF already saved in the Documents folder stays.', 'Delete document', true);
  if (!yes || !S.documents.includes(doc)) return;
  try {
    await del('documents', doc.id);
  } catch (e) {
    saveError(e);
    return;
  }
  toast('Document deleted.');
  if (S.ddraft === d && S.view === 'doc') leaveTab('doc', 'documents');
  else {
    const t = tabOf('doc', doc.id);
    if (t) dropTab(S, t);
    render();
  }
}

/** A copy of the open saved document as a new unsaved one, in a tab of its own. */
function duplicateDoc() {
  const saved = storedOf(S.ddraft);
  if (!saved) return;
  const copy = clone(saved);
  for (const key of ['id', 'issuer', 'createdAt', 'updatedAt']) delete copy[key];
  Object.assign(copy, { id: '', status: 'draft', date: today(), number: '', numberTouched: false });
  parkTab(S, 'doc');
  renumberDoc(copy);
  openEditor('doc', { ddraft: copy, ddirty: true });
  toast('A copy, not saved yet.');
}

function discardDoc() {
  const saved = storedOf(S.ddraft);
  if (!saved) {
    leaveTab('doc', 'documents');
    return;
  }
  S.ddraft = docFrom(saved);
  S.ddirty = false;
  render();
}

/** The draft in another language: title, place, choices and an unchanged text follow it. */
export function switchDocLang(d, lang) {
  const type = docTypeOf(d);
  const before = typeIn(type, docLangOf(d));
  const after = typeIn(type, lang);
  const iss = issuerOf(d.issuerId);
  const oldCity = iss ? (iss.i18n?.[docLangOf(d)]?.city || iss.city || '') : '';
  if (!d.title || d.title === (before.title || before.type)) d.title = after.title || after.type;
  if (iss && d.place === oldCity) d.place = iss.i18n?.[lang]?.city || iss.city || '';
  for (const f of before.fields ?? []) {
    if (f.type !== 'choice') continue;
    const at = f.options.indexOf(d.fields[f.id]);
    const to = (after.fields ?? []).find((x) => x.id === f.id);
    if (at >= 0 && to?.options?.[at] !== undefined) d.fields[f.id] = to.options[at];
  }
  const bodyKept = !sameBody(d.body, before.body);
  if (!bodyKept) d.body = after.body;
  d.language = lang;
  if (bodyKept && after.body !== before.body) {
    toast(`The text was changed, so it stays as it is. Reset to the type's text takes its ${E.langName(lang)} version.`);
  }
  renumberDoc(d);
}

/** Stores a party reference in a field: {kind, ref, snap}; an unknown id removes the value. */
export function setParty(d, field, id) {
  const person = field.type === 'person';
  const rec = person ? S.persons.find((p) => p.id === id) : S.clients.find((c) => c.id === id);
  if (!rec) delete d.fields[field.id];
  else d.fields[field.id] = { kind: field.type, ref: rec.id, snap: person ? E.personSnapshot(rec) : E.clientSnapshot(rec) };
}

/** Moves the draft to another issuer: a new number, and its people of the old issuer dropped. */
export function setDocIssuer(d, id) {
  d.issuerId = id;
  for (const f of docMeta(d)?.fields ?? []) {
    const v = d.fields[f.id];
    if (f.type !== 'person' || !v || typeof v !== 'object') continue;
    const p = S.persons.find((x) => x.id === v.ref);
    if (!p || p.issuerId !== id) delete d.fields[f.id];
  }
  renumberDoc(d);
}

async function newPartyFor(d, field) {
  const id = field.type === 'person'
    ? await openScreen('person-form', null, d.issuerId)
    : await openScreen('client-form', null);
  if (id && S.ddraft === d) {
    setParty(d, field, id);
    S.ddirty = true;
  }
  render();
}

// Where the caret was last inside the text: choosing from "+ Field" moves the focus away first.
let lastRange = null;
globalThis.document?.addEventListener('selectionchange', () => {
  const sel = window.getSelection();
  const body = $('doc-body');
  if (body && sel?.rangeCount && body.contains(sel.getRangeAt(0).commonAncestorContainer)) lastRange = sel.getRangeAt(0).cloneRange();
});

/** Inserts a chip and a blank at the caret, or at the end when the caret is not in the text. */
export function insertChip(path) {
  const d = S.ddraft;
  const body = $('doc-body');
  if (!d || !body || !path || !body.isContentEditable) return;
  const chip = document.createElement('span');
  chip.className = 'fchip';
  chip.contentEditable = 'false';
  chip.dataset.ph = path;
  chip.textContent = labelOfChip(d, path);
  const sel = window.getSelection();
  let range = lastRange && body.contains(lastRange.commonAncestorContainer) ? lastRange : null;
  if (!range) {
    range = document.createRange();
    const last = body.lastElementChild && /^(P|H2|H3|LI)$/.test(body.lastElementChild.tagName) ? body.lastElementChild : body;
    range.selectNodeContents(last);
    range.collapse(false);
  }
  range.deleteContents();
  const blank = document.createTextNode(' ');
  range.insertNode(blank);
  range.insertNode(chip);
  range.setStartAfter(blank);
  range.collapse(true);
  sel?.removeAllRanges();
  sel?.addRange(range);
  bodyChanged(d, body);
}

const FORMATS = Object.freeze({
  h2: ['formatBlock', 'h2'], p: ['formatBlock', 'p'], bold: ['bold'], italic: ['italic'], ol: ['insertOrderedList'],
  ul: ['insertUnorderedList'], center: ['justifyCenter'], justify: ['justifyFull'],
});

/** Applies a toolbar command to the text. */
export function formatBody(command) {
  const body = $('doc-body');
  const f = FORMATS[command];
  if (!body || !f || !body.isContentEditable || !S.ddraft) return;
  body.focus();
  document.execCommand(f[0], false, f[1]);
  bodyChanged(S.ddraft, body);
}

function bodyChanged(d, el) {
  d.body = bodyFromEditor(el);
  S.ddirty = true;
  refreshDoc();
}

function redrawItems(focusIndex) {
  const box = $('doc-items');
  if (!box || !S.ddraft) return;
  box.innerHTML = String(docItemRows(S.ddraft));
  if (focusIndex !== undefined) $(`di-desc-${focusIndex}`)?.focus();
  refreshDoc();
}

function customise() {
  const d = S.ddraft;
  const iss = issuerOf(d?.issuerId);
  if (!iss) return;
  if (issuerDirty(iss.id)) {
    toast(`First save or discard your changes to ${iss.name} on the issuer page.`);
    return;
  }
  if (hasOpener('studio')) openScreen('studio', { issuerId: iss.id, templateId: d.typeId, mode: 'customise' });
}

function buildType() {
  const d = S.ddraft;
  if (d && hasOpener('builder-open-document-type')) {
    openScreen('builder-open-document-type', d.typeId, { document: d, issuer: issuerOf(d.issuerId) });
  }
}

/**
 * After the builder saved a copy of a document's own type: the copy takes over the original's
 * texts and settings, and the document, when its tab is still open, uses the copy from now on
 * (unsaved until the user saves it) and is shown.
 */
async function carryToCopy(oldId, newId, doc) {
  await carryType(oldId, newId);
  const t = S.tabs.find((x) => x.kind === 'doc' && (x.park ? x.park.ddraft : S.ddraft) === doc);
  if (!t || doc.typeId !== oldId) return;
  doc.typeId = newId;
  if (t.park) t.park.ddirty = true;
  else S.ddirty = true;
  showTab(t);
}

registerEditor('doc', { from: docFrom, docLabel: (d) => (d ? docLabelOf(d) : 'the document'), typeName: docTypeName });
registerView('documents', viewDocuments);
registerView('doc', viewDoc, () => refreshDoc(true));

registerOpeners({
  'new-document': startDoc,
  'person-document': personDocument,
  'document-sample': sampleDoc,
  'document-carry-type': carryToCopy,
});

// Changing the open document needs what changing the stored one needs: any write access for a
// new document or a draft, the right to change final ones once it is final.
export const editNeed = () => (S.view === 'doc' && S.ddraft ? E.documentNeed(storedOf(S.ddraft)) : 'write');

const listPdf = (id) => {
  const doc = docOf(id);
  if (doc) downloadDoc(doc);
};

registerActions('documents', {
  'doc-new': { need: 'write', run: () => startDoc() },
  'doc-open': { need: NO_NEED, run: ({ id }) => openDoc(id) },
  'doc-filter': {
    need: NO_NEED,
    run: ({ v }) => {
      S.dfilter = v || 'all';
      render();
    },
  },
  'doc-clear': {
    need: NO_NEED,
    run: () => {
      S.dfilter = 'all';
      S.dq = '';
      render();
    },
  },
  'doc-pdf': {
    need: NO_NEED,
    run: ({ id, event }) => {
      event?.stopPropagation();
      listPdf(id);
    },
  },
  'doc-pdf-draft': {
    need: NO_NEED,
    run: () => {
      const d = S.ddraft;
      if (!d) return;
      takeBody(d);
      downloadDoc(docRecord(d));
    },
  },
  'doc-discard': { need: NO_NEED, run: () => discardDoc() },
  'doc-save': { need: editNeed, run: () => saveDoc() },
  'doc-dup': { need: 'write', run: () => duplicateDoc() },
  'doc-del': { need: 'deleteInvoices', run: () => deleteDoc() },
  'doc-fmt': { need: editNeed, run: ({ v }) => formatBody(v) },
  'doc-reset-body': {
    need: editNeed,
    run: async () => {
      const d = S.ddraft;
      if (!d || !(await ask("Use the type's text again?", 'The text you wrote here is replaced.', 'Use the type\'s text'))) return;
      if (S.ddraft !== d) return;
      d.body = docMeta(d)?.body ?? '';
      S.ddirty = true;
      const el = $('doc-body');
      if (el) el.innerHTML = String(bodyForEditor(d));
      refreshDoc();
    },
  },
  'doc-item-add': {
    need: editNeed,
    run: () => {
      const d = S.ddraft;
      if (!Array.isArray(d?.items)) return;
      d.items.push({ desc: '', qty: 1, rate: 0, amount: 0 });
      S.ddirty = true;
      redrawItems(d.items.length - 1);
    },
  },
  'doc-item-del': {
    need: editNeed,
    run: ({ v }) => {
      const d = S.ddraft;
      if (!Array.isArray(d?.items)) return;
      d.items.splice(Number(v), 1);
      if (!d.items.length) d.items.push({ desc: '', qty: 1, rate: 0, amount: 0 });
      S.ddirty = true;
      redrawItems();
    },
  },
  'doc-refresh': {
    need: editNeed,
    run: ({ v }) => {
      const d = S.ddraft;
      const field = docMeta(d)?.fields?.find((f) => f.id === v);
      const ref = d?.fields?.[v]?.ref;
      if (!field || !ref) return;
      setParty(d, field, ref);
      S.ddirty = true;
      render();
    },
  },
  'doc-numfmt': { need: 'manageIssuers', run: () => S.ddraft && docNumberDialog(S.ddraft, renumberDoc, issuerSaved) },
  'doc-customise': { need: 'manageIssuers', run: () => customise() },
  'doc-build': { need: 'manageTemplates', run: () => buildType() },
});

onInput((el) => el.id === 'doc-search', (el) => {
  S.dq = el.value;
  keepCaret(el, render);
});

/** A field of the type's box: most store their text; some move what follows them. */
function boxInput(d, el) {
  const f = el.dataset.df;
  const v = el.value;
  switch (f) {
    case 'issuerId':
      setDocIssuer(d, v);
      render();
      return;
    case 'language':
      switchDocLang(d, v);
      render();
      return;
    case 'date': {
      d.date = v;
      renumberDoc(d);
      const num = $('d-number');
      if (num && num.value !== d.number) num.value = d.number;
      break;
    }
    case 'number':
      d.number = v;
      d.numberTouched = true;
      break;
    case 'title': case 'place': case 'status': case 'taxRate':
      d[f] = v;
      break;
    default:
      return;
  }
  refreshDoc();
}

function fieldValueInput(d, el) {
  const field = docMeta(d)?.fields?.find((f) => f.id === el.dataset.dfield);
  if (!field) return;
  if (field.type === 'person' || field.type === 'client') {
    if (el.value === '__new') {
      el.value = d.fields[field.id]?.ref ?? '';
      newPartyFor(d, field);
      return;
    }
    setParty(d, field, el.value);
    render();
    return;
  }
  d.fields[field.id] = el.value;
  refreshDoc();
}

function itemInput(d, el) {
  const line = d.items?.[Number(el.dataset.i)];
  if (line) line[el.dataset.dk] = el.value;
  refreshDoc();
}

onInput((el) => S.view === 'doc' && S.ddraft && (el.dataset.df || el.dataset.dfield || el.dataset.dk || el.id === 'doc-body'), (el) => {
  const d = S.ddraft;
  S.ddirty = true;
  if (el.id === 'doc-body') bodyChanged(d, el);
  else if (el.dataset.dk) itemInput(d, el);
  else if (el.dataset.dfield) fieldValueInput(d, el);
  else boxInput(d, el);
});

onChange((el) => el.id === 'doc-chip', (el) => {
  const path = el.value;
  el.value = '';
  insertChip(path);
});
