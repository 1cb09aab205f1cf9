// The editor pages as the shell draws them until the document screen registers its
// own: the heading with its unsaved flag. Enough to keep tabs and the close guard working. The
// invoice editor and the issuer page are drawn by their own screens (screens/invoices,
// screens/issuers).
import { html } from '../../rules/html.js';
import { S } from '../../state.js';
import { crumbs, dirtyBits } from '../../shell/view-parts.js';
import { registerView } from '../../shell/views.js';

function viewSimple(title, trail, discard) {
  return () => html`${crumbs([trail], title)}<div class="phead"><h1>${title}</h1>${dirtyBits(discard)}</div>`;
}

registerView('doc', () => viewSimple(S.ddraft?.title || 'Document', ['Documents', 'documents'], 'doc-discard')());
