// The editor pages as the shell draws them until the invoice, issuer, document and studio
// screens register their own: the heading with its unsaved flag, a small form of the fields the
// shell knows, and the invoice's live preview. Enough to keep tabs, walls and the close guard
// working on real editors.
import { onInput, registerActions } from '../actions/registry.js';
import { EDITORS } from '../editors.js';
import { render } from '../screen.js';
import { leaveTab } from '../tabs.js';
import { html } from '../html.js';
import { E } from '../modules.js';
import { showRender } from '../previews.js';
import { issuerFor, issuerOf } from '../scope.js';
import { S } from '../state.js';
import { crumbs, dirtyBits } from './common.js';
import { registerView } from './registry.js';

const memoryNote = (what) => S.memory
  && html`<p class="note">Changes cannot be saved right now, so this ${what} will be lost when you close the app.</p>`;

function viewEdit() {
  const d = S.draft;
  const title = d.id ? `Invoice ${d.number ?? ''}` : 'New invoice';
  return html`${crumbs([['Invoices', 'invoices']], d.id ? `No. ${d.number ?? ''}` : 'New invoice')}
    <div class="phead"><h1>${title}</h1>${dirtyBits('discard')}</div>
    ${memoryNote('invoice')}
    <div class="editor">
      <div class="form">
        <section class="box"><h2>Details</h2>
          <div class="grid2">
            <label>Invoice number<input id="f-number" data-f="number" value="${d.number ?? ''}"></label>
            <label>From<input value="${issuerOf(d.issuerId)?.name ?? ''}" disabled></label>
          </div>
          <div class="grid2">
            <label>Invoice date<input type="date" id="f-date" data-f="date" value="${d.date ?? ''}"></label>
            <label>Due date<input type="date" id="f-due" data-f="due" value="${d.due ?? ''}"></label>
          </div>
        </section>
        <section class="box"><h2>Notes</h2>
          <label>Shown on the invoice, optional<textarea id="f-notes" data-f="notes" rows="3">${d.notes ?? ''}</textarea></label>
        </section>
      </div>
      <div class="preview"><div id="sheet" aria-live="polite"></div>
        <p class="hint">Live preview. The PDF is drawn from exactly these pages.</p></div>
    </div>`;
}

const previewInvoice = () => {
  const d = S.draft;
  if (!d) return;
  const iss = E.effectiveIssuer(d, issuerFor(d));
  showRender('sheet', { ...d, client: d.client ?? { name: '' } }, iss, 'Invoice preview', { keepOnError: true });
};

function viewIssuer() {
  const d = S.idraft;
  const saved = d.id ? issuerOf(d.id) : null;
  const name = saved?.name || (d.id ? d.name : '') || 'New issuer';
  return html`${crumbs([['Your companies', 'issuers']], name)}
    <div class="phead"><h1>${name}</h1>${dirtyBits('issuer-discard')}</div>
    ${memoryNote('issuer')}
    <div class="editor"><div class="form"><section class="box"><h2>Sender</h2>
      <label>Name<input id="co-name" data-co="name" value="${d.name ?? ''}"></label>
    </section></div><div class="preview"></div></div>`;
}

function viewSimple(title, trail) {
  return () => html`${crumbs([trail], title)}<div class="phead"><h1>${title}</h1>${dirtyBits('discard')}</div>`;
}

registerView('edit', viewEdit, previewInvoice);
registerView('issuer', viewIssuer);
registerView('doc', () => viewSimple(S.ddraft?.title || 'Document', ['Documents', 'documents'])());
registerView('studio', viewSimple('Template studio', ['Invoice designs', 'templates']));

onInput((el) => S.view === 'edit' && S.draft && el.dataset.f, (el) => {
  S.draft[el.dataset.f] = el.value;
  if (el.dataset.f === 'number') S.draft.numberTouched = true;
  S.dirty = true;
  previewInvoice();
});

onInput((el) => S.view === 'issuer' && S.idraft && el.dataset.co, (el) => {
  S.idraft[el.dataset.co] = el.value;
  S.idirty = true;
});

// Discarding in these editors: a saved record is read again, a new one's tab closes.
function discard(kind, list, fallback) {
  const field = { edit: 'draft', issuer: 'idraft' }[kind];
  const d = S[field];
  const saved = d?.id ? S[list].find((r) => r.id === d.id) : null;
  if (!saved) return leaveTab(kind, fallback);
  S[field] = EDITORS[kind].from(saved);
  S[kind === 'edit' ? 'dirty' : 'idirty'] = false;
  render();
}

registerActions({
  discard: () => discard('edit', 'invoices', 'invoices'),
  'issuer-discard': () => discard('issuer', 'issuers', 'issuers'),
});
