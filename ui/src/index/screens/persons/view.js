// The People page and the person form. People are the persons documents are about; each belongs
// to one issuer, and the page shows those of the issuer scope.
import { html } from '../../rules/html.js';
import { byName, personDocs, personMatches } from '../../rules/person-rules.js';
import { E } from '../../modules.js';
import { issuerOf, multi, inScope, sortedIssuers } from '../../shell/scope.js';
import { S } from '../../state.js';
import { emptyCard, icon, loadingCard, notes, pageHead } from '../../shell/view-parts.js';
import {
  addressFields, binder, dacts, dhead, dsec, fieldFor, idFields, langSection,
} from '../../shell/party-forms.js';

// The person form shares the client form's inputs: the same field ids and binding, so its
// identifier rows are added and removed by the same actions.
const bindPerson = binder('data-cf');

function personRow(p, docCount, showIssuer) {
  const name = p.name || 'No name';
  return html`<tr>
    <td class="wrap"><b>${name}</b>${p.position && html`<span class="hint">${p.position}</span>`}${p.email && html`<span class="hint">${p.email}</span>`}</td>
    <td>${p.idNo || '—'}</td>
    <td class="wrap">${E.addressLines(p).join(', ')}</td>
    ${showIssuer && html`<td class="cut">${issuerOf(p.issuerId)?.name ?? ''}</td>`}
    <td class="r">${docCount}</td>
    <td class="r"><div class="acts">
      <button type="button" class="btn small" data-act="pers-doc" data-id="${p.id}">${icon('plus')}New document</button>
      <button type="button" class="ibtn" data-act="pers-edit" data-id="${p.id}" aria-label="Edit" title="Edit ${name}">${icon('pencil')}</button>
      <button type="button" class="ibtn danger" data-act="pers-del" data-id="${p.id}" aria-label="Delete" title="Delete ${name}">${icon('trash-2')}</button>
    </div></td></tr>`;
}

export function viewPersons() {
  const head = pageHead('People', '', html`<button type="button" class="btn primary" data-act="pers-new">${icon('plus')}Add person</button>`);
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  const all = inScope(S.persons);
  if (!all.length) {
    return html`${notes()}${head}${emptyCard('No people yet', 'Add the employees and other persons your documents are about. Their details fill in the documents you make for them.')}`;
  }
  const search = html`<div class="lbar"><label class="search">${icon('search')}<input type="search" id="pr-search" placeholder="Search name, position or address" aria-label="Search people" value="${S.prq}"></label></div>`;
  const list = all.filter((p) => personMatches(p, S.prq)).sort(byName);
  if (!list.length) {
    return html`${notes()}${head}${search}<div class="card empty"><span>No one matches "${S.prq.trim()}"</span></div>`;
  }
  const showIssuer = multi();
  return html`${notes()}${head}${search}<div class="card"><div class="scroll"><table class="table persons">
    <thead><tr><th>Person</th><th>Personal no.</th><th>Address</th>${showIssuer && html`<th>Issuer</th>`}<th class="r">Documents</th><th><span class="sr">Actions</span></th></tr></thead>
    <tbody>${list.map((p) => personRow(p, personDocs(S.documents, p.id).length, showIssuer))}</tbody></table></div></div>`;
}

function issuerSelect(p) {
  return html`<label for="cf-issuerId">Issuer<span class="hint">whose people they are</span>
    <select id="cf-issuerId"${bindPerson('issuerId')}>${sortedIssuers().map((i) => html`<option value="${i.id}"${i.id === p.issuerId ? ' selected' : ''}>${i.name || 'Unnamed issuer'}</option>`)}</select></label>`;
}

/** The person form in the shared dialog, for S.cdraft. */
export function personForm(p, isNew) {
  const f = fieldFor('cf-', p, bindPerson);
  const title = isNew ? 'Add a person' : `Edit ${p.name || 'person'}`;
  return html`<form method="dialog" class="dform">
    ${dhead('contact', title, 'The persons your documents are about. Their details fill in the documents.')}
    ${dsec('', 'Person', '', html`${isNew && multi() && issuerSelect(p)}${f('name', 'Full name', { required: true })}<p class="msg" id="cf-msg" role="alert"></p>
      <div class="grid2">${f('position', 'Position')}${f('idNo', 'Personal number')}</div>`)}
    ${dsec('', 'Address', '', addressFields('cf-', p, bindPerson))}
    ${dsec('', 'Other identifiers', 'printed where a document asks for them', idFields('cf-', p, bindPerson, 'cid'))}
    ${langSection('cf-', p, bindPerson, false, 'what their documents start in', (t, h, body) => dsec('', t, h, body))}
    ${dsec('', 'Contact', 'not printed', html`<div class="grid2">${f('email', 'Email', { type: 'email' })}${f('phone', 'Phone', { type: 'tel' })}</div>
      ${f('notes', 'Internal notes', { rows: 2 })}`)}
    ${dacts('Save person')}
  </form>`;
}
