// The clients page and the client form. Clients are shared by all issuers; the figures beside
// each (invoices, billed, last invoice) count only the issuer scope, and only invoices that are
// not drafts.
import { html } from '../../rules/html.js';
import { byNewest, sums } from '../../rules/helpers.js';
import { E } from '../../modules.js';
import { issuerOf, multi, inScope } from '../../shell/scope.js';
import { S } from '../../state.js';
import { emptyCard, icon, loadingCard, notes, pageHead, sumsMarkup } from '../../shell/view-parts.js';
import { addressFields, binder, dacts, dhead, dsec, fieldFor, idFields, langSection } from '../../shell/party-forms.js';

/** The non-draft invoices in scope of each client, newest first. */
function invoicesByClient() {
  const by = new Map();
  for (const inv of inScope(S.invoices)) {
    if (inv.status === 'draft' || !inv.clientId) continue;
    if (!by.has(inv.clientId)) by.set(inv.clientId, []);
    by.get(inv.clientId).push(inv);
  }
  for (const list of by.values()) list.sort(byNewest);
  return by;
}

function clientRow(c, list) {
  const last = list[0] ?? null;
  const lastBy = last && multi() ? ` · ${issuerOf(last.issuerId)?.name ?? last.issuer?.name ?? ''}` : '';
  return html`<tr>
    <td class="wrap"><b>${c.name || 'Unnamed client'}</b>${c.contact && html`<span class="hint">Attn: ${c.contact}</span>`}${c.email && html`<span class="hint">${c.email}</span>`}</td>
    <td class="wrap"><span>${E.addressLines(c).join(', ')}</span>${E.idLines(c).length > 0 && html`<span class="hint">${E.idLines(c).join(' · ')}</span>`}</td>
    <td class="r">${list.length}</td>
    <td class="r sums">${list.length ? sumsMarkup(sums(list)) : '—'}</td>
    <td class="wrap">${last ? html`${E.fmtDate(last.date)}<span class="hint">No. ${last.number}${lastBy}</span>` : '—'}</td>
    <td class="r"><div class="acts">
      ${last && html`<button type="button" class="btn small" data-act="client-repeat" data-id="${c.id}" title="New invoice with the same items as No. ${last.number}">${icon('copy')}Invoice again</button>`}
      <button type="button" class="btn small" data-act="client-invoice" data-id="${c.id}">${icon('plus')}New invoice</button>
      <button type="button" class="ibtn" data-act="client-edit" data-id="${c.id}" aria-label="Edit" title="Edit ${c.name || 'client'}">${icon('pencil')}</button>
      <button type="button" class="ibtn danger" data-act="client-del" data-id="${c.id}" aria-label="Delete" title="Delete ${c.name || 'client'}">${icon('trash-2')}</button>
    </div></td></tr>`;
}

export function viewClients() {
  const head = pageHead('Clients', '', html`<button type="button" class="btn primary" data-act="client-new">${icon('plus')}Add client</button>`);
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  if (!S.clients.length) {
    return html`${notes()}${head}${emptyCard('No clients yet', 'Add the people and companies you bill, or they are saved here the first time you invoice them.')}`;
  }
  const by = invoicesByClient();
  const sorted = [...S.clients].sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')));
  return html`${notes()}${head}<div class="card"><div class="scroll"><table class="table clients">
    <thead><tr><th>Client</th><th>Address</th><th class="r">Invoices</th><th class="r">Billed</th><th>Last invoice</th><th><span class="sr">Actions</span></th></tr></thead>
    <tbody>${sorted.map((c) => clientRow(c, by.get(c.id) ?? []))}</tbody></table></div></div>`;
}

export const bindClient = binder('data-cf');

/** The client form in the shared dialog, for S.cdraft. */
export function clientForm(c, isNew) {
  const f = fieldFor('cf-', c, bindClient);
  const title = isNew ? 'New client' : `Edit ${c.name || 'client'}`;
  return html`<form method="dialog" class="dform">
    ${dhead('users', title, 'The companies and people you bill. Clients are shared by all issuers.')}
    ${dsec('', 'Client', '', html`${f('name', 'Company or person', { required: true })}<p class="msg" id="cf-msg" role="alert"></p>${f('contact', 'Contact person', { hint: 'printed as Attn:' })}`)}
    ${dsec('', 'Address', '', addressFields('cf-', c, bindClient))}
    ${dsec('', 'Identifiers', 'printed on the invoice', idFields('cf-', c, bindClient, 'cid'))}
    ${langSection('cf-', c, bindClient, false, 'what their invoices and documents start in', (t, h, body) => dsec('', t, h, body))}
    ${dsec('', 'Contact', 'not printed', html`<div class="grid2">${f('email', 'Email', { type: 'email', hint: 'used by Send' })}${f('phone', 'Phone', { type: 'tel' })}</div>
      ${f('notes', 'Internal notes', { rows: 2 })}`)}
    ${dacts('Save client')}
  </form>`;
}
