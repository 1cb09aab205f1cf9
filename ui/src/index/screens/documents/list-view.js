// The Documents list: filter chips with their counts, a search over label, type, place, parties
// and issuer, and the documents of the issuer scope, newest first.
import { html } from '../../rules/html.js';
import { DOC_FILTERS, byDocDate, docParties, inFilter, matchesWords } from '../../rules/doc-rules.js';
import { E } from '../../modules.js';
import { issuerOf, multi, inScope } from '../../shell/scope.js';
import { S } from '../../state.js';
import { emptyCard, icon, loadingCard, notes, pageHead } from '../../shell/view-parts.js';
import { docLabelOf, docLangOf, docTypeName } from './types.js';

const issuerName = (d) => issuerOf(d.issuerId)?.name ?? d.issuer?.name ?? '';

function toolbar(all) {
  const count = (v) => all.filter((d) => inFilter(d, v)).length;
  return html`<div class="lbar">
    <div class="chips" role="group" aria-label="Show documents by status">${DOC_FILTERS.map(([v, label]) => html`<button type="button" class="chip" data-act="doc-filter" data-v="${v}" aria-pressed="${S.dfilter === v ? 'true' : 'false'}">${label} <span class="hint">${count(v)}</span></button>`)}</div>
    <label class="search">${icon('search')}<input type="search" id="doc-search" placeholder="Search title, person or place" aria-label="Search documents" value="${S.dq}"></label>
  </div>`;
}

function row(d, showIssuer, canPdf) {
  const label = docLabelOf(d);
  const typeBits = [docTypeName(d), d.number].filter(Boolean).join(' · ');
  const parties = docParties(d);
  return html`<tr class="open" data-act="doc-open" data-id="${d.id}" tabindex="0">
    <td class="wrap"><b>${label}</b><span class="hint">${typeBits}</span></td>
    <td class="wrap">${parties.length ? parties.join(', ') : '—'}</td>
    <td>${d.date ? E.fmtDateIn(d.date, docLangOf(d)) : ''}${d.place && html`<span class="hint">${d.place}</span>`}</td>
    ${showIssuer && html`<td class="cut">${issuerName(d)}</td>`}
    <td><span class="pill ${d.status === 'final' ? 'paid' : 'draft'}">${d.status === 'final' ? 'Final' : 'Draft'}</span></td>
    <td class="r"><div class="acts">${canPdf && html`<button type="button" class="ibtn" data-act="doc-pdf" data-id="${d.id}" aria-label="PDF" title="Save as PDF">${icon('download')}</button>`}</div></td>
  </tr>`;
}

export function viewDocuments() {
  const head = pageHead('Documents', '', html`<button type="button" class="btn primary" data-act="doc-new">${icon('plus')}New document</button>`);
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  const all = inScope(S.documents);
  if (!all.length) {
    return html`${notes()}${head}${emptyCard('No documents yet', 'Confirmations, letters, quotes and other papers you make from document types are kept here, printed on your letterhead.', ['New document', 'doc-new'])}`;
  }
  const list = all
    .filter((d) => inFilter(d, S.dfilter))
    .filter((d) => matchesWords(S.dq, [docLabelOf(d), docTypeName(d), d.place, ...docParties(d), issuerName(d)]))
    .sort(byDocDate);
  if (!list.length) {
    return html`${notes()}${head}${toolbar(all)}<div class="card empty"><span>No documents match</span>
      <button type="button" class="btn" data-act="doc-clear">Show all documents</button></div>`;
  }
  const showIssuer = multi();
  return html`${notes()}${head}${toolbar(all)}<div class="card"><div class="scroll"><table class="table documents">
    <thead><tr><th>Document</th><th>About</th><th>Date</th>${showIssuer && html`<th>Issuer</th>`}<th>Status</th><th><span class="sr">Actions</span></th></tr></thead>
    <tbody>${list.map((d) => row(d, showIssuer, Boolean(S.dl)))}</tbody></table></div></div>`;
}
