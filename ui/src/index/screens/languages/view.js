// The Languages page (the added packs, the ready ones, the languages the data uses but lacks)
// and the translation page of one pack with its tabs and live preview.
import { attr, html, raw } from '../../rules/html.js';
import { E } from '../../modules.js';
import {
  EXAMPLE_DAY, ltRead, missingLangs, missingNote, packUpdate, plural, readyOf, usedBy, wordCount,
} from '../../rules/language-rules.js';
import { today } from '../../rules/helpers.js';
import { SAMPLE_CLIENT, sampleFor } from '../../rules/samples.js';
import { isDocTpl, showRender } from '../../shell/previews.js';
import { sortedIssuers } from '../../shell/scope.js';
import { S } from '../../state.js';
import { crumbs, dirtyBits, icon, loadingCard, notes, pageHead } from '../../shell/view-parts.js';

const WORD_COUNT = Object.keys(E.WORDS).length;

const exampleDate = (pack) => E.fmtDateIn(EXAMPLE_DAY, pack);

/** The name a missing or added language is called by: the ready pack's name, else the code. */
const nameOf = (code) => readyOf(S.readyPacks, code)?.name || code;

function missingBlock() {
  const missing = missingLangs(S);
  if (!missing.length) return '';
  const addable = missing.filter((c) => readyOf(S.readyPacks, c));
  return html`<div class="note" id="lang-missing">${icon('info')}<span>${missingNote(missing.map(nameOf))}</span>
    ${addable.map((c) => html`<button type="button" class="btn small" data-act="lang-add" data-v="${c}">Add ${nameOf(c)}</button>`)}</div>`;
}

/** The templates a pack has text for. */
const templateCount = (pack) => Object.keys(pack.templates ?? {}).length;

function packCard(pack) {
  const n = usedBy(S, pack.code);
  const sub = [pack.english, pack.code].filter(Boolean).join(' · ') + (n ? ` · used by ${plural(n, 'invoice')} and documents` : '');
  const tpls = templateCount(pack);
  const facts = `Words ${wordCount(pack)} of ${WORD_COUNT}${tpls ? ` · ${plural(tpls, 'template')}` : ''} · dates like ${exampleDate(pack)}`;
  const update = packUpdate(pack, S.readyPacks);
  return html`<div class="card lcard" data-lang="${pack.code}"><h3>${pack.name}</h3><p class="hint">${sub}</p><p>${facts}</p>
    ${update && html`<p class="note info">The app comes with a newer ${pack.name}: ${plural(update.added, 'text')} yours lacks (such as the document types). Your own translations stay as they are.
      <button type="button" class="btn small" data-act="lang-fill" data-v="${pack.code}">Update ${pack.name}</button></p>`}
    <div class="acts"><button type="button" class="btn" data-act="lang-edit" data-v="${pack.code}">${icon('pencil')}Translate</button>
      <button type="button" class="btn" data-act="lang-export" data-v="${pack.code}">${icon('download')}Export</button>
      <button type="button" class="btn danger" data-act="lang-del" data-v="${pack.code}">${icon('trash-2')}Remove</button></div></div>`;
}

function readyCard(pack) {
  return html`<div class="card lcard" data-ready="${pack.code}"><h3>${pack.name}</h3><p class="hint">${[pack.english, pack.code].filter(Boolean).join(' · ')}</p>
    <p>Dates like ${exampleDate(pack)}</p>
    <div class="acts"><button type="button" class="btn primary" data-act="lang-add" data-v="${pack.code}">${icon('plus')}Add</button></div></div>`;
}

export function viewLanguages() {
  const buttons = html`<input type="file" id="lang-import" accept=".json,application/json" hidden>
    <button type="button" class="btn" data-act="lang-import">${icon('upload')}Import language file</button>
    <button type="button" class="btn primary" data-act="lang-new">${icon('plus')}New language</button>`;
  const head = pageHead('Languages', 'The languages invoices and documents can be printed in. The app itself stays in English.', buttons);
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  const added = new Set(S.languages.map((p) => p.code));
  const ready = S.readyPacks.filter((p) => !added.has(p.code));
  return html`${notes()}${head}${missingBlock()}
    <h2 class="lsec">Added <span class="count">${S.languages.length + 1}</span></h2>
    <div class="lcards" id="lang-added">
      <div class="card lcard" data-lang="en"><h3>English</h3><p class="hint">Built in</p><p>Every printed word, dates like ${E.fmtDate(EXAMPLE_DAY)}</p></div>
      ${S.languages.map(packCard)}</div>
    ${ready.length > 0 && html`<h2 class="lsec">Ready to add</h2>
      <p class="hint">Come with the app: the printed words, dates and the built-in document types, translated.</p>
      <div class="lcards" id="lang-ready">${ready.map(readyCard)}</div>`}
    <p class="hint">A language file (.json) holds the words, dates and document text of one language. Export one to share it; import one someone made.</p>`;
}

// ---- The translation page ----

export const LT_TABS = ['words', 'dates', 'docs', 'designs', 'sample'];

const docTypes = () => S.templates.filter(isDocTpl);

/** Invoice designs with something to translate: own words, or text settings with a default. */
export const translatableDesigns = () => S.templates.filter((t) => !isDocTpl(t) && (
  Object.keys(t.meta?.words ?? {}).length > 0
  || (t.meta?.settings ?? []).some((s) => s.type === 'text' && s.default)
));

const hasEntry = (d, id) => Object.prototype.hasOwnProperty.call(d.templates ?? {}, id);

function tabCounts(d) {
  const types = docTypes();
  const designs = translatableDesigns();
  return {
    words: `${wordCount(d)}/${WORD_COUNT}`,
    dates: '',
    docs: `${types.filter((t) => d.templates?.[t.id]?.body).length}/${types.length}`,
    designs: `${designs.filter((t) => hasEntry(d, t.id)).length}/${designs.length}`,
    sample: '',
  };
}

const TAB_LABEL = { words: 'Words', dates: 'Dates', docs: 'Document types', designs: 'Invoice designs', sample: 'Sample data' };

/** One row: the English text and the input for a path; an empty input marks the row as missing. */
function row(en, path, opts = {}) {
  const value = ltRead(S.ldraft, path);
  const id = `lt-${path.replace(/[^\w-]/g, '_')}`;
  const input = opts.long
    ? html`<textarea id="${id}" data-lt="${path}" rows="4" aria-label="${en}">${value}</textarea>`
    : html`<input id="${id}" data-lt="${path}" value="${value}" aria-label="${en}"${attr('placeholder', opts.placeholder)}>`;
  return html`<tr class="${value ? '' : 'lt-miss'}"><td>${en}${opts.note && html`<small class="hint">${opts.note}</small>`}</td><td>${input}</td></tr>`;
}

const table = (rows) => html`<table class="lt"><thead><tr><th>English</th><th>Translation</th></tr></thead><tbody>${rows}</tbody></table>`;

function wordsTab() {
  return table(Object.entries(E.WORDS).map(([key, en]) => row(en, `words.${key}`, { note: key })));
}

const MONTH_NAMES = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
const ORDERS = [['dmy', 'day month year'], ['mdy', 'month day year'], ['ymd', 'year month day']];
const SEPS = ['.', '/', '-', ' ', '. '];
const sepLabel = (s) => (s === ' ' ? 'space' : s === '. ' ? '". " (point and space)' : `"${s}"`);

function datesTab() {
  const date = S.ldraft.date ?? {};
  const select = (path, options, current, label) => html`<label>${label}<select data-lt="${path}">${options.map(([v, l]) => html`<option value="${v}"${attr('selected', v === current)}>${l}</option>`)}</select></label>`;
  return html`<div class="grid3">
      ${select('date.order', ORDERS, date.order ?? 'dmy', 'Order')}
      ${select('date.sep', SEPS.map((s) => [s, sepLabel(s)]), date.sep ?? '.', 'Between them')}
      ${select('date.style', [['numeric', 'numbers'], ['long', "with the month's name"]], date.style ?? 'numeric', 'Written as')}
    </div>
    <p>Example: <b id="lt-example">${exampleDate(E.normPack(S.ldraft) ?? S.ldraft)}</b></p>
    <p class="hint">All twelve months are needed for dates with the month's name.</p>
    ${table(MONTH_NAMES.map((m, i) => row(m, `date.months.${i}`)))}`;
}

function templateList(list, pick) {
  return html`<div class="lt-list" role="list">${list.map((t) => html`<button type="button" data-act="lt-pick" data-v="${t.id}" aria-pressed="${t.id === pick ? 'true' : 'false'}">${hasEntry(S.ldraft, t.id) ? icon('check') : raw('<span style="width:18px"></span>')}${t.meta?.name || 'Untitled'}</button>`)}</div>`;
}

function docRows(t) {
  const doc = t.meta?.document ?? {};
  const base = `templates.${t.id}`;
  const rows = [
    row(t.meta?.name || '', `${base}.name`, { note: 'Name' }),
    row(doc.title || '', `${base}.title`, { note: 'Title' }),
    row(t.meta?.description || '', `${base}.description`, { note: 'Description', long: true }),
  ];
  if (doc.numberFormat) rows.push(row(doc.numberFormat, `${base}.numberFormat`, { note: 'Number format' }));
  for (const f of doc.fields ?? []) {
    const fb = `${base}.fields.${f.id}`;
    rows.push(row(f.label, `${fb}.label`, { note: `Field ${f.id}: label` }));
    if (f.hint) rows.push(row(f.hint, `${fb}.hint`, { note: `Field ${f.id}: hint` }));
    if (f.options) rows.push(row(f.options.join(' / '), `${fb}.options`, { note: `Field ${f.id}: choices, with " / " between them` }));
    if (typeof f.default === 'string' && f.default && f.type !== 'amount' && f.type !== 'number') {
      rows.push(row(f.default, `${fb}.default`, { note: `Field ${f.id}: default`, long: f.type === 'longtext' }));
    }
  }
  for (const [key, en] of Object.entries(t.meta?.words ?? {})) rows.push(row(en, `${base}.words.${key}`, { note: key }));
  const body = ltRead(S.ldraft, `${base}.body`);
  return html`${table(rows)}
    <h3>Standard text</h3>
    <textarea id="lt-body" class="code" data-lt="${base}.body" rows="12" aria-label="Standard text">${body}</textarea>
    <div class="row"><button type="button" class="btn small" data-act="lt-copy">Start from the English text</button></div>
    <p class="hint">The English text:</p><div class="lt-en">${doc.body ?? ''}</div>`;
}

function designRows(t) {
  const base = `templates.${t.id}`;
  const rows = Object.entries(t.meta?.words ?? {}).map(([key, en]) => row(en, `${base}.words.${key}`, { note: key }));
  for (const s of t.meta?.settings ?? []) {
    if (s.type === 'text' && s.default) rows.push(row(s.default, `${base}.settings.${s.id}.default`, { note: s.label || s.id, long: s.default.length > 60 }));
  }
  return table(rows);
}

/** The template picked on a template tab: the picked one when it is in the list, else the first. */
export function pickedOf(list) {
  return list.find((t) => t.id === S.lpick) ?? list[0] ?? null;
}

function templatesTab(list, rowsOf, empty) {
  if (!list.length) return html`<p class="hint">${empty}</p>`;
  const t = pickedOf(list);
  return html`<div class="lt-form">${templateList(list, t.id)}<div>${rowsOf(t)}</div></div>`;
}

function sampleTab() {
  const p = [['name', 'Name'], ['position', 'Position'], ['idNo', 'Personal number'], ['street', 'Street'], ['postalCode', 'Postal code'], ['city', 'City']];
  const c = [['name', 'Name'], ['street', 'Street'], ['postalCode', 'Postal code'], ['city', 'City']];
  return html`<h3>The person</h3>${table(p.map(([k, l]) => row(l, `sample.person.${k}`)))}
    <h3>The client</h3>${table(c.map(([k, l]) => row(l, `sample.client.${k}`)))}
    <h3>Two items</h3>${table([0, 1].map((i) => row(`Item ${i + 1}`, `sample.items.${i}`)))}`;
}

export function viewLanguage() {
  const d = S.ldraft;
  const saved = S.languages.find((p) => p.code === d.code);
  const tab = LT_TABS.includes(S.ltab) ? S.ltab : 'words';
  const counts = tabCounts(d);
  const panes = {
    words: wordsTab,
    dates: datesTab,
    docs: () => templatesTab(docTypes(), docRows, 'There are no document types to translate.'),
    designs: () => templatesTab(translatableDesigns(), designRows, 'No invoice design has words of its own to translate.'),
    sample: sampleTab,
  };
  const preview = tab === 'docs' || tab === 'designs';
  return html`${crumbs([['Languages', 'languages']], saved?.name || d.name)}
    <div class="phead"><h1>${saved?.name || d.name}</h1><p class="hint">${[d.english, d.code].filter(Boolean).join(' · ')}</p>${dirtyBits('lt-close')}
      <button type="button" class="btn" data-act="lt-close">Close</button>
      <button type="button" class="btn primary" data-act="lt-save">${icon('check')}Save translation</button></div>
    <div class="ptabs" role="tablist" aria-label="Translation">${LT_TABS.map((k) => html`<button type="button" class="ptab" role="tab" data-act="lt-tab" data-v="${k}" aria-selected="${k === tab ? 'true' : 'false'}">${TAB_LABEL[k]}${counts[k] && html` <span class="count" id="lt-count-${k}">${counts[k]}</span>`}</button>`)}</div>
    <p class="hint">What is left empty prints in English. Previews show the translation as you type; Save translation keeps it.</p>
    <div class="${preview ? 'editor' : ''}"><div class="form" id="lt-pane">${panes[tab]()}</div>
      ${preview && html`<div class="preview"><div id="lt-sheet" class="sheet" aria-live="polite"></div></div>`}</div>`;
}

// ---- The live preview ----

const DEMO_ISSUER = { name: 'Northwind Studio', street: '4 Harbour Lane', city: 'Portsmouth', postalCode: 'PO1 3AX' };

function previewIssuer(tplId) {
  const first = sortedIssuers()[0];
  const iss = first ?? { ...E.normIssuer({ ...E.blankIssuer(), ...DEMO_ISSUER }), id: 'demo' };
  return { ...iss, template: { ...E.template(iss), id: tplId } };
}

/** The made-up invoice of the preview, with the pack's sample client and items where it has them. */
function previewInvoice(iss, d) {
  const inv = sampleFor(S, iss, true, today());
  const s = d.sample ?? {};
  // The made-up client's English country would be the one foreign line of a translated sample.
  const client = s.client && Object.keys(s.client).length ? { ...inv.client, ...s.client, country: '' } : inv.client;
  const items = inv.items.map((it, i) => ({ ...it, desc: s.items?.[i] || it.desc }));
  return { ...inv, client, items, language: d.code };
}

const SAMPLE_PERSON = { name: 'Alex Morgan', position: 'Project manager', idNo: '0101990123456', street: '12 Market Street', postalCode: '1000', city: 'City' };
const SAMPLE_ITEMS = ['Consulting and development', 'Hosting and maintenance'];

/** A made-up document of a type in the draft's language, its people and items from the pack's sample data. */
export function previewDocument(t, d, day) {
  const doc = t.meta?.document ?? {};
  const s = d.sample ?? {};
  const person = { ...SAMPLE_PERSON, ...(s.person ?? {}) };
  const client = s.client && Object.keys(s.client).length ? s.client : SAMPLE_CLIENT;
  const fields = {};
  for (const f of doc.fields ?? []) {
    if (f.type === 'person') fields[f.id] = { snap: person };
    else if (f.type === 'client') fields[f.id] = { snap: { ...client, country: '' } };
    else if (f.type === 'date') fields[f.id] = day;
    else if (f.type === 'amount') fields[f.id] = 1250;
  }
  const items = (s.items?.length ? s.items : SAMPLE_ITEMS).slice(0, 2)
    .map((desc, i) => ({ desc, qty: i ? 1 : 10, rate: i ? 250 : 100, amount: i ? 250 : 1000 }));
  const format = E.packTemplate(d.code, t.id)?.numberFormat || doc.numberFormat || '';
  const number = format.replace('{n}', '1').replace('{yyyy}', day.slice(0, 4)).replace('{yy}', day.slice(2, 4)).replace('{mm}', day.slice(5, 7));
  return {
    typeId: t.id, language: d.code, date: day, place: person.city, number, fields, currency: 'EUR', taxRate: 0,
    ...(doc.items && { items }),
  };
}

/** Draws the picked design or document type with made-up data, the draft in force. */
export function afterLanguage() {
  const d = S.ldraft;
  if (!d || S.view !== 'language') return;
  const el = document.getElementById('lt-sheet');
  if (!el) return;
  const list = S.ltab === 'docs' ? docTypes() : translatableDesigns();
  const t = pickedOf(list);
  if (!t) return;
  const iss = previewIssuer(t.id);
  const record = isDocTpl(t) ? previewDocument(t, d, today()) : previewInvoice(iss, d);
  showRender(el, record, iss, `${t.meta?.name || 'Design'} in ${d.name}`, { tpl: t, keepOnError: true });
}

