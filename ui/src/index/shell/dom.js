// The page's fixed elements and the few operations on them that every screen shares: toasts,
// the one shared dialog (`ask`), and replacing markup only when it changed.
import { esc } from '../rules/html.js';

export const $ = (id) => document.getElementById(id);
export const appEl = () => $('app');
export const dlg = () => $('dlg');

const TOAST_MS = 3600;
let toastTimer = 0;

/** Shows msg as the one-line message at the bottom; "" hides it. It clears itself after 3600 ms. */
export function toast(msg) {
  const el = $('toast');
  if (!el) return;
  clearTimeout(toastTimer);
  el.textContent = msg ?? '';
  const popover = typeof el.showPopover === 'function';
  // Hidden and shown again, so the toast comes above a dialog opened after it.
  if (popover && el.matches(':popover-open')) el.hidePopover();
  if (!msg) return;
  if (popover) el.showPopover();
  toastTimer = setTimeout(() => {
    el.textContent = '';
    if (popover && el.matches(':popover-open')) el.hidePopover();
  }, TOAST_MS);
}

const lastHtml = new WeakMap();

/**
 * Replaces el's content only when the markup differs from what this function put there last, so
 * an open select in the sidebar survives the redraw after every click.
 */
export function setHtml(el, markup) {
  const text = String(markup);
  if (!el || lastHtml.get(el) === text) return false;
  el.innerHTML = text;
  lastHtml.set(el, text);
  return true;
}

// One entry per showing of the dialog whose close event has not arrived yet, oldest first. The
// close event comes a moment after close(): when another dialog is opened meanwhile, the late
// event belongs to the earlier showing, not to the new one.
const showings = [];
let watching = false;

function dialogClosed() {
  const showing = showings.shift();
  if (showing && !showing.done) {
    showing.done = true;
    showing.onClose?.(dlg().returnValue);
  }
}

/** Closes the shared dialog, answering a pending question with "no". */
export function closeDialog(value = '') {
  const d = dlg();
  if (!d?.open) return;
  d.close(value);
  const showing = showings[showings.length - 1];
  if (showing && !showing.done) {
    showing.done = true;
    showing.onClose?.(value);
  }
}

/**
 * Opens the shared dialog with markup. `onClose` gets the dialog's return value once.
 * Buttons with data-act dlg-cancel close it with "cancel" (the shell's action).
 */
export function openDialog(markup, { wide = false, onClose } = {}) {
  const d = dlg();
  if (!watching) {
    d.addEventListener('close', dialogClosed);
    watching = true;
  }
  // A showing replaced here, or closed with its close event still to come, is answered now:
  // by then the dialog's return value is the new showing's.
  const value = d.open ? 'cancel' : d.returnValue;
  if (d.open) d.close('cancel');
  for (const showing of showings) {
    if (!showing.done) {
      showing.done = true;
      showing.onClose?.(value);
    }
  }
  d.className = wide ? 'wide' : '';
  d.innerHTML = String(markup);
  showings.push({ onClose, done: false });
  d.returnValue = '';
  d.showModal();
  return d;
}

/**
 * A yes/no question in the shared dialog; resolves true for the ok button. The buttons answer at
 * once on click: the dialog's close event can come late while another modal dialog is open.
 */
export function ask(title, body, ok, danger = false) {
  return new Promise((resolve) => {
    let answered = false;
    const answer = (v) => {
      if (!answered) {
        answered = true;
        resolve(v);
      }
    };
    const d = openDialog(
      `<form method="dialog" class="ask"><h2>${esc(title)}</h2><p>${esc(body)}</p>`
      + '<div class="acts"><button type="button" class="btn" value="cancel" data-ask="no">Cancel</button>'
      + `<button type="submit" class="btn ${danger ? 'danger primary' : 'primary'}" value="ok" data-ask="yes" autofocus>${esc(ok)}</button></div></form>`,
      { onClose: (v) => answer(v === 'ok') },
    );
    d.querySelector('[data-ask="no"]').addEventListener('click', () => { answer(false); d.close('cancel'); });
    d.querySelector('[data-ask="yes"]').addEventListener('click', (e) => { e.preventDefault(); answer(true); d.close('ok'); });
  });
}

/** A message dialog with a title and lines. */
export function info(title, lines) {
  openDialog(`<form method="dialog" class="ask"><h2>${esc(title)}</h2>${lines.map((l) => `<p>${esc(l)}</p>`).join('')}`
    + '<div class="acts"><button type="submit" class="btn primary" value="ok" autofocus>OK</button></div></form>');
}
