// The list pages as the shell draws them until their screens register richer ones: each section
// with its heading, its empty state and a plain list of what is there. The invoice list, the
// clients and the issuers pages are drawn by their own screens (screens/invoices, clients,
// issuers).
import { html } from '../../rules/html.js';
import { E } from '../../modules.js';
import { inScope } from '../../shell/scope.js';
import { S } from '../../state.js';
import { emptyCard, loadingCard, notes, pageHead } from '../../shell/view-parts.js';
import { registerView } from '../../shell/views.js';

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
  persons: {
    title: 'People', add: ['Add person', 'pers-new'],
    empty: ['No people yet', 'The people your documents name, such as signatories and contacts, are kept here.'],
    rows: () => inScope(S.persons), name: (p) => p.name || 'Unnamed person',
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

for (const [view, spec] of Object.entries(SECTIONS)) registerView(view, section(spec));
