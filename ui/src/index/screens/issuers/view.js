// The issuers page ("Your companies": a card per issuer with a thumbnail of its design) and the
// issuer page, edited in a tab with four page tabs and a live preview of its next invoice.
import { hasAction } from '../../shell/actions.js';
import { invoke } from '../../data/bridge.js';
import { fillMedia } from '../../data/media.js';
import { hasOpener } from '../../shell/navigate.js';
import { $ } from '../../shell/dom.js';
import { attr, esc, html, raw } from '../../rules/html.js';
import { today } from '../../rules/helpers.js';
import { E } from '../../modules.js';
import { MEDIA, invoiceTpls, showRender, tplName } from '../../shell/previews.js';
import { issuerOf, multi, sortedIssuers } from '../../shell/scope.js';
import { nextSample, sampleFor } from '../../rules/samples.js';
import { liveTab } from '../../rules/tab-rules.js';
import { ACCENTS, CURRENCIES, S } from '../../state.js';
import { crumbs, dirtyBits, icon, loadingCard, noIssuerCard, notes, pageHead } from '../../shell/view-parts.js';
import { addressFields, binder, fieldFor, idFields, idRows, langSection } from '../../shell/party-forms.js';

/** The issuer page's tabs. */
export const ISSUER_TABS = Object.freeze([
  ['details', 'Details'], ['design', 'Invoice design'], ['defaults', 'Numbering & defaults'], ['email', 'Email'],
]);

export const bindIssuer = binder('data-co');

/** The named opener of the media library's logo picker: (title, current) → reference, "" or null. */
export const LOGO_PICK = 'issuer-logo-pick';

const DEFAULT_FORMAT = '{n}-{yyyy}';
const plural = (n, one, many) => `${E.fmtNum(n, 0)} ${n === 1 ? one : many}`;

function issuerLine(iss, count) {
  const id = E.template(iss).id;
  const known = S.templates.some((t) => t.id === id);
  const design = known ? `${tplName(id)} template` : `Template missing, drawn with ${tplName(id)}`;
  return `${design} · ${plural(count, 'invoice', 'invoices')} · next No. ${E.nextNumber(S.invoices, iss, today())}`;
}

function issuerCard(iss, count) {
  const name = iss.name || 'Unnamed issuer';
  return html`<div class="card icard">
    <button type="button" class="thumb" id="ithumb-${iss.id}" data-act="issuer-edit" data-id="${iss.id}" aria-label="Edit ${name}"></button>
    <div class="icard-body">
      <h3><span class="sw-dot" style="background:${E.template(iss).accent}"></span>${name}</h3>
      <p class="hint">${issuerLine(iss, count)}</p>
      <div class="acts">
        <button type="button" class="btn small primary" data-act="issuer-invoice" data-id="${iss.id}">${icon('plus')}New invoice</button>
        <button type="button" class="btn small" data-act="issuer-edit" data-id="${iss.id}">${icon('pencil')}Edit</button>
        ${multi() && html`<button type="button" class="btn small" data-act="issuer-scope" data-id="${iss.id}">${icon('receipt')}Show invoices</button>`}
        <button type="button" class="btn small danger" data-act="issuer-del" data-id="${iss.id}">${icon('trash-2')}Delete</button>
      </div>
    </div></div>`;
}

function dataBox() {
  if (!invoke() || !S.dataPath) return '';
  return html`<section class="box data-box"><h2>${icon('database')}Data file</h2>
    <p>Everything is kept in <span class="path">${S.dataPath}</span>. A dated copy goes into the backups folder beside it on each day you make changes. PDFs are written to the Invoices folder there.</p>
    <div class="row"><button type="button" class="btn" data-act="data-folder">${icon('folder')}Open folder</button></div></section>`;
}

export function viewIssuers() {
  const head = pageHead('Your companies', 'The issuers: who your invoices and documents come from.',
    html`<button type="button" class="btn primary" data-act="issuer-new">${icon('plus')}Add issuer</button>`);
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  if (!S.issuers.length) return html`${notes()}${head}${noIssuerCard()}${dataBox()}`;
  const counts = new Map();
  for (const inv of S.invoices) counts.set(inv.issuerId, (counts.get(inv.issuerId) ?? 0) + 1);
  return html`${notes()}${head}<div class="icards">${sortedIssuers().map((i) => issuerCard(i, counts.get(i.id) ?? 0))}</div>${dataBox()}`;
}

/** After the issuers page is drawn: each card's design thumbnail. */
export function drawIssuerThumbs() {
  for (const iss of S.issuers) {
    showRender(`ithumb-${iss.id}`, sampleFor(S, iss, false, today()), iss, `Invoice design of ${iss.name || 'Unnamed issuer'}`, { first: true, delay: 0 });
  }
}

/** The logo box: the logo, else the default mark when it is on, else "No logo". */
export function logoMarkup(d) {
  const t = E.template(d);
  if (d.logo) {
    if (!E.mediaId(d.logo)) return html`<img src="${d.logo}" alt="Logo">`;
    // A library logo not loaded yet is filled in once it is (fillMedia).
    const src = MEDIA.url(d.logo);
    return src ? html`<img src="${src}" alt="Logo">` : html`<img data-media="${d.logo}" alt="Logo">`;
  }
  if (t.mark) return raw(E.markSvg(44, t.accent));
  return html`<span class="hint">No logo</span>`;
}

/** The logo row of the Sender section (redrawn when the logo changes). */
export function logoRow(d) {
  const fromLibrary = !d.logo || Boolean(E.mediaId(d.logo));
  return html`<div class="logo-box" id="co-logo">${logoMarkup(d)}</div>
    <div class="logo-side"><div class="row">
      ${hasOpener(LOGO_PICK) && html`<button type="button" class="btn small" data-act="issuer-logo">${icon('image-plus')}${d.logo ? 'Change logo…' : 'Choose logo…'}</button>`}
      ${d.logo && html`<button type="button" class="btn small danger" data-act="issuer-logo-clear">${icon('x')}Remove</button>`}</div>
      <p class="hint">${fromLibrary ? 'From the media library. SVG stays sharp in the PDF.' : 'Kept inside the issuer. Choose it again from the media library to reuse it elsewhere.'}</p>
    </div>`;
}

const section = (title, hint, body) =>
  html`<section class="box"><h2>${title}${hint && html`<span class="hint">${hint}</span>`}</h2>${body}</section>`;

function detailsTab(d, f) {
  return html`${section('Sender', '', html`<div class="logo-row" id="co-logo-row">${logoRow(d)}</div>
      ${f('name', 'Name', { required: true })}
      ${addressFields('co-', d, bindIssuer)}
      <div class="grid2">${f('phone', 'Phone', { type: 'tel' })}${f('email', 'Email', { type: 'email' })}</div>
      ${f('website', 'Website', { hint: 'optional' })}`)}
    ${section('Identifiers', 'printed under the address', idFields('co-', d, bindIssuer, 'iid'))}
    ${langSection('co-', d, bindIssuer, true, 'what new invoices and documents start in, when the client has none', section)}
    ${section('Bank account', '', html`<div class="grid2">${f('bank.name', 'Bank', { icon: 'landmark' })}${f('bank.address', 'Bank address', { icon: 'map-pin' })}</div>
      <div class="grid2">${f('bank.iban', 'IBAN', { icon: 'credit-card' })}${f('bank.swift', 'SWIFT', { icon: 'hash' })}</div>`)}`;
}

function designTab(d, f) {
  const t = E.template(d);
  const compare = d.id && hasAction('pv-open');
  return html`${section('Invoice design', '', html`${compare && html`<div class="row"><button type="button" class="btn small" data-act="pv-open" data-id="${d.id}">${icon('columns-2')}Compare templates</button></div>`}
      <div class="lchoices">${invoiceTpls().map((tpl) => {
        const name = tpl.meta?.name || 'Untitled';
        return html`<div class="tchoice"><button type="button" class="lchoice" id="lc-${tpl.id}" data-act="issuer-template" data-v="${tpl.id}" aria-pressed="${tpl.id === t.id ? 'true' : 'false'}" aria-label="${name}"></button><span>${name}</span></div>`;
      })}</div>
      <div><span class="label">Accent colour</span><div class="sws">${ACCENTS.map((a) => html`<button type="button" class="sw" data-act="issuer-accent" data-v="${a}" style="background:${a}" aria-label="Accent ${a}" aria-pressed="${a === t.accent ? 'true' : 'false'}"></button>`)}
        <input type="color" id="co-template-accent" data-co="template.accent" value="${t.accent.toLowerCase()}" aria-label="Any accent colour"></div></div>
      <label class="check"><input type="checkbox" id="co-template-mark" data-co="template.mark"${attr('checked', t.mark)}>Show the default mark when there is no logo</label>`)}
    ${section('Footer', '', html`${f('thanks', 'Closing line')}<div class="grid2">${f('wordmark', 'Wordmark', { hint: 'Classic layout' })}${f('tagline', 'Tagline', { hint: 'Classic layout' })}</div>`)}`;
}

function defaultsTab(d, f) {
  return section('Invoice defaults', '', html`<div class="grid3">
      <label for="co-currency">Currency<select id="co-currency" data-co="currency">
        ${!CURRENCIES.includes(d.currency) && html`<option value="${d.currency}" selected>${d.currency}</option>`}
        ${CURRENCIES.map((c) => html`<option value="${c}"${attr('selected', c === d.currency)}>${c}</option>`)}</select></label>
      ${f('taxRate', 'Tax %', { inputmode: 'decimal', icon: 'percent' })}
      ${f('termsDays', 'Due in (days)', { inputmode: 'numeric', icon: 'calendar' })}
    </div>
    ${f('numberFormat', 'Invoice number format', { icon: 'hash', placeholder: DEFAULT_FORMAT })}
    <p class="hint">{n} is this issuer's running number, {yyyy} or {yy} the year, {mm} the month of the invoice date. Next number: <b id="co-next"></b></p>`);
}

function emailTab(d, f) {
  return section('Email', '', html`${f('emailSubject', 'Subject', { icon: 'mail' })}
    <label for="co-emailBody">Message<textarea id="co-emailBody" data-co="emailBody" rows="7">${d.emailBody}</textarea></label>
    <p class="hint">Used by Send. Placeholders: {number} {total} {due} {date} {client} {issuer}</p>`);
}

export function viewIssuer() {
  const d = S.idraft;
  const saved = d.id ? issuerOf(d.id) : null;
  const name = saved?.name || 'New issuer';
  const f = fieldFor('co-', d, bindIssuer);
  const tab = ISSUER_TABS.some(([k]) => k === S.itab) ? S.itab : 'details';
  const hasInvoices = Boolean(d.id && S.invoices.some((i) => i.issuerId === d.id));
  const panes = { details: detailsTab, design: designTab, defaults: defaultsTab, email: emailTab };
  return html`${crumbs([['Your companies', 'issuers']], name)}
    <div class="phead"><h1>${name}</h1>${dirtyBits('issuer-discard')}
      ${saved && html`<button type="button" class="btn danger" data-act="issuer-del" data-id="${saved.id}">${icon('trash-2')}Delete</button>`}
      <button type="button" class="btn primary" data-act="issuer-save">${icon('check')}Save issuer</button>
      <p class="msg" id="co-msg" role="alert"></p></div>
    ${S.memory && html`<p class="note">Changes cannot be saved right now, so this issuer will be lost when you close the app.</p>`}
    <div class="editor">
      <div class="form">
        <div class="ptabs" role="tablist" aria-label="Issuer settings">${ISSUER_TABS.map(([k, label]) => html`<button type="button" class="ptab" role="tab" data-act="issuer-tab" data-v="${k}" aria-selected="${k === tab ? 'true' : 'false'}">${label}</button>`)}</div>
        ${ISSUER_TABS.map(([k]) => html`<fieldset class="form" data-tab="${k}"${attr('hidden', k !== tab)}>${panes[k](d, f)}</fieldset>`)}
      </div>
      <div class="preview"><div id="sheet" class="sheet" aria-live="polite"></div><div id="preview-warn"></div>
        <p class="hint">Preview of the next invoice${hasInvoices ? ", with this issuer's latest client and items" : ', with sample data'}. The number follows the format above as you type.</p></div>
    </div>`;
}

/** The identifier rows of the issuer page, redrawn in place. */
export function redrawIssuerIds() {
  const box = $('co-ids');
  if (box && S.idraft) box.innerHTML = String(idRows('co-', S.idraft, bindIssuer, 'iid'));
  return box;
}

let thumbTimer = 0;
let thumbRound = 0;

// The last drawing of the preview, put back at once when the same draft is drawn again (after a
// save or a tab switch), so the preview never flashes empty.
let lastSheet = { tab: null, markup: '' };

/**
 * After every input on the issuer page: the logo box, the next number and the preview of the
 * next invoice; with thumbs also the design choices (each template with this issuer).
 */
export function refreshIssuer(first = false, thumbs = false) {
  const d = S.idraft;
  if (!d || S.view !== 'issuer') return;
  const logo = $('co-logo');
  if (logo) {
    logo.innerHTML = String(logoMarkup(d));
    fillMedia(logo);
  }
  const fmt = String(d.numberFormat ?? '').trim() || DEFAULT_FORMAT;
  const next = $('co-next');
  if (next) next.textContent = E.nextNumber(S.invoices, { ...d, numberFormat: fmt }, today());
  const sample = nextSample(S, d, today());
  const sheet = $('sheet');
  const tab = liveTab(S, 'issuer');
  if (first && sheet && tab && lastSheet.tab === tab) sheet.innerHTML = lastSheet.markup;
  showRender('sheet', sample, d, 'Design preview', {
    keepOnError: true,
    delay: first ? 0 : 120,
    done: (r) => {
      const warn = $('preview-warn');
      if (warn) warn.innerHTML = r.warnings?.length ? `<div class="note">${r.warnings.map(esc).join('<br>')}</div>` : '';
      const el = $('sheet');
      if (el && S.idraft === d) lastSheet = { tab, markup: el.innerHTML };
    },
  });
  if (!thumbs) return;
  clearTimeout(thumbTimer);
  const round = ++thumbRound;
  // The choices are drawn after the page and the preview, so they never hold the preview up, and
  // one at a time while they are on screen: the window has one renderer, so every design queued
  // at once would hold up other previews and PDFs long after the issuer page was left.
  thumbTimer = setTimeout(async () => {
    for (const tpl of invoiceTpls()) {
      if (round !== thumbRound || S.idraft !== d || !document.getElementById(`lc-${tpl.id}`)) return;
      const iss = { ...d, template: { ...E.template(d), id: tpl.id } };
      await showRender(`lc-${tpl.id}`, sample, iss, `${tpl.meta?.name || 'Untitled'} design`, { tpl, first: true, delay: 0 });
    }
  }, first ? 0 : 250);
}

