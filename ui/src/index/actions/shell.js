// The shell's own actions: tabs, the shared dialog, theme, sidebar, the issuer switcher and the
// data folder's Open folder button; and opening a saved invoice in its tab.
import { command, invoke } from '../bridge.js';
import { closeDialog, toast } from '../dom.js';
import { EDITORS } from '../editors.js';
import { errText } from '../helpers.js';
import { setScope } from '../scope.js';
import { render, syncDirty } from '../screen.js';
import { toggleSide } from '../side.js';
import { S } from '../state.js';
import { closeTab, openEditor, showTab, tabByN, tabOf } from '../tabs.js';
import { currentTheme, nextTheme, setTheme } from '../theme.js';
import { onChange, registerActions } from './registry.js';

async function openDataFolder() {
  if (!invoke()) return;
  try {
    await command('show_data_folder');
  } catch (e) {
    toast(`Could not open the folder: ${errText(e)}`);
  }
}

registerActions({
  'tab-go': ({ v }) => showTab(tabByN(S, v)),
  'tab-close': ({ v }) => closeTab(tabByN(S, v)),
  'dlg-cancel': () => closeDialog('cancel'),
  'dlg-close': () => closeDialog(),
  theme: () => {
    setTheme(nextTheme(currentTheme()));
    syncDirty();
  },
  'side-toggle': () => {
    toggleSide();
    syncDirty();
    document.querySelector('[data-act="side-toggle"]')?.focus();
  },
  'open-data': () => openDataFolder(),
  // A saved invoice opens in its tab, or in a new one beside the others.
  open: ({ id, inv }) => {
    if (!inv) return;
    const t = tabOf('edit', id);
    if (t) showTab(t);
    else openEditor('edit', { draft: EDITORS.edit.from(inv), dirty: false });
  },
});

onChange((el) => el.id === 'scope', (el) => {
  setScope(el.value);
  render();
});
