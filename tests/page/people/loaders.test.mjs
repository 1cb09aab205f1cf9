import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';

// render() draws nothing while the page reads as locked, so the loaders run without a browser.
globalThis.document ??= { body: { classList: { contains: () => true } }, getElementById: () => null };

const { connect } = await import('../../../ui/src/index/data/bridge.js');
const { loadLog, loadPeople } = await import('../../../ui/src/index/data/admin.js');
const { LOADERS } = await import('../../../ui/src/index/data/load.js');
const { S } = await import('../../../ui/src/index/state.js');

/** A bridge whose commands answer from `answers` (a value, or an Error to reject with) after a tick. */
function bridge(answers) {
  const calls = [];
  connect({
    invoke: (name) => {
      calls.push(name);
      const a = answers[name];
      return new Promise((resolve, reject) => setImmediate(() => (a instanceof Error ? reject(a.message) : resolve(a))));
    },
  });
  return calls;
}

const ADMIN = { protected: true, me: { id: 'p-1', name: 'Ann', admin: true } };
const EDITOR = { protected: true, me: { id: 'p-2', name: 'Bo', admin: false } };
const PEOPLE = [{ id: 'p-1', name: 'Ann', role: 'admin', issuers: 'all', rights: {}, mustChange: false }];

test('the shell loads the users through the loader the Users page gives it', () => {
  assert.equal(LOADERS.people, loadPeople);
});

test('loadPeople', async () => {
  const cases = [
    ['an admin gets the people', ADMIN, null, { people: PEOPLE }, PEOPLE, ['vault_people']],
    ['anyone else sends nothing', EDITOR, null, { people: PEOPLE }, null, []],
    ['a failure keeps the list there was', ADMIN, PEOPLE, new Error('vault.json is damaged.'), PEOPLE, ['vault_people']],
    ['a failure before any list gives an empty one', ADMIN, null, new Error('vault.json is damaged.'), [], ['vault_people']],
  ];
  for (const [name, vault, before, answer, want, sent] of cases) {
    S.vault = vault;
    S.people = before;
    const calls = bridge({ vault_people: answer });
    await loadPeople();
    assert.deepEqual(S.people, want, name);
    assert.deepEqual(calls, sent, name);
  }
});

test('loadLog', async () => {
  const LOG = { entries: [{ seq: 1, action: 'signin' }], problems: [], ok: true };
  const cases = [
    ['an admin gets the log', ADMIN, LOG, LOG],
    ['a failure gives the error form', ADMIN, new Error('Only an admin can read the activity log.'),
      { entries: [], problems: [], ok: true, error: 'Only an admin can read the activity log.' }],
    ['anyone else sends nothing', EDITOR, LOG, null],
  ];
  for (const [name, vault, answer, want] of cases) {
    S.vault = vault;
    S.log = null;
    bridge({ vault_log: answer });
    await loadLog();
    assert.deepEqual(S.log, want, name);
  }
});

test('one call at a time: a load asked for while one runs shares it', async () => {
  S.vault = ADMIN;
  const calls = bridge({ vault_people: { people: PEOPLE }, vault_log: { entries: [], problems: [], ok: true } });
  const [a, b] = [loadPeople(), loadPeople()];
  const [c, d] = [loadLog(), loadLog()];
  assert.equal(a, b);
  assert.equal(c, d);
  await Promise.all([a, c]);
  assert.deepEqual(calls, ['vault_people', 'vault_log']);
  await loadPeople();
  assert.deepEqual(calls, ['vault_people', 'vault_log', 'vault_people'], 'a finished load does not stop the next');
});
