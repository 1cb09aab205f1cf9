import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { newState } from '../../../ui/src/index/state.js';
import {
  bringIn, closeManyQuestion, dropTab, freeNumber, liveTab, parkTab, shownTab, stepFrom, syncTabs,
  tabAfterClose, tabName, tabState,
} from '../../../ui/src/index/rules/tab-rules.js';

const acme = { id: 'i1', name: 'Acme', numberFormat: '{n}-{yyyy}' };
const inv = (id, number, extra = {}) => ({ id, number, issuerId: 'i1', date: '2026-03-01', ...extra });

/** Opens an editor the way the shell does: park the live one of the kind, set the fields. */
function open(S, kind, fields) {
  parkTab(S, kind);
  Object.assign(S, fields);
  syncTabs(S);
}

function state() {
  const S = newState();
  S.issuers = [acme];
  S.loaded = true;
  return S;
}

test('an editor in the fields gets a live tab; numbers count on and are never reused', () => {
  const S = state();
  open(S, 'edit', { draft: inv('a', '1'), dirty: false });
  assert.deepEqual(S.tabs.map((t) => [t.n, t.kind, t.park]), [[1, 'edit', null]]);
  dropTab(S, S.tabs[0]);
  assert.deepEqual(S.tabs, []);
  assert.equal(S.draft, null);
  open(S, 'edit', { draft: inv('b', '2'), dirty: false });
  assert.equal(S.tabs[0].n, 2);
});

test('opening a second invoice parks the first with its unsaved state; showing it again swaps them', () => {
  const S = state();
  const a = inv('a', '1');
  open(S, 'edit', { draft: a, dirty: true });
  open(S, 'edit', { draft: inv('b', '2'), dirty: false });
  const [ta, tb] = S.tabs;
  assert.deepEqual(ta.park, { draft: a, dirty: true });
  assert.equal(liveTab(S, 'edit'), tb);
  bringIn(S, ta);
  assert.equal(S.draft, a);
  assert.equal(S.dirty, true);
  assert.equal(ta.park, null);
  assert.equal(tb.park.draft.id, 'b');
  assert.equal(S.tabs.filter((t) => !t.park && t.kind === 'edit').length, 1, 'one live tab per kind');
});

test('parking an issuer keeps the page tab it shows; the studio is never parked', () => {
  const S = state();
  open(S, 'issuer', { idraft: { ...acme }, idirty: false, itab: 'design' });
  parkTab(S, 'issuer');
  assert.equal(S.itab, 'design');
  assert.equal(S.idraft, null);
  open(S, 'studio', { pv: { id: 'builtin:classic' } });
  parkTab(S, 'studio');
  assert.deepEqual(S.pv, { id: 'builtin:classic' });
  open(S, 'studio', { pv: { id: 'builtin:modern' } });
  assert.equal(S.tabs.filter((t) => t.kind === 'studio').length, 1);
});

// [row, tab count, closed index, index of the tab that shows next (null: none)]
const AFTER_CLOSE = [
  ['the middle of three shows its former right neighbour', 3, 1, 1],
  ['the last of three shows the new last', 3, 2, 1],
  ['the first of two shows the other', 2, 0, 0],
  ['the only tab leaves none', 1, 0, null],
];

for (const [row, count, index, want] of AFTER_CLOSE) {
  test(`after closing a shown tab: ${row}`, () => {
    const tabs = Array.from({ length: count }, (_, n) => ({ n }));
    const rest = tabs.filter((_, i) => i !== index);
    const next = tabAfterClose(rest, index);
    assert.equal(next, want === null ? null : rest[want]);
  });
}

function threeTabs(view) {
  const S = state();
  open(S, 'edit', { draft: inv('a', '1'), dirty: false });
  open(S, 'issuer', { idraft: { ...acme }, idirty: false });
  open(S, 'edit', { draft: inv('b', '2'), dirty: false });
  S.view = view;
  return S;
}

// [row, view on screen, step, n of the tab wanted]: tabs 1 (invoice, parked), 2 (issuer), 3 (invoice, live)
const STEPS = [
  ['forward from the last wraps to the first', 'edit', 1, 1],
  ['backward from the last', 'edit', -1, 2],
  ['forward from the middle', 'issuer', 1, 3],
  ['no tab shown: forward takes the first', 'invoices', 1, 1],
  ['no tab shown: backward takes the last', 'clients', -1, 3],
];

for (const [row, view, by, want] of STEPS) {
  test(`stepping tabs: ${row}`, () => {
    const S = threeTabs(view);
    assert.equal(stepFrom(S, by).n, want);
  });
}

test('the shown tab is the live tab of the kind on screen', () => {
  const S = threeTabs('edit');
  assert.equal(shownTab(S).n, 3);
  S.view = 'invoices';
  assert.equal(shownTab(S), null);
});

// [row, dirty flags of tabs 1..3, question wanted or null]
const QUESTIONS = [
  ['nothing unsaved asks nothing', [false, false, false], null],
  ['one unsaved tab is named', [true, false, false], { title: 'Close 3 tabs?', body: 'Your unsaved changes to invoice 1 will be discarded.' }],
  ['a new issuer is named as such', [false, true, false], { title: 'Close 3 tabs?', body: 'Your unsaved changes to the new issuer will be discarded.' }],
  ['several are counted', [true, false, true], { title: 'Close 3 tabs?', body: 'Your unsaved changes in 2 tabs will be discarded.' }],
];

for (const [row, dirty, want] of QUESTIONS) {
  test(`closing several tabs: ${row}`, () => {
    const S = state();
    open(S, 'edit', { draft: inv('a', '1'), dirty: dirty[0] });
    open(S, 'issuer', { idraft: { name: 'Draft Co' }, idirty: dirty[1] });
    open(S, 'edit', { draft: inv('b', '2'), dirty: dirty[2] });
    assert.deepEqual(closeManyQuestion(S, S.tabs), want);
  });
}

// [row, state of the tab, name wanted]
const NAMES = [
  ['a saved invoice', { draft: inv('a', 'INV-4') }, 'invoice INV-4'],
  ['a new invoice', { draft: { number: '5-2026' } }, 'new invoice 5-2026'],
  ['a saved issuer by its current name', { idraft: { id: 'i1', name: 'Old name' } }, 'Acme'],
  ['a new issuer', { idraft: { name: 'X' } }, 'the new issuer'],
];

for (const [row, fields, want] of NAMES) {
  test(`tab names in questions: ${row}`, () => {
    const S = state();
    const kind = fields.draft ? 'edit' : 'issuer';
    open(S, kind, fields);
    assert.equal(tabName(S, S.tabs[0]), want);
  });
}

test('two new invoices of one issuer in two tabs get consecutive numbers; the free number skips only itself', () => {
  const S = state();
  S.invoices = [inv('old', '7-2026')];
  const first = { issuerId: 'i1', date: '2026-03-02', number: '' };
  open(S, 'edit', { draft: first, dirty: false });
  first.number = freeNumber(S, acme, first.date, first);
  const second = { issuerId: 'i1', date: '2026-03-02', number: '' };
  open(S, 'edit', { draft: second, dirty: false });
  second.number = freeNumber(S, acme, second.date, second);
  assert.deepEqual([first.number, second.number], ['8-2026', '9-2026']);
  assert.equal(tabState(S, S.tabs[0]).draft, first);
  // With the first tab gone, the second would take the lower number again.
  dropTab(S, S.tabs[0]);
  assert.equal(freeNumber(S, acme, second.date, second), '8-2026');
});
