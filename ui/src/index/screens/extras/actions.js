// The extras on the page: the loaders of the status and of the package's templates, and the
// install from a zip that the Data dialog offers.
import { EXTRAS_HOOKS, installExtras, loadExtraTemplates, loadExtras } from '../../data/extras.js';
import { LOADERS } from '../../data/load.js';
import { onChange, registerActions } from '../../shell/actions.js';
import { hasOpener, openScreen } from '../../shell/navigate.js';

LOADERS.extras = loadExtras;
LOADERS.extraTemplates = loadExtraTemplates;

// The Data dialog the install was started from shows again, with the new package.
EXTRAS_HOOKS.installed = (fromDataDialog) => {
  if (fromDataDialog && hasOpener('data-dialog')) openScreen('data-dialog');
};

registerActions('extras', {
  'extras-install': { need: 'admin', run: () => document.getElementById('extras-file')?.click() },
});

onChange((el) => el.id === 'extras-file', (el) => installExtras(el.files?.[0]));
