// The list pages as the shell draws them until their screens register richer ones: the invoice
// list with its first-run card, and each other section with its heading, its empty state and a
// plain list of what is there.
import { html } from '../html.js';
import { LABEL, statusOf } from '../helpers.js';
import { E } from '../modules.js';
import { isDocTpl } from '../previews.js';
import { inScope, issuerOf, multi } from '../scope.js';
import { S } from '../state.js';
import { emptyCard, loadingCard, noIssuerCard, notes, pageHead } from './common.js';
import { registerView } from './registry.js';
import { registerActions } from '../actions/registry.js';
import { render } from '../screen.js';

// One collator for the whole sort: localeCompare with options builds one per comparison.
const numeric = new Intl.Collator(undefined, { numeric: true });
const dayOrder = (a, b) => {
  const x = String(a.date ?? '');
  const y = String(b.date ?? '');
  return x < y ? 1 : x > y ? -1 : 0;
};
const byNumberDesc = (a, b) => dayOrder(a, b) || numeric.compare(String(b.number ?? ''), String(a.number ?? ''));

// Laying out a table of 10,000 rows holds the window for seconds: the list shows its newest rows
// and grows on request.
const ROWS_FIRST = 100;
const ROWS_MORE = 500;
let rowsShown = ROWS_FIRST;

function invoiceRows(all) {
  const from = multi() && S.scope === 'all';
  const list = all.slice(0, rowsShown);
  const rest = all.length - list.length;
  return html`<div class="card"><div class="scroll"><table class="table">
    <thead><tr><th>Number</th>${from && html`<th>From</th>`}<th>Client</th><th>Issued</th><th>Due</th><th class="r">Amount</th><th>Status</th></tr></thead>
    <tbody>${list.map((inv) => {
      const st = statusOf(inv);
      return html`<tr class="open" data-act="open" data-id="${inv.id}" tabindex="0">
        <td><b>${inv.number}</b></td>${from && html`<td>${issuerOf(inv.issuerId)?.name ?? ''}</td>`}
        <td class="wrap">${inv.client?.name ?? ''}</td><td>${E.fmtDate(inv.date)}</td><td>${E.fmtDate(inv.due)}</td>
        <td class="r">${E.money(inv.total, inv.currency || 'EUR')}</td>
        <td><span class="pill ${st}">${LABEL[st]}</span>${inv.sentOn && html`<span class="sent">Sent ${E.fmtDate(inv.sentOn)}</span>`}</td>
      </tr>`;
    })}</tbody></table></div>
    ${rest > 0 && html`<div class="acts" style="padding:12px 14px"><span class="hint">Showing ${list.length} of ${all.length} invoices.</span><button type="button" class="btn small" data-act="list-more">Show ${Math.min(rest, ROWS_MORE)} more</button></div>`}</div>`;
}

registerActions({
  'list-more': () => {
    rowsShown += ROWS_MORE;
    render();
  },
});

export function viewInvoices() {
  const scoped = S.scope !== 'all' ? issuerOf(S.scope) : null;
  const head = pageHead('Invoices', scoped ? `from ${scoped.name}` : '');
  let body;
  if (!S.loaded) body = loadingCard();
  else if (!S.issuers.length) body = noIssuerCard();
  else {
    const list = inScope(S.invoices);
    body = list.length
      ? invoiceRows([...list].sort(byNumberDesc))
      : emptyCard('No invoices yet', 'Create your first one and it will be kept here.', ['New invoice', 'new']);
  }
  return html`${notes()}${head}${body}`;
}

/** A section page: heading, then loading, its empty state, or a plain list of names. */
function section({ title, hint, add, empty, rows, name }) {
  return () => {
    const button = add && html`<button type="button" class="btn primary" data-act="${add[1]}">${add[0]}</button>`;
    let body;
    if (!S.loaded) body = loadingCard();
    else {
      const list = rows();
      body = list.length
        ? html`<div class="card"><div class="scroll"><table class="table"><tbody>${list.map((r) => html`<tr><td>${name(r)}</td></tr>`)}</tbody></table></div></div>`
        : emptyCard(empty[0], empty[1]);
    }
    return html`${notes()}${pageHead(title, hint, button)}${body}`;
  };
}

const SECTIONS = {
  documents: {
    title: 'Documents', add: ['New document', 'doc-new'],
    empty: ['No documents yet', 'Confirmations, letters, quotes and other papers you make from document types are kept here.'],
    rows: () => inScope(S.documents), name: (d) => [d.title, d.number].filter(Boolean).join(' ') || 'Untitled document',
  },
  clients: {
    title: 'Clients', add: ['Add client', 'client-new'],
    empty: ['No clients yet', 'Add the people and companies you bill, or they are saved here the first time you invoice them.'],
    rows: () => S.clients, name: (c) => c.name || 'Unnamed client',
  },
  persons: {
    title: 'People', add: ['Add person', 'pers-new'],
    empty: ['No people yet', 'The people your documents name, such as signatories and contacts, are kept here.'],
    rows: () => inScope(S.persons), name: (p) => p.name || 'Unnamed person',
  },
  issuers: {
    title: 'Your companies', hint: 'The issuers: who your invoices and documents come from.', add: ['Add issuer', 'issuer-new'],
    empty: ['Add who the invoices are from', 'An issuer is a company or person you bill as, with its own address, bank account, numbering and invoice design.'],
    rows: () => S.issuers, name: (i) => i.name || 'Unnamed issuer',
  },
  templates: {
    title: 'Invoice designs',
    empty: ['No invoice designs', 'The built-in designs could not be loaded.'],
    rows: () => S.templates.filter((t) => !isDocTpl(t)), name: (t) => t.meta?.name || 'Untitled template',
  },
  doctypes: {
    title: 'Document types',
    empty: ['No document types yet', 'Document types are the forms your documents are made from.'],
    rows: () => S.templates.filter(isDocTpl), name: (t) => t.meta?.name || 'Untitled template',
  },
  media: {
    title: 'Media',
    empty: ['No images yet', 'Logos, signatures, stamps and pictures for your templates are kept here.'],
    rows: () => (Array.isArray(S.media?.items) ? S.media.items : []), name: (m) => m.name || 'Image',
  },
  languages: {
    title: 'Languages',
    empty: ['Only English so far', 'Invoices and documents print in English until you add a language.'],
    rows: () => S.languages, name: (p) => p.name || p.code,
  },
  people: {
    title: 'Users',
    empty: ['No users loaded', 'The people who can sign in to this data folder are listed here.'],
    rows: () => S.people ?? [], name: (p) => p.name,
  },
  activity: {
    title: 'Activity',
    empty: ['No activity yet', 'Who changed what in this data folder is recorded here.'],
    rows: () => S.log ?? [], name: (e) => E.describeLog(e),
  },
};

registerView('invoices', viewInvoices);
for (const [view, spec] of Object.entries(SECTIONS)) registerView(view, section(spec));
