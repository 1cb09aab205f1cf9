import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { records } from '../../../ui/src/index/data/records.js';
import { saveQueue } from '../../../ui/src/index/data/save-queue.js';
import { newState } from '../../../ui/src/index/state.js';

/**
 * A page state with a fake command function. Each save_data call waits until the test answers
 * it (answer(i, value) or fail(i, error)); other commands answer null at once.
 */
function fixture({ memory = false, vault = null } = {}) {
  const S = newState();
  const calls = [];
  const pending = [];
  const events = [];
  S.vault = vault;
  S.local = memory ? null : (name, args, options) => {
    calls.push({ name, args, options });
    events.push(`start ${name}`);
    if (name !== 'save_data') return Promise.resolve(null);
    return new Promise((resolve, reject) => pending.push({ resolve, reject }));
  };
  const toasts = [];
  let reloads = 0;
  const queue = saveQueue();
  const ops = records({
    S, queue, day: () => '2026-09-28', toast: (m) => toasts.push(m), reload: async () => { reloads++; },
    lockedError: (e) => String(e).startsWith('locked:'), templateName: (id) => `name of ${id}`,
  });
  const tick = () => new Promise((r) => setImmediate(r));
  const answer = async (i, value = null) => { events.push(`answer ${i}`); pending[i].resolve(value); await tick(); };
  const fail = async (i, error) => { events.push(`fail ${i}`); pending[i].reject(error); await tick(); };
  const saved = (i) => JSON.parse(new TextDecoder().decode(calls.filter((c) => c.name === 'save_data')[i].args));
  return { S, calls, events, toasts, ops, queue, answer, fail, tick, saved, reloads: () => reloads };
}

const signedIn = { protected: true, me: { id: 'p1', name: 'Ann', admin: true } };

test('two quick puts give two saves in call order, the second after the first answered, with both changes', async () => {
  const f = fixture();
  const first = f.ops.put('clients', null, { name: 'First' });
  const second = f.ops.put('clients', null, { name: 'Second' });
  await f.tick();
  assert.deepEqual(f.events, ['start save_data'], 'the second waits for the first answer');
  await f.answer(0);
  assert.deepEqual(f.events, ['start save_data', 'answer 0', 'start save_data']);
  await f.answer(1);
  await Promise.all([first, second]);
  assert.deepEqual(f.saved(0).clients.map((c) => c.name), ['First']);
  assert.deepEqual(f.saved(1).clients.map((c) => c.name), ['First', 'Second']);
  assert.deepEqual(Object.keys(f.saved(1)), ['version', 'issuers', 'clients', 'invoices', 'documents', 'persons', 'languages']);
  assert.equal(f.calls[0].options.headers['x-day'], '2026-09-28');
});

test('a failed save does not stop the next one; its caller gets the failure and the change stays in memory', async () => {
  const f = fixture();
  const first = f.ops.put('clients', null, { name: 'A' }).then(() => 'saved', (e) => e);
  const second = f.ops.put('clients', null, { name: 'B' });
  await f.tick();
  await f.fail(0, 'Could not write /data/invoices.json.tmp: No space left on device');
  await f.answer(1);
  assert.equal(await first, 'Could not write /data/invoices.json.tmp: No space left on device');
  assert.equal(typeof (await second), 'string');
  assert.deepEqual(f.S.clients.map((c) => c.name), ['A', 'B']);
});

test('in memory mode put resolves with a new id and nothing is sent', async () => {
  const f = fixture({ memory: true });
  const id = await f.ops.put('invoices', null, { number: '1' });
  assert.match(id, /^[0-9a-z]+$/);
  assert.equal(f.S.invoices[0].id, id);
  assert.equal(await f.ops.persist(), null);
  assert.deepEqual(f.calls, []);
});

test('put replaces a record in its place, keeps its keys first and adds the id last', async () => {
  const f = fixture();
  f.S.clients = [{ id: 'a', name: 'A' }, { id: 'b', name: 'B' }];
  const done = f.ops.put('clients', 'a', { name: 'A2', email: 'a@x' });
  await f.tick();
  await f.answer(0);
  assert.equal(await done, 'a');
  assert.deepEqual(f.S.clients, [{ name: 'A2', email: 'a@x', id: 'a' }, { id: 'b', name: 'B' }]);
  assert.deepEqual(Object.keys(f.S.clients[0]), ['name', 'email', 'id']);
});

test('a partly refused save names the kept items, reloads, and sends no page log entry', async () => {
  const f = fixture({ vault: signedIn });
  const done = f.ops.put('invoices', null, { number: '7', status: 'issued' });
  await f.tick();
  await f.answer(0, { changed: [], created: [], removed: [], kept: ['invoice 7'] });
  await done;
  assert.deepEqual(f.toasts, ["Not saved, you don't have the right to change: invoice 7."]);
  assert.equal(f.reloads(), 1);
  assert.deepEqual(f.calls.map((c) => c.name), ['save_data']);
});

// [row, collection, existing records, operation, log_event arguments wanted]
const LOGS = [
  ['a new invoice', 'invoices', [], (o) => o.put('invoices', null, { issuerId: 'i1', number: 'INV-1', status: 'issued' }),
    { action: 'invoice.add', target: 'INV-1', detail: { issuer: 'Acme', status: 'issued' } }],
  ['marking paid names its own action', 'invoices', [{ id: 'v', issuerId: 'gone', issuer: { name: 'Old Co' }, number: '9' }],
    (o) => o.put('invoices', 'v', { issuerId: 'gone', issuer: { name: 'Old Co' }, number: '9', status: 'paid' }, 'invoice.paid'),
    { action: 'invoice.paid', target: '9', detail: { issuer: 'Old Co', status: 'paid' } }],
  ['deleting a person of People is persons.delete', 'persons', [{ id: 'p', name: 'Bo Berg' }], (o) => o.del('persons', 'p'),
    { action: 'persons.delete', target: 'Bo Berg', detail: {} }],
  ['a document without title or number is untitled', 'documents', [], (o) => o.put('documents', null, { issuerId: 'i1', status: 'draft' }),
    { action: 'document.add', target: 'untitled', detail: { issuer: 'Acme', status: 'draft' } }],
  ['an issuer names its template', 'issuers', [], (o) => o.put('issuers', null, { name: 'Beta', template: { id: 'builtin:modern' } }),
    { action: 'issuer.add', target: 'Beta', detail: { template: 'name of builtin:modern' } }],
];

for (const [row, collection, existing, run, want] of LOGS) {
  test(`activity entry: ${row}`, async () => {
    const f = fixture({ vault: signedIn });
    f.S.issuers = [{ id: 'i1', name: 'Acme' }];
    f.S[collection].push(...existing);
    const done = run(f.ops);
    await f.tick();
    await f.answer(0);
    await done;
    const logs = f.calls.filter((c) => c.name === 'log_event');
    assert.deepEqual(logs.map((c) => c.args), [want]);
  });
}

test('no activity entry in a plain folder', async () => {
  const f = fixture({ vault: { protected: false } });
  const done = f.ops.put('clients', null, { name: 'A' });
  await f.tick();
  await f.answer(0);
  await done;
  assert.deepEqual(f.calls.map((c) => c.name), ['save_data']);
});

// The native side refuses targets over 200 bytes of UTF-8; 200 characters can be 800 bytes.
// [row, target sent, target wanted]
const CUTS = [
  ['300 ASCII characters keep 200', 'a'.repeat(300), 'a'.repeat(200)],
  ['two-byte letters keep 100', 'é'.repeat(150), 'é'.repeat(100)],
  ['a four-byte character is not split', `${'a'.repeat(198)}😀b`, 'a'.repeat(198)],
  ['a short target is kept', 'Renée & Co', 'Renée & Co'],
];

for (const [row, target, want] of CUTS) {
  test(`log target cut to 200 bytes: ${row}`, async () => {
    const f = fixture({ vault: signedIn });
    await f.ops.logEvent('invoice.pdf', target, { issuer: 'A' });
    const sent = f.calls[0].args.target;
    assert.equal(sent, want);
    assert.ok(Buffer.byteLength(sent) <= 200);
  });
}

test('settled waits for the running and the queued saves, also those added while waiting', async () => {
  const f = fixture();
  f.ops.persist();
  f.ops.persist();
  let done = null;
  f.queue.settled().then((ok) => { done = ok; });
  await f.tick();
  await f.answer(0);
  f.ops.persist();
  await f.answer(1);
  assert.equal(done, null, 'the third save is still open');
  assert.equal(f.queue.waiting, 1);
  await f.answer(2);
  assert.equal(done, true);
});

test('settled reports a failed last save, so closing would lose the newest change', async () => {
  const f = fixture();
  f.ops.persist().catch(() => {});
  const ok = f.queue.settled();
  await f.tick();
  await f.fail(0, 'Could not write x: Input/output error');
  assert.equal(await ok, false);
});

// [row, error, toasts wanted]
const SAVE_ERRORS = [
  ['a locked folder goes back to sign-in without a toast', 'locked: sign in first.', []],
  ['any other failure is a toast with the sentence', 'Could not write /d/invoices.json: Disk full', ['Could not save: Could not write /d/invoices.json: Disk full']],
  ['an error object gives its message', new Error('Boom.'), ['Could not save: Boom.']],
  ['something without a message', {}, ['Could not save: unknown error']],
];

for (const [row, error, want] of SAVE_ERRORS) {
  test(`saveError: ${row}`, () => {
    const f = fixture();
    f.ops.saveError(error);
    assert.deepEqual(f.toasts, want);
  });
}
