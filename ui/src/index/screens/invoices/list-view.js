// The invoice list: the year's four figures, the status chips and the search, and the table of
// invoices. A workspace can hold tens of thousands of invoices and laying out a table of all of
// them holds the window for seconds, so the table shows the first rows and grows on request.
import { html } from '../../rules/html.js';
import { LABEL, statusOf, today } from '../../rules/helpers.js';
import { FILTERS, filterInvoices, sortedInvoices, yearFigures } from '../../rules/invoice-list.js';
import { E } from '../../modules.js';
import { issuerOf, multi, scopeCurrency } from '../../shell/scope.js';
import { S } from '../../state.js';
import { emptyCard, icon, loadingCard, noIssuerCard, notes, pageHead, sumsMarkup } from '../../shell/view-parts.js';

export const ROWS_FIRST = 60;
export const ROWS_MORE = 200;

// How many rows the table shows, and for which list: a new filter, search or scope starts over.
const shownRows = { key: '', n: ROWS_FIRST };

/** Shows more rows of the same list. */
export function showMoreRows() {
  shownRows.n += ROWS_MORE;
}

const count = (n) => E.fmtNum(n, 0);

// The row buttons' icons, made once: a list draws them on every row.
const ICONS = { paid: icon('check'), send: icon('send'), pdf: icon('download') };

const plural = (n, one, many) => `${count(n)} ${n === 1 ? one : many}`;

// The scoped list and its figures, kept while the sorted list, the scope and the day stay the
// same: summing ten thousand totals (each addition rounded) costs more than the rest of a redraw.
const kept = { all: null, scope: '', day: '', list: null, figures: null };

function scopedList(all, scopeId) {
  const day = today();
  if (kept.all !== all || kept.scope !== scopeId || kept.day !== day) {
    const list = scopeId === 'all' ? all : all.filter((i) => i.issuerId === scopeId);
    Object.assign(kept, { all, scope: scopeId, day, list, figures: null });
  }
  return kept.list;
}

function figures(list) {
  kept.figures ??= yearFigures(list, kept.day, statusOf);
  return kept.figures;
}

function tiles(list) {
  const f = figures(list);
  const cur = scopeCurrency();
  const tile = (label, fig, sub, crit) => html`<div class="tile${crit ? ' crit' : ''}"><span>${label}</span><b>${sumsMarkup(fig.sums, cur)}</b><small>${sub}</small></div>`;
  return html`<div class="tiles">
    ${tile(`Invoiced in ${f.year}`, f.invoiced, plural(f.invoiced.count, 'invoice', 'invoices'))}
    ${tile('Outstanding', f.open, `${count(f.open.count)} awaiting payment`)}
    ${tile('Overdue', f.overdue, f.overdue.count ? `${count(f.overdue.count)} past the due date` : 'Nothing past due', f.overdue.count > 0)}
    ${tile(`Paid in ${f.year}`, f.paid, `${count(f.paid.count)} settled`)}
  </div>`;
}

function toolbar() {
  return html`<div class="lbar">
    <div class="chips" role="group" aria-label="Show invoices by status">${FILTERS.map(([v, label]) => html`<button type="button" class="chip" data-act="invoice-filter" data-v="${v}" aria-pressed="${S.filter === v ? 'true' : 'false'}">${label}</button>`)}</div>
    <label class="search">${icon('search')}<input type="search" id="search" placeholder="Search number or client" aria-label="Search number or client" value="${S.q}"></label>
  </div>`;
}

function row(inv, from, canPdf) {
  const st = statusOf(inv);
  const open = st === 'issued' || st === 'overdue';
  return html`<tr class="open" data-act="inv-open" data-id="${inv.id}" tabindex="0">
    <td class="num"><b>${inv.number}</b></td>
    ${from && html`<td class="cut">${issuerOf(inv.issuerId)?.name ?? inv.issuer?.name ?? ''}</td>`}
    <td class="wrap cut">${inv.client?.name ?? ''}</td>
    <td>${E.fmtDate(inv.date)}</td><td>${E.fmtDate(inv.due)}</td>
    <td class="r">${E.money(inv.total, inv.currency || 'EUR')}</td>
    <td><span class="pill ${st}">${LABEL[st]}</span>${inv.sentOn && html`<span class="sent">Sent ${E.fmtDate(inv.sentOn)}</span>`}</td>
    <td class="r"><div class="acts">
      ${open && html`<button type="button" class="ibtn" data-act="inv-paid" data-id="${inv.id}" aria-label="Mark paid" title="Mark paid">${ICONS.paid}</button>`}
      ${canPdf && html`<button type="button" class="ibtn" data-act="inv-send" data-id="${inv.id}" aria-label="Send" title="Send by email">${ICONS.send}</button>
        <button type="button" class="ibtn" data-act="inv-pdf" data-id="${inv.id}" aria-label="PDF" title="Save as PDF">${ICONS.pdf}</button>`}
    </div></td>
  </tr>`;
}

function table(list, from) {
  const rows = list.slice(0, shownRows.n);
  const rest = list.length - rows.length;
  const canPdf = Boolean(S.dl);
  return html`<div class="card"><div class="scroll"><table class="table invoices">
    <thead><tr><th>Number</th>${from && html`<th>From</th>`}<th>Client</th><th>Issued</th><th>Due</th><th class="r">Amount</th><th>Status</th><th><span class="sr">Actions</span></th></tr></thead>
    <tbody>${rows.map((inv) => row(inv, from, canPdf))}</tbody></table></div>
    ${rest > 0 && html`<div class="more"><span class="hint">Showing ${count(rows.length)} of ${count(list.length)} invoices.</span>
      <button type="button" class="btn small" data-act="invoice-more">Show ${count(Math.min(rest, ROWS_MORE))} more</button></div>`}</div>`;
}

export function viewInvoices() {
  const scoped = S.scope !== 'all' ? issuerOf(S.scope) : null;
  const head = pageHead('Invoices', scoped ? `from ${scoped.name}` : '');
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  if (!S.issuers.length) return html`${notes()}${head}${noIssuerCard()}`;
  const all = sortedInvoices(S.invoices);
  const inScope = scopedList(all, scoped ? scoped.id : 'all');
  if (!inScope.length) {
    return html`${notes()}${head}${emptyCard('No invoices yet', 'Create your first one and it will be kept here.', ['New invoice', 'invoice-new'])}`;
  }
  const from = multi() && S.scope === 'all';
  const key = `${S.scope}|${S.filter}|${S.q}`;
  if (shownRows.key !== key) Object.assign(shownRows, { key, n: ROWS_FIRST });
  const names = from ? new Map(S.issuers.map((i) => [i.id, String(i.name ?? '')])) : null;
  const list = filterInvoices(inScope, {
    filter: S.filter, q: S.q, statusOf, issuerName: names && ((id) => names.get(id) ?? ''),
  });
  const body = list.length ? table(list, from) : html`<div class="card empty"><span>No invoices match this filter.</span></div>`;
  return html`${notes()}${head}${tiles(inScope)}${toolbar()}${body}`;
}
