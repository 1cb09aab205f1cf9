// The render cycle: drawing the current view into main#app, going to a view, following the
// location hash, and the unsaved-changes flag. Every change of state is followed by an
// explicit render or go; nothing redraws by itself.
import { $, appEl } from './dom.js';
import { studioDirty } from './editors.js';
import { html } from '../rules/html.js';
import { isDocTpl, tplOf } from './previews.js';
import { adminNow, applyRights } from './rights.js';
import { renderSide } from './side.js';
import { addSplits } from './splits.js';
import { ADMIN_VIEWS, NAV_OF, S, VIEWS } from '../state.js';
import { viewFor } from './views.js';

/** The sidebar section a view lies in; the studio counts as doctypes while it shows a document type. */
export function navOf(view) {
  if (view === 'studio' && S.pv && isDocTpl(tplOf(S.pv.id))) return 'doctypes';
  return NAV_OF[view] ?? view;
}

// An editor view without its editor falls back to its list.
const FALLBACK = Object.freeze({
  edit: ['draft', 'invoices'], doc: ['ddraft', 'documents'], issuer: ['idraft', 'issuers'], language: ['ldraft', 'languages'],
});

/** Steps other screens add to every render: before the markup (state fix-ups) and after it (fills). */
export const RENDER_STEPS = { before: [], after: [] };

export const isLocked = () => document.body.classList.contains('locked');

/** Redraws the current view. */
export function render() {
  if (isLocked()) return;
  const fb = FALLBACK[S.view];
  if (fb && !S[fb[0]]) S.view = fb[1];
  if (ADMIN_VIEWS.includes(S.view) && S.loaded && !adminNow()) S.view = 'invoices';
  for (const step of RENDER_STEPS.before) step();
  const root = appEl();
  const view = viewFor(S.view);
  root.innerHTML = String(view.draw());
  view.after?.(root);
  applyRights(root);
  addSplits(root);
  for (const step of RENDER_STEPS.after) step(root);
  if (S.vault?.me?.id === 'recovery') {
    root.insertAdjacentHTML('afterbegin', String(html`<div class="note">You are signed in with the recovery key, as an admin. Lock the app when you are done.<button type="button" class="btn small" data-act="lock-now">Lock</button></div>`));
  }
  syncDirty();
}

/** Shows a view: the address follows, the page is drawn and scrolled to the top. */
export function go(view) {
  S.view = view;
  try {
    if (location.hash.slice(1) !== view) location.hash = view;
  } catch {
    // The address cannot change; the view still does.
  }
  render();
  window.scrollTo(0, 0);
}

/** The view a location hash names. */
export function viewOfHash(hash) {
  const name = String(hash ?? '').replace(/^#/, '');
  if (name === 'company') return 'issuers';
  if (name === 'template' || name === 'preview') return 'studio';
  return VIEWS.includes(name) ? name : 'invoices';
}

/** On every hash change: shows the view the address names, without scrolling. */
export function route() {
  const view = viewOfHash(location.hash);
  if (view !== S.view) {
    S.view = view;
    render();
  }
}

const DIRTY_OF = Object.freeze({
  edit: () => S.dirty, doc: () => S.ddirty, issuer: () => S.idirty, studio: () => studioDirty(S), language: () => S.ldirty,
});

/** Redraws the sidebar, then shows the unsaved flag and the discard button when the shown editor has changes. */
export function syncDirty() {
  renderSide(navOf(S.view));
  const dirty = Boolean(DIRTY_OF[S.view]?.());
  for (const id of ['dirty-flag', 'dirty-discard']) {
    const el = $(id);
    if (el) el.hidden = !dirty;
  }
}
