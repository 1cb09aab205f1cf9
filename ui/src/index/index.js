// The page's shell (index.js, no global): state, views, start-up, the save queue, tabs, actions,
// keyboard, the right-click menu and panel walls. The screens plug in through the registries:
// views (views/registry.js), actions (actions/registry.js), editors (editors.js), loaders
// (load.js) and render steps (screen.js). Other bundles are reached through modules.js only.
import './actions/shell.js';
import './views/lists.js';
import './views/editors.js';
import './actions/invoices.js';
import './actions/issuers.js';
import './actions/clients.js';
import './actions/protection.js';
import './actions/people.js';
import './actions/activity.js';
import { registerActions, registerSubmits, onChange, onInput } from './actions/registry.js';
import { del, persist, put, saves } from './data.js';
import { lastUsed, setNow } from './idle.js';
import { ask, toast } from './dom.js';
import { registerEditor } from './editors.js';
import { LOADERS, loadAll } from './load.js';
import { RENDER_STEPS, go, render } from './screen.js';
import { start } from './start.js';
import { S } from './state.js';
import { closeTab, closeTabs, openEditor, showTab, stepTab } from './tabs.js';
import { registerView } from './views/registry.js';

export { registerActions, registerSubmits, onChange, onInput, registerEditor, registerView, LOADERS, RENDER_STEPS };

/**
 * Hooks for end-to-end tests, on window.__tarnwickTest only while a test drives the window
 * (navigator.webdriver): the state and the operations the screens use, so a test can make
 * edits that no screen offers yet.
 */
export const __test = Object.freeze({
  S, put, del, persist, saves, render, go, loadAll, openEditor, showTab, closeTab, closeTabs, stepTab, ask, toast,
  idle: Object.freeze({ setNow, lastUsed }),
});

if (globalThis.navigator?.webdriver === true) {
  Object.defineProperty(globalThis, '__tarnwickTest', { value: __test });
}

start(globalThis.__TARNWICK__);
