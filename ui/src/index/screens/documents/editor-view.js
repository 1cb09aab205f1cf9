// The document editor: the type's box, the fields, the items, the body text with its toolbar
// and chips, the spots, and beside them the live preview. The form is drawn once per render;
// typing redraws the totals and the preview only (refreshDoc), so the caret never jumps.
import { $ } from '../../shell/dom.js';
import { attr, esc, html, raw } from '../../rules/html.js';
import { bodyToEditor, chipLabel, chipPaths, docFormat, editorToBody } from '../../rules/doc-rules.js';
import { byName } from '../../rules/person-rules.js';
import { E, T } from '../../modules.js';
import { amountText, dropRender, previewNotes, showRender } from '../../shell/previews.js';
import { issuerOf, multi, sortedIssuers } from '../../shell/scope.js';
import { may } from '../../shell/rights.js';
import { S } from '../../state.js';
import { crumbs, dirtyBits, icon } from '../../shell/view-parts.js';
import { fillOffer } from '../../shell/doc-types.js';
import { docMarks } from './doc-marks.js';
import { docIssuer, docLabelOf, docLangOf, docMeta, docTypeName, docTypeOf, typeHas } from './types.js';

/** The printed words of a draft's language and type. */
const wordsOf = (d) => E.words(docLangOf(d), d.typeId);

/** A chip's label in the draft's language. */
export const labelOfChip = (d, path) => chipLabel(path, docMeta(d)?.fields ?? [], wordsOf(d));

/** The stored body shown in the editor: cleaned, with chips for its placeholders. */
export function bodyForEditor(d) {
  return bodyToEditor(T.cleanBody(d.body), (p) => labelOfChip(d, p));
}

/** The editor's text in its stored form. */
export function bodyFromEditor(el) {
  return T.cleanBody(editorToBody(el?.innerHTML ?? ''));
}

function fromBox(d) {
  const iss = issuerOf(d.issuerId);
  if (!multi() && iss) return '';
  return html`<section class="box"><h2>From</h2>
    <label for="d-issuer">Issuer<select id="d-issuer" data-df="issuerId">
      ${!iss && html`<option value="" selected>Choose an issuer</option>`}
      ${sortedIssuers().map((i) => html`<option value="${i.id}"${attr('selected', i.id === d.issuerId)}>${i.name || 'Unnamed issuer'}</option>`)}
    </select></label></section>`;
}

function langOptions(d) {
  const lang = docLangOf(d);
  const packs = E.packs();
  const missing = lang !== 'en' && !packs.some((p) => p.code === lang);
  return html`<option value="en"${attr('selected', lang === 'en')}>English</option>
    ${packs.map((p) => html`<option value="${p.code}"${attr('selected', p.code === lang)}>${p.name}</option>`)}
    ${missing && html`<option value="${lang}" selected>${lang} (not added)</option>`}`;
}

function typeBox(d, meta) {
  const iss = issuerOf(d.issuerId);
  const format = docFormat(iss, d.typeId, docTypeOf(d)?.meta?.document);
  const lang = docLangOf(d);
  const numbered = format ? html`Numbered as <code>${format}</code>` : 'Not numbered';
  return html`<section class="box"><h2>${meta.type || docTypeName(d)}</h2>
    <div class="grid2">
      <label for="d-language">Language<select id="d-language" data-df="language">${langOptions(d)}</select></label>
      <label for="d-status">Status<select id="d-status" data-df="status">
        <option value="draft"${attr('selected', d.status !== 'final')}>Draft</option>
        <option value="final"${attr('selected', d.status === 'final')}>Final</option></select></label>
    </div>
    ${lang !== 'en' && !E.pack(lang) && html`<p class="hint">${lang} is not added on the Languages page: this document prints with English words and dates.</p>`}
    ${E.pack(lang) && !typeHas(docTypeOf(d), lang) && html`<p class="hint">${E.langName(lang)} has no text for this type yet, so its English text is used. ${fillOffer(lang, d.typeId)} <a href="#languages">Languages page</a></p>`}
    <label for="d-title">Title<input id="d-title" data-df="title" value="${d.title}"></label>
    <div class="grid2">
      ${(format || d.number) && html`<label for="d-number">Number<input id="d-number" data-df="number" value="${d.number}" autocomplete="off"></label>`}
      <label for="d-date">Date<input type="date" id="d-date" data-df="date" value="${d.date}"></label>
    </div>
    <label for="d-place">Place<input id="d-place" data-df="place" value="${d.place}"></label>
    ${iss && html`<p class="hint">${numbered} for ${iss.name}. <button type="button" class="link" data-act="doc-numfmt">Change</button></p>`}
  </section>`;
}

function partyOptions(d, f) {
  const v = d.fields[f.id];
  const ref = v && typeof v === 'object' ? v.ref : '';
  const list = f.type === 'person'
    ? S.persons.filter((p) => p.issuerId === d.issuerId).sort(byName)
    : [...S.clients].sort(byName);
  const rec = list.find((r) => r.id === ref);
  const gone = !rec && v?.snap?.name;
  const where = f.type === 'person' ? 'People' : 'Clients';
  return html`${!rec && !gone && html`<option value="" selected>—</option>`}
    ${gone && html`<option value="${ref || '__gone'}" selected>${v.snap.name} (no longer in ${where})</option>`}
    ${list.map((r) => html`<option value="${r.id}"${attr('selected', r.id === ref)}>${r.name || 'No name'}</option>`)}
    <option value="__new">${f.type === 'person' ? '+ New person…' : '+ New client…'}</option>`;
}

/** The note beside a party whose details changed since the document froze them. */
function partyNote(d, f) {
  const v = d.fields[f.id];
  if (!v || typeof v !== 'object' || !v.snap) return '';
  const rec = f.type === 'person' ? S.persons.find((p) => p.id === v.ref) : S.clients.find((c) => c.id === v.ref);
  if (!rec) return '';
  const now = f.type === 'person' ? E.personSnapshot(rec) : E.clientSnapshot(rec);
  if (E.sameSnapshot(v.snap, now)) return '';
  return html`<div class="note info">${icon('info')}<span>This document keeps the details ${v.snap.name} had when it was saved. They have changed since.</span>
    <button type="button" class="btn small" data-act="doc-refresh" data-v="${f.id}">Use current details</button></div>`;
}

function fieldInput(d, f) {
  const id = `df-${f.id}`;
  const v = d.fields[f.id];
  const shown = v == null || typeof v === 'object' ? '' : String(v);
  const bind = raw(` id="${esc(id)}" data-dfield="${esc(f.id)}"`);
  let control;
  switch (f.type) {
    case 'longtext': control = html`<textarea${bind} rows="3">${shown}</textarea>`; break;
    case 'date': control = html`<input type="date"${bind} value="${shown}">`; break;
    case 'amount': case 'number': control = html`<input${bind} inputmode="decimal" value="${shown}">`; break;
    case 'choice': control = html`<select${bind}><option value="">—</option>${f.options.map((o) => html`<option${attr('selected', o === shown)}>${o}</option>`)}</select>`; break;
    case 'person': case 'client': control = html`<select${bind}>${partyOptions(d, f)}</select>`; break;
    default: control = html`<input${bind} value="${shown}">`;
  }
  const label = f.type === 'amount' ? `${f.label} (${d.currency || 'EUR'})` : f.label;
  return html`<label for="${id}">${label}${f.required && html`<span class="hint"> needed</span>`}${f.hint && html`<span class="hint">${f.hint}</span>`}${control}</label>
    ${(f.type === 'person' || f.type === 'client') && partyNote(d, f)}`;
}

function detailsBox(d, meta) {
  if (!meta.fields?.length) return '';
  return html`<section class="box"><h2>Details</h2>${meta.fields.map((f) => fieldInput(d, f))}</section>`;
}

/** The item rows of the draft (redrawn alone when a line is added or removed). */
export function docItemRows(d) {
  const cur = d.currency || 'EUR';
  const c = E.calc(d);
  return html`${d.items.map((it, i) => html`<div class="irow">
    <textarea id="di-desc-${i}" data-dk="desc" data-i="${i}" rows="2" aria-label="Description of line ${i + 1}">${it.desc}</textarea>
    <input id="di-qty-${i}" data-dk="qty" data-i="${i}" class="r" inputmode="decimal" value="${it.qty}" aria-label="Quantity of line ${i + 1}">
    <input id="di-rate-${i}" data-dk="rate" data-i="${i}" class="r" inputmode="decimal" value="${it.rate}" aria-label="Rate of line ${i + 1}">
    <div class="amount" id="di-amt-${i}">${amountText(c.items[i].amount, cur)}</div>
    <button type="button" class="ibtn danger" data-act="doc-item-del" data-v="${i}" aria-label="Remove line ${i + 1}" title="Remove line">×</button>
  </div>`)}`;
}

function itemsBox(d) {
  if (!Array.isArray(d.items)) return '';
  const cur = d.currency || 'EUR';
  const c = E.calc(d);
  return html`<section class="box"><h2>Items</h2>
    <div class="items">
      <div class="irow head" aria-hidden="true"><span>Description</span><span class="r">Qty</span><span class="r">Rate</span><span class="r">Amount</span><span></span></div>
      <div class="items" id="doc-items">${docItemRows(d)}</div>
      <div><button type="button" class="btn small" data-act="doc-item-add">${icon('plus')}Add item</button></div>
    </div>
    <div class="totals">
      <span>Subtotal</span><span id="dt-sub">${amountText(c.subtotal, cur)}</span>
      <label class="tax-in" for="d-tax">Tax<input id="d-tax" data-df="taxRate" class="r" inputmode="decimal" value="${d.taxRate}">%</label><span id="dt-tax">${amountText(c.tax, cur)}</span>
      <span class="total">Total</span><span class="total" id="dt-total">${amountText(c.total, cur)}</span>
    </div></section>`;
}

const TOOLS = Object.freeze([
  ['h2', 'Heading', 'heading'], ['p', 'Paragraph', 'pilcrow'], ['bold', 'Bold', 'bold'], ['italic', 'Italic', 'italic'],
  ['ol', 'Numbered clauses', 'list-ordered'], ['ul', 'Bullet list', 'list'], ['center', 'Centre', 'align-center'],
  ['justify', 'Justify', 'align-justify'],
]);

function textBox(d, meta) {
  const paths = chipPaths(meta.fields);
  return html`<section class="box"><h2>Text</h2>
    <div class="doc-tools" role="toolbar" aria-label="Text format">
      ${TOOLS.map(([v, label]) => html`<button type="button" class="btn small" data-act="doc-fmt" data-v="${v}" title="${label}">${label}</button>`)}
      <select id="doc-chip" aria-label="Insert a field"><option value="">+ Field</option>${paths.map((p) => html`<option value="${p}">${labelOfChip(d, p)}</option>`)}</select>
    </div>
    <div id="doc-body" class="doc-body-ed" contenteditable="true" role="textbox" aria-multiline="true" aria-label="Text">${raw(String(bodyForEditor(d)))}</div>
    <div class="row"><button type="button" class="btn small" data-act="doc-reset-body">Reset to the type's text</button></div>
  </section>`;
}

function buttons(d) {
  const saved = Boolean(d.id);
  return html`<div class="form-foot"><p class="msg" id="doc-msg" role="alert"></p><div class="acts">
    ${S.dl && html`<button type="button" class="btn" data-act="doc-pdf-draft">${icon('download')}Download PDF</button>`}
    ${saved && html`<button type="button" class="btn" data-act="doc-dup">${icon('copy')}Duplicate</button>
      <button type="button" class="btn danger" data-act="doc-del">${icon('trash-2')}Delete</button>`}
    <button type="button" class="btn primary" data-act="doc-save">${icon('check')}${saved ? 'Save changes' : 'Save document'}</button>
  </div></div>`;
}

function previewColumn(d) {
  const iss = issuerOf(d.issuerId);
  const type = docTypeOf(d);
  const built = Boolean(type?.files?.['builder.json']);
  return html`<div class="preview">
    <div class="design-line"><span>Type: <b>${docTypeName(d)}</b>${multi() && iss && ` for ${iss.name}`}</span>
      ${iss && html`<button type="button" class="btn small" data-act="doc-customise">${icon('palette')}Customise</button>`}
      ${built && may('manageTemplates') && html`<button type="button" class="btn small" data-act="doc-build">${icon('pencil')}Edit in builder</button>`}</div>
    <div id="doc-sheet" class="sheet" aria-live="polite"></div>
    <div id="doc-warn"></div>
    <p class="hint">Live preview. The PDF is drawn from exactly these pages.</p>
  </div>`;
}

export function viewDoc() {
  const d = S.ddraft;
  const label = docLabelOf(d);
  const head = html`${crumbs([['Documents', 'documents']], d.id ? label : 'New document')}
    <div class="phead"><h1>${d.id ? label : docTypeName(d)}${!d.id && html` <span class="pill draft">new</span>`}</h1>${dirtyBits('doc-discard')}</div>`;
  const meta = docMeta(d);
  if (!meta) {
    return html`${head}<p class="note">The type of this document (${d.typeId}) is no longer installed, so it can't be shown. Its data is kept.</p>`;
  }
  return html`${head}
    ${S.memory && html`<p class="note">Changes cannot be saved right now, so this document will be lost when you close the app.</p>`}
    <div class="editor">
      <div class="form">${fromBox(d)}${typeBox(d, meta)}${detailsBox(d, meta)}${itemsBox(d)}${textBox(d, meta)}
        ${raw(String(docMarks.section(d)))}
        ${buttons(d)}
      </div>
      ${previewColumn(d)}
    </div>`;
}

const setText = (id, s) => {
  const el = $(id);
  if (el && el.textContent !== s) el.textContent = s;
};

/** The document as it is drawn: the draft without its editor-only flag. */
export function docRecord(d) {
  const rec = { ...d };
  delete rec.numberTouched;
  return rec;
}

/** Redraws the totals and the preview without touching the form. */
export function refreshDoc(first = false) {
  const d = S.ddraft;
  if (!d || S.view !== 'doc') return;
  if (Array.isArray(d.items)) {
    const cur = d.currency || 'EUR';
    const c = E.calc(d);
    c.items.forEach((it, i) => setText(`di-amt-${i}`, amountText(it.amount, cur)));
    setText('dt-sub', amountText(c.subtotal, cur));
    setText('dt-tax', amountText(c.tax, cur));
    setText('dt-total', amountText(c.total, cur));
  }
  const type = docTypeOf(d);
  if (!type) {
    dropRender('doc-sheet');
    return;
  }
  const doc = docRecord(d);
  showRender('doc-sheet', doc, docIssuer(doc), docLabelOf(d), {
    tpl: type,
    keepOnError: true,
    delay: first ? 0 : 120,
    html: (r, label) => String(docMarks.pages(r, doc, label)),
    done: (r) => {
      const warn = $('doc-warn');
      if (warn) warn.innerHTML = previewNotes(r);
    },
  });
}

/** The message line of the editor. */
export function docMsg(s) {
  setText('doc-msg', s);
}
