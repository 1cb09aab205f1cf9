// The Document types page's actions: a new type in the builder and the language the types are
// shown in. The search, importing, forking, exporting and deleting are the template library's own.
import { onChange, registerActions } from '../../shell/actions.js';
import { setDocLang } from '../../shell/doc-types.js';
import { openScreen } from '../../shell/navigate.js';
import { render } from '../../shell/screen.js';
import { registerView } from '../../shell/views.js';
import { drawTypeThumbs, viewDocTypes } from './view.js';

const onScreen = (id) => (el) => el.id === id;

registerView('doctypes', viewDocTypes, drawTypeThumbs);

registerActions('templates', {
  'doctype-new': { need: 'manageTemplates', run: () => openScreen('builder-new-document-type') },
});

onChange(onScreen('dt-lang'), (el) => { setDocLang(el.value); render(); });
