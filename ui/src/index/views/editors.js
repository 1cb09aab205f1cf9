// The editor pages as the shell draws them until the document and studio screens register their
// own: the heading with its unsaved flag. Enough to keep tabs and the close guard working. The
// invoice editor and the issuer page are drawn by their own screens (invoice-editor.js,
// issuers.js).
import { html } from '../html.js';
import { S } from '../state.js';
import { crumbs, dirtyBits } from './common.js';
import { registerView } from './registry.js';

function viewSimple(title, trail) {
  return () => html`${crumbs([trail], title)}<div class="phead"><h1>${title}</h1>${dirtyBits('discard')}</div>`;
}

registerView('doc', () => viewSimple(S.ddraft?.title || 'Document', ['Documents', 'documents'])());
registerView('studio', viewSimple('Template studio', ['Invoice designs', 'templates']));
