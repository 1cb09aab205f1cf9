// The shell's own actions: tabs, the shared dialog, theme, sidebar and the issuer switcher.
import { E } from '../modules.js';
import { S } from '../state.js';
import { onChange, registerActions } from './actions.js';
import { closeDialog } from './dom.js';
import { setScope } from './scope.js';
import { render, syncDirty } from './screen.js';
import { toggleSide } from './side.js';
import { closeTab, showTab, tabByN } from './tabs.js';
import { currentTheme, nextTheme, setTheme } from './theme.js';

const { NO_NEED } = E;

registerActions('shell', {
  'tab-go': { need: NO_NEED, run: ({ v }) => showTab(tabByN(S, v)) },
  'tab-close': { need: NO_NEED, run: ({ v }) => closeTab(tabByN(S, v)) },
  'dlg-cancel': { need: NO_NEED, run: () => closeDialog('cancel') },
  'dlg-close': { need: NO_NEED, run: () => closeDialog() },
  'side-theme': {
    need: NO_NEED,
    run: () => {
      setTheme(nextTheme(currentTheme()));
      syncDirty();
    },
  },
  'side-toggle': {
    need: NO_NEED,
    run: () => {
      toggleSide();
      syncDirty();
      document.querySelector('[data-act="side-toggle"]')?.focus();
    },
  },
});

onChange((el) => el.id === 'scope', (el) => {
  setScope(el.value);
  render();
});
