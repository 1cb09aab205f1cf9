// Actions carry their own need: every screen registers each action with what it needs, under a
// name with one of its screen's prefixes, and the registry refuses anything else. An action left
// out of the rights check, or a second screen taking a name, would otherwise go unnoticed.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../../../ui/src/index/screens/index.js';
import {
  ACTIONS, ACTION_PREFIXES, actionNeed, registerActions, screenOfAct,
} from '../../../ui/src/index/shell/actions.js';

const E = globalThis.TarnwickEngine;
const run = () => {};

test('every registered action needs what the rights catalogue names for it', () => {
  const names = Object.keys(ACTIONS);
  assert.ok(names.length > 60, `${names.length} actions registered`);
  // Needs that depend on the open record are read with no editor open, where they are the base need.
  const wrong = names.filter((act) => actionNeed(act) !== E.needFor(act)).map((act) => `${act}: ${actionNeed(act)} != ${E.needFor(act)}`);
  assert.deepEqual(wrong, []);
});

test('every catalogued action and every registered one belongs to exactly one screen by its prefix', () => {
  const owners = Object.entries(ACTION_PREFIXES).flatMap(([screen, prefixes]) => prefixes.map((p) => [p, screen]));
  const prefixes = owners.map(([p]) => p);
  assert.equal(new Set(prefixes).size, prefixes.length, 'a prefix belongs to one screen only');
  const stray = [...Object.keys(E.NEEDS), ...Object.keys(ACTIONS)].filter((act) => screenOfAct(act) === null);
  assert.deepEqual(stray, []);
  for (const [act, { screen }] of Object.entries(ACTIONS)) assert.equal(screenOfAct(act), screen, act);
});

// [row, screen, table, the sentence it throws]
const REFUSED = [
  ['a name registered before', 'invoices', { 'invoice-save': { need: 'write', run } }, 'The action invoice-save is registered twice.'],
  ['no need at all', 'clients', { 'client-probe': { run } }, 'The action client-probe names no need (use NO_NEED when it needs nothing).'],
  ['a need that is not a right', 'clients', { 'client-probe': { need: 'manageClient', run } }, 'The action client-probe names no need (use NO_NEED when it needs nothing).'],
  ['a bare name', 'invoices', { save: { need: 'write', run } }, 'The action save does not begin with a prefix of the invoices screen (invoice, inv).'],
  ["another screen's prefix", 'invoices', { 'client-probe': { need: 'write', run } }, 'The action client-probe does not begin with a prefix of the invoices screen (invoice, inv).'],
  ['a prefix with nothing after it', 'activity', { 'log-': { need: E.NO_NEED, run } }, 'The action log- does not begin with a prefix of the activity screen (log).'],
  ['nothing to run', 'activity', { 'log-probe': { need: E.NO_NEED } }, 'The action log-probe has nothing to run.'],
  ['an unknown screen', 'reports', { 'report-new': { need: 'write', run } }, 'There is no screen named reports.'],
];

for (const [row, screen, table, sentence] of REFUSED) {
  test(`registering refuses ${row}`, () => {
    const before = Object.keys(ACTIONS).length;
    assert.throws(() => registerActions(screen, table), { message: sentence });
    assert.equal(Object.keys(ACTIONS).length, before, 'nothing was added');
  });
}

test('a table with one bad entry adds none of its entries, and a need can depend on data-v', () => {
  assert.throws(() => registerActions('activity', { 'log-probe-a': { need: E.NO_NEED, run }, 'log-probe-b': { run } }));
  assert.equal(ACTIONS['log-probe-a'], undefined);
  registerActions('activity', { 'log-probe-v': { need: (v) => (v === 'all' ? 'admin' : E.NO_NEED), run } });
  assert.deepEqual([actionNeed('log-probe-v', 'all'), actionNeed('log-probe-v', 'mine')], ['admin', '']);
  assert.throws(() => registerActions('activity', { 'log-probe-v': { need: E.NO_NEED, run } }), /registered twice/);
  delete ACTIONS['log-probe-v'];
});

test('an action no screen has registered yet needs what the catalogue names', () => {
  // Registered for a moment and taken out again, so the catalogue alone answers.
  const taken = ACTIONS['data-export'];
  delete ACTIONS['data-export'];
  try {
    assert.equal(actionNeed('data-export'), 'exportData');
  } finally {
    if (taken) ACTIONS['data-export'] = taken;
  }
  assert.equal(actionNeed('st-mode', 'code'), 'manageTemplates');
  assert.equal(actionNeed('__proto__'), '');
});

test('every action a view writes into the page is registered, so no click falls through to nothing', async () => {
  const { readdir, readFile } = await import('node:fs/promises');
  const root = new URL('../../../ui/src/index/', import.meta.url);
  const files = (await readdir(root, { recursive: true })).filter((f) => f.endsWith('.js'));
  const written = new Map();
  for (const file of files) {
    const text = await readFile(new URL(file, root), 'utf8');
    for (const [, act] of text.matchAll(/data-act="([a-z][a-z0-9-]*)"/g)) {
      if (!written.has(act)) written.set(act, file);
    }
  }
  assert.ok(written.size > 100, `${written.size} actions written`);
  // A screen that registers nothing at all is still being built; its buttons are checked once it lands.
  const built = new Set(Object.values(ACTIONS).map((a) => a.screen));
  const missing = [...written].filter(([act]) => !ACTIONS[act] && built.has(screenOfAct(act)))
    .map(([act, file]) => `${act} (${file})`);
  assert.deepEqual(missing, []);
});
