// Editor tabs on screen: opening an editor in a tab, showing, closing and stepping through tabs.
// The rules live in tab-rules.js; this file adds the questions, the drawing and the scrolling.
import { ask, toast } from './dom.js';
import { EDITORS, studioDirty } from './editors.js';
import { issuerOf } from './scope.js';
import { go, navOf, render } from './screen.js';
import { LIVE_FIELD, S, TAB_VIEW } from '../state.js';
import {
  DIRTY_FIELD, bringIn, closeManyQuestion, dropTab, freeNumber, liveTab, parkTab, shownTab, stepFrom,
  syncTabs, tabAfterClose, tabByN, tabDirty, tabName, tabState,
} from '../rules/tab-rules.js';

export { liveTab, shownTab, tabByN, dropTab, freeNumber, tabName };

const dirtyOf = (t) => tabDirty(S, t, () => studioDirty(S));
const nameOf = (t) => tabName(S, t, EDITORS.doc.docLabel);

/**
 * Opens an editor in a tab of its own: the live editor of the kind is parked, the fields are set
 * (for example {draft, dirty}) and its view is shown. The studio has one tab only.
 */
export function openEditor(kind, fields) {
  parkTab(S, kind);
  Object.assign(S, fields);
  syncTabs(S);
  if (kind === 'edit') renumber();
  go(TAB_VIEW[kind]);
}

/** The tab, parked or live, whose editor holds the saved record with id. */
export function tabOf(kind, id) {
  return S.tabs.find((t) => t.kind === kind && tabState(S, t)[LIVE_FIELD[kind]]?.id === id) ?? null;
}

/**
 * Reads a saved editor again when it has no unsaved changes (it may have been marked paid or
 * changed elsewhere). False when its record is gone.
 */
export function freshen(t) {
  const ops = EDITORS[t.kind];
  if (!ops.records) return true;
  const field = LIVE_FIELD[t.kind];
  const st = t.park ?? S;
  const cur = st[field];
  if (cur?.id) {
    const rec = S[ops.records].find((r) => r.id === cur.id);
    if (!rec) return false;
    if (!st[DIRTY_FIELD[t.kind]]) st[field] = ops.from(rec);
  }
  if (t.kind === 'edit' && !t.park) renumber();
  return true;
}

/** Gives the live new invoice the next free number again, unless its number was typed. */
export function renumber() {
  const d = S.draft;
  if (!d || d.id || d.numberTouched) return;
  const iss = issuerOf(d.issuerId);
  if (iss) d.number = freeNumber(S, iss, d.date, d);
}

/** Shows a tab, bringing its parked editor back first. */
export function showTab(t) {
  if (!t) return;
  bringIn(S, t);
  if (!freshen(t)) {
    const view = TAB_VIEW[t.kind];
    dropTab(S, t);
    toast('That one was deleted meanwhile.');
    go(navOf(view));
    return;
  }
  go(TAB_VIEW[t.kind]);
  if (t.scroll) window.scrollTo(0, t.scroll);
}

/** Shows what follows a closed tab that was on screen. */
function afterShownClosed(index, kind) {
  const next = tabAfterClose(S.tabs, index);
  if (next) showTab(next);
  else go(navOf(TAB_VIEW[kind]));
}

/** Closes a tab, asking first when it has unsaved changes. Resolves true when it was closed. */
export async function closeTab(t) {
  if (!t) return false;
  if (dirtyOf(t)) {
    const yes = await ask(`Close ${nameOf(t)}?`, 'Your unsaved changes will be discarded.', 'Discard and close', true);
    if (!yes || !S.tabs.includes(t)) return false;
  }
  const wasShown = t === shownTab(S);
  const index = S.tabs.indexOf(t);
  dropTab(S, t);
  renumber();
  if (wasShown) afterShownClosed(index, t.kind);
  else render();
  return true;
}

/** Closes several tabs with one question when any of them has unsaved changes. */
export async function closeTabs(list) {
  if (!list.length) return false;
  const q = closeManyQuestion(S, list, EDITORS.doc.docLabel, () => studioDirty(S));
  if (q && !(await ask(q.title, q.body, 'Discard and close', true))) return false;
  const shown = shownTab(S);
  const shownKind = shown?.kind;
  const closingShown = shown && list.includes(shown);
  for (const t of list) if (S.tabs.includes(t)) dropTab(S, t);
  renumber();
  if (closingShown) {
    const last = S.tabs[S.tabs.length - 1];
    if (last) showTab(last);
    else go(navOf(TAB_VIEW[shownKind]));
  } else render();
  return true;
}

/** After Discard or Delete in an editor: drops its tab and shows the neighbour, else `fallback`. */
export function leaveTab(kind, fallback) {
  const t = liveTab(S, kind);
  const index = t ? S.tabs.indexOf(t) : -1;
  if (t) dropTab(S, t);
  const next = index >= 0 ? tabAfterClose(S.tabs, index) : null;
  if (next) showTab(next);
  else go(fallback);
}

/** Shows the next (1) or previous (-1) tab. */
export function stepTab(by) {
  showTab(stepFrom(S, by));
}

/** Whether the issuer's tab holds unsaved changes. */
export const issuerDirty = (id) => {
  const t = tabOf('issuer', id);
  return Boolean(t && dirtyOf(t));
};

/** After an issuer was saved elsewhere: its tab takes a fresh copy unless it has unsaved changes. */
export function issuerSaved(data) {
  const t = tabOf('issuer', data.id);
  if (!t || dirtyOf(t)) return;
  (t.park ?? S).idraft = EDITORS.issuer.from(data);
}

/** Remembers where the shown tab was scrolled to. */
export function keepScroll() {
  const t = shownTab(S);
  if (t) t.scroll = window.scrollY;
}
