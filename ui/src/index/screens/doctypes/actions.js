// The Document types page's actions: a new type in the builder and the language the types are
// shown in. The search, importing, forking, exporting and deleting are the template library's own.
import { toast } from '../../shell/dom.js';
import { onChange, registerActions } from '../../shell/actions.js';
import { setDocLang } from '../../shell/doc-types.js';
import { hasOpener, openScreen } from '../../shell/navigate.js';
import { render } from '../../shell/screen.js';
import { registerView } from '../../shell/views.js';
import { drawTypeThumbs, viewDocTypes } from './view.js';

export const DOCTYPE_MSG = Object.freeze({
  noBuilder: 'The document type builder is not available in this version.',
});

const onScreen = (id) => (el) => el.id === id;

/** Opens the builder on a new document type. */
function newDocType() {
  if (!hasOpener('builder-new-document-type')) {
    toast(DOCTYPE_MSG.noBuilder);
    return null;
  }
  return openScreen('builder-new-document-type');
}

registerView('doctypes', viewDocTypes, drawTypeThumbs);

registerActions('templates', {
  'doctype-new': { need: 'manageTemplates', run: () => newDocType() },
});

onChange(onScreen('dt-lang'), (el) => { setDocLang(el.value); render(); });
