// The page's keyboard shortcuts. The tab shortcuts are a fixed table; screens add their own keys
// (the studio's arrows, saving a template) as rows of KEY_ROWS.
import { S } from '../state.js';

/** [name, key, shift, shortcut]: the tab keys. Ctrl (or Meta) held and Alt not held. */
export const TAB_KEYS = Object.freeze([
  ['next tab', 'Tab', false, 'tab-next'],
  ['previous tab', 'Tab', true, 'tab-prev'],
  ['next tab', 'PageDown', null, 'tab-next'],
  ['previous tab', 'PageUp', null, 'tab-prev'],
  ['close tab', 'w', false, 'tab-close'],
]);

/**
 * The key's name: single characters in lower case (a "W" with Caps Lock is still w). Shift+Tab
 * arrives from GTK as ISO_Left_Tab, which the webview reports as "Unidentified": its code names it.
 */
function keyName(e) {
  if (e.key === 'Unidentified' && typeof e.code === 'string') return e.code.replace(/^Key(\w)$/, (_, c) => c.toLowerCase());
  return e.key.length === 1 ? e.key.toLowerCase() : e.key;
}

/**
 * The tab shortcut of a key press, or null. The Meta key counts as Ctrl; Alt cancels; Shift must
 * match where a row says (null: either).
 */
export function tabShortcut(e) {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  const key = keyName(e);
  const row = TAB_KEYS.find(([, k, shift]) => k === key && (shift === null || shift === Boolean(e.shiftKey)));
  return row ? row[3] : null;
}

/** Rows of the screens' own keys: [test(event), run(event)]; the first that matches runs. */
export const KEY_ROWS = [];

export const dialogOpen = () => Boolean(document.querySelector('dialog[open]'));

/**
 * Handles a key press on the page; `ops` gives the tab operations {step(by), closeShown()}.
 * Returns true when the key was used.
 */
export function handleKey(e, ops) {
  const shortcut = tabShortcut(e);
  if (shortcut) {
    if (!S.loaded || dialogOpen()) return false;
    e.preventDefault();
    if (shortcut === 'tab-next') ops.step(1);
    else if (shortcut === 'tab-prev') ops.step(-1);
    else ops.closeShown();
    return true;
  }
  // Enter on a focused list row opens its record.
  const t = e.target;
  if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey && !e.altKey && t?.matches?.('tr[data-act][data-id], [role="row"][data-act]')) {
    e.preventDefault();
    t.click();
    return true;
  }
  for (const [test, run] of KEY_ROWS) {
    if (test(e)) {
      run(e);
      return true;
    }
  }
  return false;
}
