// The right-click menu: the actions of what was clicked, taken from the buttons the screen drew
// (so already filtered by the person's rights), or what the section makes. Shift+right-click and
// text fields keep the webview's own menu.
import { appEl, toast } from './dom.js';
import { html } from '../rules/html.js';
import { may, needOf } from './rights.js';
import { navOf } from './screen.js';
import { S } from '../state.js';
import { closeTab, closeTabs, showTab, shownTab, stepTab, tabByN } from './tabs.js';
import { tabDirty } from '../rules/tab-rules.js';
import { studioDirty } from './editors.js';
import { dialogOpen } from './keyboard.js';

export const LINE = Object.freeze({ line: true });

/** Drops lines at the start, at the end and after another line. */
export function tidyItems(items) {
  const out = [];
  for (const it of items) {
    if (it.line && (!out.length || out[out.length - 1].line)) continue;
    out.push(it);
  }
  while (out.length && out[out.length - 1].line) out.pop();
  return out;
}

/** Where a menu of w x h goes for a pointer at x, y in a window of W x H: never closer than 4 px to an edge. */
export function menuPosition(x, y, w, h, W, H) {
  const left = Math.max(4, Math.min(x, W - w - 4));
  const top = Math.max(4, y + h > H - 4 ? y - h : y);
  return { left, top };
}

const canRun = (items) => items.some((it) => it.run && !it.off);

/** What each section makes first in its general menu: [act, label, only on its own page]. */
export const MAKES = Object.freeze({
  invoices: [['invoice-new', 'New invoice']],
  documents: [['doc-new', 'New document']],
  clients: [['client-new', 'New client']],
  persons: [['pers-new', 'Add person']],
  issuers: [['issuer-new', 'New issuer']],
  templates: [['tpl-new', 'New template'], ['tpl-import', 'Import template zip…', true]],
  doctypes: [['doctype-new', 'New document type'], ['tpl-import', 'Import document type zip…', true]],
  languages: [['lang-import', 'Import a language file…', true]],
  media: [['media-add', 'Add images…']],
  people: [['person-new', 'Add user']],
});

/** Menus of other screens: template(target) gives the studio rail's menu, or null. */
export const MENU_HOOKS = { template: () => null, lock: null };

let focusBefore = null;
let shownItems = [];

const menuEl = () => document.getElementById('cmenu');

export function closeMenu(refocus) {
  const el = menuEl();
  if (!el || el.hidden) return;
  el.hidden = true;
  el.innerHTML = '';
  shownItems = [];
  if (refocus) focusBefore?.focus?.();
}

/** Opens the menu at x, y; false (and nothing shown) when no item can run. */
export function openMenu(items, x, y) {
  const list = tidyItems(items);
  if (!canRun(list)) return false;
  focusBefore = document.activeElement;
  shownItems = list;
  const el = menuEl();
  el.innerHTML = String(html`${list.map((it, i) => {
    if (it.line) return html`<hr>`;
    if (it.head) return html`<div class="head" role="presentation">${it.head}</div>`;
    return html`<button type="button" role="menuitem" data-mi="${i}"${it.danger ? html` class="danger"` : ''}${it.off ? html` disabled` : ''}><span>${it.label}</span>${it.key && html`<span class="key">${it.key}</span>`}</button>`;
  })}`);
  el.hidden = false;
  const { left, top } = menuPosition(x, y, el.offsetWidth, el.offsetHeight, window.innerWidth, window.innerHeight);
  el.style.left = `${left}px`;
  el.style.top = `${top}px`;
  el.querySelector('button:not(:disabled)')?.focus();
  return true;
}

/** Runs an action as a click on a button with that data-act and data-id would. */
export function runAct(act, id) {
  const b = document.createElement('button');
  b.type = 'button';
  b.hidden = true;
  b.dataset.act = act;
  if (id) b.dataset.id = id;
  appEl().append(b);
  b.click();
  b.remove();
}

const labelOf = (el) => (el.getAttribute('aria-label') || el.textContent || '').replace(/\s+/g, ' ').trim();

function visible(el) {
  if (el.disabled || !el.getClientRects().length) return false;
  return !el.closest('[hidden], .no-right');
}

/**
 * Clicks the button a menu item was made from. When the screen was drawn again while the menu was
 * open, that button has left the page: the same action on the redrawn screen is clicked instead,
 * and nothing happens when the screen no longer offers it.
 */
function clickLive(el) {
  if (el.isConnected) return el.click();
  const { act, id = '', v = '' } = el.dataset;
  const twin = [...appEl().querySelectorAll('[data-act]')]
    .find((x) => x.dataset.act === act && (x.dataset.id ?? '') === id && (x.dataset.v ?? '') === v);
  twin?.click();
}

const RECORD = 'tr, .card, .icard, .tcard';

/**
 * The record under the pointer: the nearest row or card, when its actions name exactly one
 * record. A row of the table's head, or the card around a whole table, is no record: a menu made
 * from it would offer every row's buttons.
 */
export function recordOf(target) {
  const el = target?.closest?.(RECORD);
  if (!el || !appEl()?.contains(el) || el.querySelector(RECORD)) return null;
  const acts = [el, ...el.querySelectorAll('[data-act][data-id]')].filter((x) => x.matches('[data-act][data-id]'));
  return new Set(acts.map((x) => x.dataset.id)).size === 1 ? el : null;
}

function recordMenu(rec) {
  const seen = new Set();
  const safe = [];
  const danger = [];
  const candidates = [...(rec.matches('[data-act][data-id]') ? [rec] : []), ...rec.querySelectorAll('button[data-act], a[data-act]')];
  for (const el of candidates) {
    const { act, id = '', v = '' } = el.dataset;
    const k = `${act}|${id}|${v}`;
    if (seen.has(k) || !visible(el)) continue;
    let label = el.tagName === 'TR' ? 'Open' : labelOf(el);
    if (el.classList.contains('thumb')) label = label.split(' ')[0];
    if (!label) continue;
    seen.add(k);
    (el.classList.contains('danger') ? danger : safe).push({ label, run: () => clickLive(el), danger: el.classList.contains('danger') });
  }
  const inv = rec.dataset.act === 'inv-open' ? S.invoices.find((i) => i.id === rec.dataset.id) : null;
  if (inv) {
    if (may(needOf('inv-dup'))) safe.push({ label: 'Duplicate', run: () => runAct('inv-dup', inv.id) });
    if (may(needOf('inv-del'))) danger.push({ label: 'Delete…', run: () => runAct('inv-del', inv.id), danger: true });
  }
  const items = [...safe, LINE, ...danger];
  return inv ? [{ head: `Invoice ${inv.number ?? ''}` }, ...items] : items;
}

function tabMenu(t) {
  const others = S.tabs.filter((x) => x !== t);
  const right = S.tabs.slice(S.tabs.indexOf(t) + 1);
  const clean = S.tabs.filter((x) => !tabDirty(S, x, () => studioDirty(S)));
  return [
    { label: 'Show', run: () => showTab(t) },
    LINE,
    { label: 'Close', key: t === shownTab(S) ? 'Ctrl+W' : '', run: () => closeTab(t) },
    { label: 'Close other tabs', off: !others.length, run: () => closeTabs(others) },
    { label: 'Close tabs to the right', off: !right.length, run: () => closeTabs(right) },
    { label: 'Close tabs without changes', off: !clean.length, run: () => closeTabs(clean) },
    { label: 'Close all tabs', run: () => closeTabs([...S.tabs]) },
  ];
}

function generalMenu(section) {
  const items = [];
  if (S.loaded) {
    const rows = [...(MAKES[section] ?? [])];
    if (section !== 'invoices') rows.push(['invoice-new', 'New invoice']);
    for (const [act, label, ownPage] of rows) {
      if (ownPage && S.view !== section) continue;
      if (!may(needOf(act))) continue;
      items.push({ label, run: () => runAct(act) });
    }
  }
  items.push(LINE);
  if (shownTab(S)) items.push({ label: 'Close this tab', key: 'Ctrl+W', run: () => closeTab(shownTab(S)) });
  if (S.tabs.length > 1) items.push({ label: 'Next tab', key: 'Ctrl+Tab', run: () => stepTab(1) });
  items.push(LINE);
  if (S.vault?.protected && S.vault.me && MENU_HOOKS.lock) items.push({ label: 'Lock', run: () => MENU_HOOKS.lock('button') });
  return items;
}

function copyItems() {
  const text = String(globalThis.getSelection?.() ?? '').trim();
  if (!text) return [];
  const copy = () => navigator.clipboard.writeText(text).catch(() => toast('Could not copy.'));
  return [{ label: 'Copy', key: 'Ctrl+C', run: copy }, LINE];
}

const OWN_MENU = 'input, textarea, select, [contenteditable=""], [contenteditable="true"], .cm-editor';

/** The document's context-menu event. */
export function onContextMenu(e) {
  closeMenu(false);
  if (e.shiftKey || e.target.closest?.(OWN_MENU)) return;
  e.preventDefault();
  if (document.body.classList.contains('locked') || dialogOpen()) return;
  const tabEl = e.target.closest('.wtab');
  const rec = tabEl ? null : recordOf(e.target);
  let items = [];
  if (tabEl) items = tabMenu(tabByN(S, tabEl.querySelector('[data-v]')?.dataset.v));
  else items = MENU_HOOKS.template(e.target) ?? (rec ? recordMenu(rec) : []);
  if (!canRun(items)) {
    const link = e.target.closest('#nav a[href^="#"]');
    items = generalMenu(link ? link.getAttribute('href').slice(1) : navOf(S.view));
  }
  let { clientX: x, clientY: y } = e;
  if (!x && !y) {
    const r = e.target.getBoundingClientRect();
    x = r.left + 8;
    y = r.bottom;
  }
  openMenu([...copyItems(), ...items], x, y);
}

/** Clicks and keys inside the open menu. */
export function watchMenu() {
  const el = menuEl();
  el.addEventListener('click', (e) => {
    const b = e.target.closest('button[data-mi]');
    e.stopPropagation();
    if (!b || b.disabled) return;
    const item = shownItems[Number(b.dataset.mi)];
    closeMenu(true);
    item?.run?.();
  });
  el.addEventListener('keydown', (e) => {
    const buttons = [...el.querySelectorAll('button:not(:disabled)')];
    const at = buttons.indexOf(document.activeElement);
    const to = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: buttons.length - 1 }[e.key];
    if (e.key === 'Escape' || e.key === 'Tab') {
      e.preventDefault();
      closeMenu(true);
    } else if (to !== undefined && buttons.length) {
      e.preventDefault();
      buttons[(to + buttons.length) % buttons.length].focus();
    }
    e.stopPropagation();
  });
  document.addEventListener('pointerdown', (e) => { if (!el.contains(e.target)) closeMenu(false); }, true);
  document.addEventListener('scroll', () => closeMenu(false), true);
  for (const t of ['resize', 'blur', 'hashchange']) window.addEventListener(t, () => closeMenu(false));
}
