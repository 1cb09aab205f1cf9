// Start-up in its fixed order, and the guard on closing the window: unsaved work is asked about,
// and saves that are queued or still running are waited for before the window goes.
import { command, connect, currentWindow, invoke } from '../data/bridge.js';
import { saves } from '../data/saving.js';
import { ask, closeDialog, openDialog, toast } from './dom.js';
import { studioDirty } from './editors.js';
import { watchEvents } from './events.js';
import { anyDirty, onEnter, refreshVault, showLock } from './lock.js';
import { builtinsOnly, loadAll, loadFonts, markReady, startLibraries, stepMark, takeEarlyData } from '../data/load.js';
import { fontsReady, startFonts } from './previews.js';
import { loadLateLibraries } from '../data/scripts.js';
import { R } from '../modules.js';
import { setScope, storedScope } from './scope.js';
import { isLocked, render, viewOfHash } from './screen.js';
import { watchSplits } from './splits.js';
import { S } from '../state.js';
import { tabDirty } from '../rules/tab-rules.js';
import { startTheme } from './theme.js';

/** The question before closing with unsaved work. */
function closeQuestion() {
  const n = S.tabs.filter((t) => tabDirty(S, t, () => studioDirty(S))).length;
  const what = isLocked() || n <= 1 ? 'Unsaved changes' : `${n} tabs have unsaved changes that`;
  return `${what} will be discarded.`;
}

/**
 * Guards the window's close: asks about unsaved work, then waits until every queued save has
 * run, so a change made just before closing is on disk when the window goes.
 */
export function watchClose(win) {
  let busy = false;
  win.onCloseRequested(async (event) => {
    event.preventDefault();
    if (busy) return;
    busy = true;
    try {
      if (anyDirty()) {
        closeDialog();
        if (!(await ask('Close Tarnwick?', closeQuestion(), 'Discard and close', true))) return;
      }
      if (saves.waiting > 0) toast('Saving your changes…');
      if (!(await saves.settled())) {
        const yes = await ask('Close Tarnwick?', 'Your latest changes could not be saved, so they will be lost.', 'Close anyway', true);
        if (!yes) return;
      }
      await win.destroy();
    } finally {
      busy = false;
    }
  });
}

/**
 * Says once, over whatever start-up shows, that the window had to be loaded again because its
 * page stopped working.
 */
function sayReloaded() {
  openDialog('<form method="dialog" class="ask" id="reloaded"><h2>The window was reloaded</h2>'
    + '<p>The window stopped working and had to be loaded again; changes that were not saved yet may be lost.</p>'
    + '<div class="acts"><button type="submit" class="btn primary" value="ok" autofocus>OK</button></div></form>');
}

/** Starts the page. */
export async function start(framework) {
  try {
    await startUp(framework);
  } finally {
    if (framework?.window?.reloaded === true) sayReloaded();
    // The first view is drawn (or sign-in shown): now the libraries it did not need, then the
    // writer's fonts. "tarnwick-idle" tells automation that no start-up script is still to come.
    loadLateLibraries(() => R.librariesLoaded())
      .then(() => fontsReady())
      .finally(() => performance.mark?.('tarnwick-idle'));
  }
}

async function startUp(framework) {
  stepMark('page-start');
  // The head's early answer counts only for the first read, and only when nothing stands before
  // it (no sign-in, no password change, no vault error); every other way drops it here.
  const early = takeEarlyData();
  S.scope = storedScope();
  const hashView = viewOfHash(location.hash);
  if (hashView !== 'edit' && hashView !== 'issuer') S.view = hashView;
  // The window's interface first: the stored theme is also the title bar's.
  connect(framework);
  startTheme();
  watchEvents();
  watchSplits(document.getElementById('app'));
  render();

  startFonts(loadFonts).then((fonts) => { S.fonts = fonts; });
  startLibraries();

  if (!invoke()) {
    S.memory = true;
    setScope(S.scope);
    await builtinsOnly();
    S.loaded = true;
    render();
    markReady();
    return;
  }
  const win = currentWindow();
  if (win?.onCloseRequested) watchClose(win);
  onEnter(loadAll);

  // Both questions go out together (neither changes anything) and are taken in order.
  const dataPath = command('data_path').catch(() => '');
  const vault = refreshVault().catch(() => { S.vault = null; });
  S.dataPath = await dataPath;
  await vault;
  stepMark('vault-known');
  const v = S.vault;
  if (v?.protected && v.error) {
    S.loadError = String(v.error);
    S.memory = true;
    await builtinsOnly();
    S.loaded = true;
    render();
    markReady();
    return;
  }
  if (v?.protected && !v.me) return showLock('signin');
  if (v?.protected && v.me?.mustChange) return showLock('change');
  await loadAll(early);
}
