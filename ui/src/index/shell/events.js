// The page's delegated listeners: one per event type on the document. Clicks run the action
// named by data-act after the rights check; forms run data-submit; change and input go to the
// rows the screens registered. After each of them the unsaved flag and sidebar follow.
import { ACTIONS, CHANGES, INPUTS, SUBMITS } from './actions.js';
import { toast } from './dom.js';
import { handleKey } from './keyboard.js';
import { lockSubmit } from './lock.js';
import { onContextMenu, watchMenu } from './menu.js';
import { E } from '../modules.js';
import { may, needOf, who } from './rights.js';
import { isLocked, route, syncDirty } from './screen.js';
import { S } from '../state.js';
import { closeTab, keepScroll, shownTab, stepTab } from './tabs.js';

/** Said when a button names an action no screen registered: a fault of the page, never a plan. */
export const NO_ACTION = 'This button does nothing.';

let syncQueued = false;
function afterEvent() {
  if (syncQueued) return;
  syncQueued = true;
  queueMicrotask(() => {
    syncQueued = false;
    syncDirty();
  });
}

function onClick(e) {
  const el = e.target.closest?.('[data-act]');
  if (!el) return;
  const { act, id, v } = el.dataset;
  const need = needOf(act, v);
  if (!may(need)) {
    e.preventDefault();
    toast(E.whyNot(who(), need));
    return;
  }
  const action = ACTIONS[act];
  if (action) {
    const inv = id ? S.invoices.find((i) => i.id === id) : undefined;
    action.run({ el, act, id, v, inv, event: e });
  } else if (el.tagName !== 'A') {
    toast(NO_ACTION);
  }
  afterEvent();
}

function onSubmit(e) {
  const form = e.target;
  if (form.method !== 'dialog') e.preventDefault();
  if (form.id === 'lk-form') lockSubmit(form.dataset.mode);
  else SUBMITS[form.dataset.submit]?.(form, e);
}

function runRows(rows, e) {
  const el = e.target;
  const row = rows.find(([test]) => test(el));
  if (!row) return;
  row[1](el, e);
  if (el.type === 'file') el.value = '';
}

/** Redraws through `redraw` and puts the focus and the caret back into the field with the same id. */
export function keepCaret(el, redraw) {
  const { id, selectionStart: a, selectionEnd: b } = el;
  redraw();
  const again = id && document.getElementById(id);
  if (again) {
    again.focus();
    try {
      again.setSelectionRange(a, b);
    } catch {
      // Some fields have no caret.
    }
  }
}

function onKey(e) {
  if (isLocked()) return;
  handleKey(e, {
    step: (by) => stepTab(by),
    closeShown: () => closeTab(shownTab(S)),
  });
}

// The webview's autofill must never offer what was typed in another form (another issuer's
// address, a client's) nor keep it.
function onFocus(e) {
  const el = e.target;
  if (!el.matches?.('input:not([type="password"]), textarea') || el.hasAttribute('autocomplete')) return;
  if (el.tagName === 'TEXTAREA' || ['text', 'email', 'tel', 'url', 'search', 'number', ''].includes(el.type)) {
    el.setAttribute('autocomplete', 'off');
  }
}

export function watchEvents() {
  document.addEventListener('click', onClick);
  document.addEventListener('submit', onSubmit);
  document.addEventListener('change', (e) => { runRows(CHANGES, e); afterEvent(); });
  document.addEventListener('input', (e) => { runRows(INPUTS, e); afterEvent(); });
  document.addEventListener('keydown', onKey);
  document.addEventListener('contextmenu', onContextMenu);
  document.addEventListener('focusin', onFocus);
  window.addEventListener('scroll', keepScroll, { passive: true });
  window.addEventListener('hashchange', route);
  watchMenu();
}
