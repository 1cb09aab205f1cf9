// The page's shell (index.js, no global). Its parts, in folders:
//   rules/    pure decisions on the state and records: no DOM, no bridge (node tests load them)
//   data/     the bridge, loading the workspace, the save queue and record operations, settings
//   shell/    state on screen: rendering, tabs, the sidebar, rights, dialogs, menus, keys, sign-in
//   screens/  one folder per screen with its views and actions; screens/index.js lists them
// Screens plug in through the shell's registries (views, actions, openers, editors, loaders and
// render steps) and never import each other. Other bundles are reached through modules.js only.
import './screens/index.js';
import { registerActions, registerSubmits, onChange, onInput } from './shell/actions.js';
import { del, persist, put, saves } from './data/saving.js';
import { lastUsed, setNow } from './shell/idle.js';
import { ask, toast } from './shell/dom.js';
import { registerEditor } from './shell/editors.js';
import { openScreen } from './shell/navigate.js';
import { LOADERS, loadAll } from './data/load.js';
import { RENDER_STEPS, go, render } from './shell/screen.js';
import { start } from './shell/start.js';
import { S } from './state.js';
import { forgetMedia, loadMedia } from './data/media.js';
import { aiMaskCalls } from './data/extras.js';
import { closeTab, closeTabs, openEditor, showTab, stepTab } from './shell/tabs.js';
import { registerView } from './shell/views.js';

export { registerActions, registerSubmits, onChange, onInput, registerEditor, registerView, LOADERS, RENDER_STEPS };

/**
 * Hooks for end-to-end tests, on window.__tarnwickTest only while a test drives the window
 * (navigator.webdriver): the state and the operations the screens use, so a test can make
 * edits that no screen offers yet.
 */
export const __test = Object.freeze({
  S, put, del, persist, saves, render, go, loadAll, openEditor, showTab, closeTab, closeTabs, stepTab, ask, toast, openScreen,
  idle: Object.freeze({ setNow, lastUsed }),
  reloadMedia: loadMedia,
  forgetMedia,
  aiMaskCalls,
});

if (globalThis.navigator?.webdriver === true) {
  Object.defineProperty(globalThis, '__tarnwickTest', { value: __test });
}

start(globalThis.__TARNWICK__);
