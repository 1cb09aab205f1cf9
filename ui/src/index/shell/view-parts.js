// Markup pieces that several views share: cards for loading and empty states, the banner notes,
// breadcrumbs, the unsaved flag and the sidebar's own icons.
import { html, raw } from '../rules/html.js';
import { E, Icons } from '../modules.js';
import { showSums } from '../rules/helpers.js';
import { adminNow, may, who } from './rights.js';
import { S } from '../state.js';

/** The shell's own icon names, drawn with icons of the icon set. */
export const ICON = Object.freeze({
  invoices: 'receipt', documents: 'files', persons: 'contact', clients: 'users', issuers: 'building-2',
  templates: 'layout-template', doctypes: 'file-stack', languages: 'languages', media: 'images',
  folder: 'folder-open', lock: 'lock', user: 'user', shield: 'shield', activity: 'activity',
  people: 'user-cog', collapse: 'panel-left-close', expand: 'panel-left-open', light: 'sun',
  dark: 'moon', system: 'monitor',
});

/** An icon of the shell (by its own name) or of the icon set (by its name there). */
export const icon = (name) => raw(Icons.svg(ICON[name] ?? name));

export const loadingCard = () => html`<div class="card empty" aria-busy="true"><span>Loading…</span></div>`;

/** An empty state: a bold first line, a text and an optional button [label, act]. */
export function emptyCard(title, text, button) {
  return html`<div class="card empty">
    <span>${title}</span><p>${text}</p>
    ${button && html`<button type="button" class="btn primary" data-act="${button[1]}">${button[0]}</button>`}
  </div>`;
}

/** The first-run card: who the invoices are from. */
export function noIssuerCard() {
  if (who() && !adminNow()) {
    return emptyCard('No issuers yet', 'No issuer has been shared with you. Ask an admin to give you access.');
  }
  return emptyCard(
    'Add who the invoices are from',
    'An issuer is a company or person you bill as, with its own address, bank account, numbering and invoice design. Add as many as you need.',
    ['Add issuer', 'issuer-new'],
  );
}

/** The banner above lists: at most one. */
export function notes() {
  if (S.loadError) {
    return html`<div class="note" role="alert" id="load-note">${icon('triangle-alert')}<span>The data file could not be read, so nothing will be saved until it is fixed. ${S.loadError}</span></div>`;
  }
  if (S.memory) {
    return html`<div class="note" id="load-note">${icon('info')}<span>This page is open outside Tarnwick, so changes will not be saved. Start the app to keep your invoices.</span></div>`;
  }
  if (who() && !may('write')) {
    return html`<div class="note info">${icon('info')}<span>You can view invoices and download PDFs. Changing anything needs an editor or an admin.</span></div>`;
  }
  return '';
}

/** Breadcrumbs: each [label, view] as a link, then the current page. */
export function crumbs(trail, here) {
  return html`<nav class="crumbs" aria-label="Breadcrumbs">${trail.map(([label, view]) => html`<a href="#${view}">${label}</a><span aria-hidden="true">›</span>`)}<span aria-current="page">${here}</span></nav>`;
}

/** The unsaved flag and the discard button, shown by syncDirty. */
export function dirtyBits(act) {
  return html`<span class="dirty" id="dirty-flag" hidden><span class="dot"></span>Unsaved changes</span>
    <button type="button" class="btn small" id="dirty-discard" data-act="${act}" hidden>Discard changes</button>`;
}

/** A page heading with a hint and buttons. */
export function pageHead(title, hint, buttons = '') {
  return html`<div class="phead"><h1>${title}</h1>${hint && html`<p class="hint">${hint}</p>`}${buttons}</div>`;
}

/** Sums per currency, each amount kept on one line: "$ 1 500.00 + € 250.00". */
export function sumsMarkup(m, fallback) {
  const parts = Object.entries(m).map(([cur, n]) => E.money(n, cur));
  if (!parts.length) parts.push(showSums(m, fallback));
  return html`${parts.map((p, i) => html`${i ? ' + ' : ''}<span class="amt">${p}</span>`)}`;
}
