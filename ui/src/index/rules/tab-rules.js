// The rules of editor tabs, as functions of a page state: which tab is live, parking and
// bringing back an editor's fields, which tab shows after a close, stepping, names and the
// numbers that open new invoices hold. Of each kind one tab is live (its editor is in the state
// fields of the kind); the others keep their fields parked in the tab. Nothing here draws.
import { E } from '../modules.js';
import { LIVE_FIELD, TAB_FIELDS, TAB_VIEW } from '../state.js';

export const KINDS = Object.freeze(Object.keys(TAB_VIEW));

/** The unsaved flag of each kind's fields. */
export const DIRTY_FIELD = Object.freeze({ edit: 'dirty', doc: 'ddirty', issuer: 'idirty' });

const pick = (S, fields) => Object.fromEntries(fields.map((f) => [f, S[f]]));

export const liveTab = (S, kind) => S.tabs.find((t) => t.kind === kind && !t.park) ?? null;

/** Adds a live tab for each kind whose fields hold an editor, and removes the live tab of each that holds none. */
export function syncTabs(S) {
  for (const kind of KINDS) {
    const holds = S[LIVE_FIELD[kind]] != null;
    const live = liveTab(S, kind);
    if (holds && !live) S.tabs.push({ n: ++S.tabSeq, kind, park: null });
    else if (!holds && live) S.tabs.splice(S.tabs.indexOf(live), 1);
  }
}

/** A tab's state: its park, or for the live tab the fields of its kind. */
export const tabState = (S, t) => t.park ?? pick(S, TAB_FIELDS[t.kind]);

/** Empties the fields of a kind (the issuer page's chosen page tab stays). */
export function clearKind(S, kind) {
  S[LIVE_FIELD[kind]] = null;
  if (DIRTY_FIELD[kind]) S[DIRTY_FIELD[kind]] = false;
  if (kind === 'studio') {
    S.tdraft = null;
    S.tdirty = false;
  }
}

/** Parks the live tab of a kind: its fields go into the tab and are cleared. Never the studio. */
export function parkTab(S, kind) {
  syncTabs(S);
  const live = liveTab(S, kind);
  if (!live || kind === 'studio') return;
  live.park = pick(S, TAB_FIELDS[kind]);
  clearKind(S, kind);
}

/** Makes a parked tab live: the live tab of its kind is parked first, then its park is written back. */
export function bringIn(S, t) {
  if (!t.park) return;
  parkTab(S, t.kind);
  Object.assign(S, t.park);
  t.park = null;
}

/** The live tab of the kind whose view is on screen, else null. */
export function shownTab(S) {
  const kind = KINDS.find((k) => TAB_VIEW[k] === S.view);
  return kind ? liveTab(S, kind) : null;
}

export const tabByN = (S, n) => S.tabs.find((t) => String(t.n) === String(n)) ?? null;

/** Whether a tab has unsaved changes; `studioDirty` answers for the studio (its code draft or Customise). */
export function tabDirty(S, t, studioDirty = () => S.tdirty) {
  if (t.kind === 'studio') return Boolean(studioDirty());
  return Boolean(tabState(S, t)[DIRTY_FIELD[t.kind]]);
}

/** Removes a tab without asking: a parked one leaves the list, the live one's fields are cleared. */
export function dropTab(S, t) {
  if (t.park) S.tabs.splice(S.tabs.indexOf(t), 1);
  else {
    clearKind(S, t.kind);
    syncTabs(S);
  }
}

/** After the tab at `index` went away: the tab now at that position, else the one before it, else null. */
export const tabAfterClose = (tabs, index) => tabs[index] ?? tabs[index - 1] ?? tabs[tabs.length - 1] ?? null;

/** The tab `by` steps (1 or -1) from the shown one, cyclically; without a shown tab the first or the last. */
export function stepFrom(S, by) {
  const tabs = S.tabs;
  if (!tabs.length) return null;
  const shown = shownTab(S);
  if (!shown) return by > 0 ? tabs[0] : tabs[tabs.length - 1];
  const i = tabs.indexOf(shown);
  return tabs[(i + by + tabs.length) % tabs.length];
}

/**
 * The name of a tab in questions. `docLabel` names a document (it belongs to the documents
 * screen); without it a document is "the document".
 */
export function tabName(S, t, docLabel) {
  const st = tabState(S, t);
  if (t.kind === 'edit') {
    const d = st.draft ?? {};
    return d.id ? `invoice ${d.number ?? ''}`.trim() : `new invoice ${d.number ?? ''}`.trim();
  }
  if (t.kind === 'doc') return docLabel ? docLabel(st.ddraft) : 'the document';
  if (t.kind === 'issuer') {
    const d = st.idraft ?? {};
    if (!d.id) return 'the new issuer';
    return S.issuers.find((i) => i.id === d.id)?.name || d.name || 'the issuer';
  }
  return 'the template studio';
}

/** The question before closing several tabs, when any has unsaved changes; null otherwise. */
export function closeManyQuestion(S, list, docLabel, studioDirty) {
  const dirty = list.filter((t) => tabDirty(S, t, studioDirty));
  if (!dirty.length) return null;
  const n = list.length;
  const what = dirty.length === 1
    ? `Your unsaved changes to ${tabName(S, dirty[0], docLabel)}`
    : `Your unsaved changes in ${dirty.length} tabs`;
  return { title: `Close ${n} tab${n === 1 ? '' : 's'}?`, body: `${what} will be discarded.` };
}

/**
 * The numbers that new invoices open in other tabs than `self` hold: typed numbers from every
 * tab, proposed ones from the tabs before self's (all tabs when self has none yet). So the
 * proposals run in tab order and stay put while the user switches tabs: showing the first of
 * two new invoices never moves it past the second, which would leave its number unused.
 */
export function openNumbers(S, self) {
  const out = [];
  const own = S.tabs.findIndex((t) => t.kind === 'edit' && tabState(S, t).draft === self);
  S.tabs.forEach((t, i) => {
    if (t.kind !== 'edit') return;
    const d = tabState(S, t).draft;
    if (!d || d === self || d.id || !d.number) return;
    if (own >= 0 && i > own && !d.numberTouched) return;
    out.push({ issuerId: d.issuerId, number: d.number, date: d.date });
  });
  return out;
}

/** The next number for an issuer that no saved invoice and no open new invoice before it has. */
export const freeNumber = (S, issuer, date, self) =>
  E.nextNumber([...S.invoices, ...openNumbers(S, self)], issuer, date);
