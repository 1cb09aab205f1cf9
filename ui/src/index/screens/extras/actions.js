// The extras on the page: the loaders of the status and of the package's templates, and the
// install from a zip that the Data dialog offers.
import { EXTRAS_HOOKS, installExtras, loadExtraTemplates, loadExtras } from '../../data/extras.js';
import { LOADERS } from '../../data/load.js';
import { onChange, registerActions } from '../../shell/actions.js';
import { hasOpener, openScreen } from '../../shell/navigate.js';

LOADERS.extras = loadExtras;
LOADERS.extraTemplates = loadExtraTemplates;

// The Data dialog is drawn again after an install when it is the dialog on show.
EXTRAS_HOOKS.installed = () => {
  if (document.querySelector('dialog[open] #extras-file') && hasOpener('data-dialog')) openScreen('data-dialog');
};

registerActions('extras', {
  'extras-install': { need: 'admin', run: () => document.getElementById('extras-file')?.click() },
});

onChange((el) => el.id === 'extras-file', (el) => installExtras(el.files?.[0]));
