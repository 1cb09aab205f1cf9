// The Document types page's actions: a new type in the builder, the search and the language the
// types are shown in. Importing, forking, exporting and deleting are the template library's own.
import { E } from '../../modules.js';
import { toast } from '../../shell/dom.js';
import { keepCaret } from '../../shell/events.js';
import { onChange, onInput, registerActions } from '../../shell/actions.js';
import { setDocLang } from '../../shell/doc-types.js';
import { hasOpener, openScreen } from '../../shell/navigate.js';
import { render } from '../../shell/screen.js';
import { registerView } from '../../shell/views.js';
import { S } from '../../state.js';
import { viewDocTypes } from './view.js';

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

registerView('doctypes', viewDocTypes);

registerActions('templates', {
  'doctype-new': { need: 'manageTemplates', run: () => newDocType() },
  'doctype-search-clear': { need: E.NO_NEED, run: ({ event }) => { event?.preventDefault(); S.dtq = ''; render(); } },
});

onInput(onScreen('dt-q'), (el) => keepCaret(el, () => { S.dtq = el.value; render(); }));
onChange(onScreen('dt-lang'), (el) => { setDocLang(el.value); render(); });
