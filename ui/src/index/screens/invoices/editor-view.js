// The invoice editor: the form of the draft beside its live preview. The form is drawn once per
// render; typing updates the amounts, the totals and the preview only (refreshEditor), so the
// caret never jumps.
import { $ } from '../../shell/dom.js';
import { attr, esc, html } from '../../rules/html.js';
import {
  STATUSES, STATUS_LABEL, TOO_LARGE, amountsTooLarge, clientIn, draftInv, invLangs, issuerIn, repeatOffer,
} from '../../rules/invoice-rules.js';
import { E } from '../../modules.js';
import { amountText, dropRender, previewNotes, showRender, tplName } from '../../shell/previews.js';
import { multi, sortedIssuers } from '../../shell/scope.js';
import { liveTab } from '../../rules/tab-rules.js';
import { S, CURRENCIES } from '../../state.js';
import { crumbs, dirtyBits, icon } from '../../shell/view-parts.js';
import { partyCard } from '../../shell/party-forms.js';

const issuerNote = (d, iss) => {
  if (!d.issuerSnap || !iss || E.sameSnapshot(d.issuerSnap, E.issuerSnapshot(iss))) return '';
  return html`<div class="note info">${icon('info')}<span>This invoice keeps the details and design ${iss.name} had when it was saved. They have changed since.</span>
    <button type="button" class="btn small" data-act="invoice-issuer-refresh">Use current details</button></div>`;
};

function fromBox(d) {
  const iss = issuerIn(S, d.issuerId);
  if (!multi() && iss) return '';
  return html`<section class="box"><h2>From</h2>
    <label for="f-issuer">Issuer<select id="f-issuer" data-f="issuerId">
      ${!iss && html`<option value="" selected>Choose an issuer</option>`}
      ${sortedIssuers().map((i) => html`<option value="${i.id}"${attr('selected', i.id === d.issuerId)}>${i.name || 'Unnamed issuer'}</option>`)}
    </select></label></section>`;
}

function clientOptions(d) {
  const rec = clientIn(S, d.clientId);
  const gone = !rec && d.client?.name;
  const sorted = [...S.clients].sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')));
  return html`${!rec && !gone && html`<option value="" selected>Choose a client</option>`}
    ${gone && html`<option value="${d.clientId || '__gone'}" selected>${d.client.name} (no longer in clients)</option>`}
    ${sorted.map((c) => html`<option value="${c.id}"${attr('selected', c.id === d.clientId)}>${c.name || 'Unnamed client'}</option>`)}
    <option value="__new">+ New client…</option>`;
}

function repeatBox(d) {
  const last = repeatOffer(S, d);
  if (!last) return '';
  const by = multi() ? ` by ${issuerIn(S, last.issuerId)?.name ?? last.issuer?.name ?? ''}` : '';
  return html`<div class="repeat"><button type="button" class="btn small" data-act="invoice-repeat" data-id="${last.id}">${icon('copy')}Copy items from No. ${last.number}</button>
    <span class="hint">Last invoiced ${E.fmtDate(last.date)}${by}, ${E.money(last.total, last.currency || 'EUR')}</span></div>`;
}

function billTo(d) {
  const rec = clientIn(S, d.clientId);
  const changed = rec && d.client && !E.sameSnapshot(d.client, E.clientSnapshot(rec));
  return html`<section class="box"><h2>Bill to</h2>
    <label for="f-client">Client<select id="f-client" data-f="clientId">${clientOptions(d)}</select></label>
    ${d.client?.name && partyCard(d.client)}
    ${rec && html`<div class="row"><button type="button" class="btn small" data-act="invoice-client-edit">${icon('pencil')}Edit client</button>
      <span class="hint">${rec.email ? `Sends to ${rec.email}` : 'No email saved for sending'}</span></div>`}
    ${changed && html`<div class="note info">${icon('info')}<span>This invoice keeps the client details from when it was saved. ${rec.name}'s details have changed since.</span>
      <button type="button" class="btn small" data-act="invoice-client-refresh">Use current details</button></div>`}
    ${repeatBox(d)}</section>`;
}

function details(d) {
  const langs = invLangs(d);
  const lang = d.language || 'en';
  return html`<section class="box"><h2>Details</h2>
    <div class="grid2">
      <label for="f-number">Invoice number<input id="f-number" data-f="number" value="${d.number}" autocomplete="off"></label>
      <label for="f-status">Status<select id="f-status" data-f="status">${STATUSES.map((s) => html`<option value="${s}"${attr('selected', d.status === s)}>${STATUS_LABEL[s]}</option>`)}</select></label>
    </div>
    <div class="grid2">
      <label for="f-date">Invoice date<input type="date" id="f-date" data-f="date" value="${d.date}"></label>
      <label for="f-due">Due date<input type="date" id="f-due" data-f="due" value="${d.due}"></label>
    </div>
    <div class="grid2">
      <label for="f-currency">Currency<select id="f-currency" data-f="currency">
        ${!CURRENCIES.includes(d.currency) && html`<option value="${d.currency}" selected>${d.currency}</option>`}
        ${CURRENCIES.map((c) => html`<option value="${c}"${attr('selected', c === d.currency)}>${c}</option>`)}</select></label>
      ${langs.length > 1 && html`<label for="f-language">Language<select id="f-language" data-f="language">${langs.map((l) => html`<option value="${l.code === 'en' ? '' : l.code}"${attr('selected', l.code === lang)}>${l.name}</option>`)}</select></label>`}
    </div>
    ${lang !== 'en' && !E.pack(lang) && html`<p class="note">This invoice is in ${lang}, which is not added on the Languages page: it prints with English words and dates.</p>`}
  </section>`;
}

/** The item rows of the draft (redrawn alone when a line is added or removed). */
export function itemRows(d) {
  const cur = d.currency || 'EUR';
  const c = E.calc(d);
  return html`${d.items.map((it, i) => html`<div class="irow">
    <textarea id="li-desc-${i}" data-k="desc" data-i="${i}" rows="2" placeholder="What you delivered" aria-label="Description of line ${i + 1}">${it.desc}</textarea>
    <input id="li-qty-${i}" data-k="qty" data-i="${i}" class="r" inputmode="decimal" value="${it.qty}" aria-label="Quantity of line ${i + 1}">
    <input id="li-rate-${i}" data-k="rate" data-i="${i}" class="r" inputmode="decimal" placeholder="0" value="${it.rate}" aria-label="Rate of line ${i + 1}">
    <div class="amount" id="li-amt-${i}">${amountText(c.items[i].amount, cur)}</div>
    <button type="button" class="ibtn danger" data-act="invoice-item-del" data-v="${i}" aria-label="Remove line ${i + 1}" title="Remove line">×</button>
  </div>`)}`;
}

function items(d) {
  const cur = d.currency || 'EUR';
  const c = E.calc(d);
  return html`<section class="box"><h2>Items</h2>
    <div class="items">
      <div class="irow head" aria-hidden="true"><span>Description</span><span class="r">Qty</span><span class="r">Rate</span><span class="r">Amount</span><span></span></div>
      <div class="items" id="items">${itemRows(d)}</div>
      <div><button type="button" class="btn small" data-act="invoice-item-add">${icon('plus')}Add item</button></div>
    </div>
    <div class="totals">
      <span>Subtotal</span><span id="t-sub">${amountText(c.subtotal, cur)}</span>
      <label class="tax-in" for="f-tax">Tax<input id="f-tax" data-f="taxRate" class="r" inputmode="decimal" value="${d.taxRate}">%</label><span id="t-tax">${amountText(c.tax, cur)}</span>
      <span class="total">Total due</span><span class="total" id="t-total">${amountText(c.total, cur)}</span>
    </div></section>`;
}

function buttons(d) {
  const saved = Boolean(d.id);
  return html`<div class="form-foot"><p class="msg" id="form-msg" role="alert"></p><div class="acts">
    ${S.dl && html`<button type="button" class="btn" data-act="invoice-pdf">${icon('download')}Download PDF</button>`}
    ${saved && S.dl && html`<button type="button" class="btn" data-act="invoice-send">${icon('send')}Send by email</button>`}
    <button type="button" class="btn primary" data-act="invoice-save">${icon('check')}${saved ? 'Save changes' : 'Save invoice'}</button>
  </div></div>`;
}

function previewColumn(d) {
  const iss = issuerIn(S, d.issuerId);
  const eff = E.effectiveIssuer(draftInv(d), iss ?? {});
  const design = tplName(E.template(eff).id) + (multi() && iss ? ` for ${iss.name}` : '');
  return html`<div class="preview">
    <div class="design-line"><span>Design: <b>${design}</b></span>
      ${iss && html`<button type="button" class="btn small" data-act="invoice-design">${icon('palette')}Change design</button>`}</div>
    <div id="sheet" class="sheet" aria-live="polite"></div>
    <div id="preview-warn"></div>
    <p class="hint">Live preview. The PDF is drawn from exactly these pages.</p>
  </div>`;
}

export function viewEdit() {
  const d = S.draft;
  const title = d.id ? `Invoice ${d.number}` : 'New invoice';
  return html`${crumbs([['Invoices', 'invoices']], d.id ? `No. ${d.number}` : 'New invoice')}
    <div class="phead"><h1>${title}</h1>${dirtyBits('invoice-discard')}
      ${d.id && html`<button type="button" class="btn" data-act="invoice-dup">${icon('copy')}Duplicate</button>
        <button type="button" class="btn danger" data-act="invoice-del">${icon('trash-2')}Delete</button>`}</div>
    ${S.memory && html`<p class="note">Changes cannot be saved right now, so this invoice will be lost when you close the app.</p>`}
    ${issuerNote(d, issuerIn(S, d.issuerId))}
    <div class="editor">
      <div class="form">${fromBox(d)}${billTo(d)}${details(d)}${items(d)}
        <section class="box"><h2>Notes</h2>
          <label for="f-notes">Shown on the invoice, optional<textarea id="f-notes" data-f="notes" rows="3">${d.notes}</textarea></label></section>
        ${buttons(d)}
      </div>
      ${previewColumn(d)}
    </div>`;
}

const setText = (id, s) => {
  const el = $(id);
  if (el && el.textContent !== s) el.textContent = s;
};

// The last drawing of the sheet, put back at once when the same draft is drawn again, so a
// redraw of the form never flashes an empty preview.
let lastSheet = { tab: null, markup: '' };

/** Redraws the amounts, the totals and the preview without touching the form. */
export function refreshEditor(first = false) {
  const d = S.draft;
  if (!d || S.view !== 'edit') return;
  const cur = d.currency || 'EUR';
  const c = E.calc(d);
  c.items.forEach((it, i) => setText(`li-amt-${i}`, amountText(it.amount, cur)));
  setText('t-sub', amountText(c.subtotal, cur));
  setText('t-tax', amountText(c.tax, cur));
  setText('t-total', amountText(c.total, cur));
  const sheet = $('sheet');
  const tab = liveTab(S, 'edit');
  // Amounts past what adds up to the cent are never printed (the PDF is refused with this
  // sentence), and drawn they would run off the page: the preview says so instead.
  if (amountsTooLarge(d)) {
    dropRender('sheet');
    if (sheet) sheet.innerHTML = '';
    const warn = $('preview-warn');
    if (warn) warn.innerHTML = `<div class="note">${esc(TOO_LARGE)}</div>`;
    return;
  }
  if (first && sheet && tab && lastSheet.tab === tab) sheet.innerHTML = lastSheet.markup;
  const inv = draftInv(d);
  const iss = E.effectiveIssuer(inv, issuerIn(S, d.issuerId) ?? {});
  showRender('sheet', inv, iss, 'Invoice preview', {
    keepOnError: true,
    delay: first ? 0 : 120,
    done: (r) => {
      const warn = $('preview-warn');
      if (warn) warn.innerHTML = previewNotes(r);
      const el = $('sheet');
      if (el && S.draft === d) lastSheet = { tab, markup: el.innerHTML };
    },
  });
}

/** The message line of the form. */
export function formMsg(text) {
  setText('form-msg', text);
}

