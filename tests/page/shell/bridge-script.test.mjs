// The bridge's page end reading long answers: the native side sends them as gzip members listed
// in x-tarnwick-parts, which the script inflates on workers of its own or, where none can be had
// or one fails, on the page itself. The script file is run here as the webview runs it (called
// with a key and the close event's name), against a stand-in window whose fetch answers with such
// bodies.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';

const source = readFileSync(new URL('../../../src/webview/bridge-script.js', import.meta.url), 'utf8');

/** Runs the script file against `win` (and `URLs` for URL) the way the webview does. */
function runScript(win, URLs) {
  const start = new Function('window', 'URL', `return (\n${source}\n);`)(win, URLs);
  start('k', 'close');
}

/** The members and their sizes header for `text`, cut at the given character indexes. */
function packed(text, cuts) {
  const bytes = [];
  let from = 0;
  for (const to of [...cuts, text.length]) {
    bytes.push(gzipSync(Buffer.from(text.slice(from, to), 'utf8')));
    from = to;
  }
  return { body: Buffer.concat(bytes), parts: bytes.map((b) => b.length).join(',') };
}

/**
 * A worker stand-in running the script's worker source in this process. `mode`: 'ok', 'throws'
 * (cannot be made), 'errors' (fails as a whole when given work) or 'refuses' (answers failed).
 */
function workerKind(mode, made) {
  const sources = new Map();
  const URLs = { createObjectURL: (blob) => { const url = `blob:${sources.size}`; sources.set(url, blob); return url; } };
  class FakeWorker {
    constructor(url) {
      if (mode === 'throws') throw new Error('workers are off');
      made.push(this);
      this.ready = sources.get(url).text().then((code) => {
        const scope = { onmessage: null, postMessage: (data) => setImmediate(() => this.onmessage({ data: structuredClone(data) })) };
        new Function('scope', `with (scope) { ${code} }`)(scope);
        return scope;
      });
    }
    async postMessage(data) {
      const scope = await this.ready;
      if (mode === 'errors') return setImmediate(() => this.onerror(new Event('error')));
      if (mode === 'refuses') return scope.postMessage({ id: data.id, failed: true });
      scope.onmessage({ data: structuredClone(data) });
    }
  }
  return { Worker: FakeWorker, URL: URLs };
}

/** Runs the bridge script against a window whose every call answers `answer`; returns invoke. */
function bridge({ answer, workers = 'ok' }) {
  const made = [];
  const { Worker, URL: URLs } = workerKind(workers, made);
  const win = {
    fetch: async () => new Response(answer.body, { headers: answer.headers }),
    Response, DecompressionStream, Worker, Blob,
    addEventListener() {},
  };
  runScript(win, URLs);
  return { invoke: win.__TARNWICK__.invoke, made };
}

const compressed = (kind, text, cuts) => {
  const { body: bytes, parts } = packed(text, cuts);
  return { body: bytes, headers: { 'x-tarnwick-answer': kind, 'x-tarnwick-encoding': 'gzip', 'x-tarnwick-parts': parts } };
};

// A text with characters of every UTF-8 length, a byte order mark at its start (dropped, as a
// whole text's is) and one in the middle at the start of a part (kept: it is content there).
const middle = 'Ђорђе € 📄 '.repeat(500);
const text = `\uFEFF${middle}\uFEFF${middle}${'x'.repeat(700)}${middle}`;
const cuts = [middle.length + 1, 2 * middle.length + 1, 2 * middle.length + 701];

const WORKERS = [
  ['inflated on four workers side by side', 'ok', 4],
  ['workers cannot be made: inflated on the page', 'throws', 0],
  ['workers fail as a whole: their parts are inflated on the page', 'errors', 4],
  ['a worker answers failed: that part is inflated on the page', 'refuses', 4],
];

for (const [row, workers, count] of WORKERS) {
  test(`a long text answer in parts: ${row}`, async () => {
    const { invoke, made } = bridge({ answer: compressed('text', text, cuts), workers });
    assert.equal(await invoke('load_data', {}), text.slice(1));
    assert.equal(made.length, count);
  });
}

test('a long JSON answer in parts parses as one text', async () => {
  const value = { invoices: Array.from({ length: 300 }, (_, i) => ({ number: `INV-${i}`, notes: 'Ђорђе 📄' })) };
  const json = JSON.stringify(value);
  const { invoke } = bridge({ answer: compressed('json', json, [1000, 20000, 20001]) });
  assert.deepEqual(await invoke('list', {}), value);
});

test('sizes that do not add up to the body: the body is one member', async () => {
  const one = packed('{"a":"Ђорђе"}', []);
  for (const parts of [undefined, 'x,y', '3,4', '-1,' + (one.body.length + 1)]) {
    const headers = { 'x-tarnwick-answer': 'json', 'x-tarnwick-encoding': 'gzip' };
    if (parts) headers['x-tarnwick-parts'] = parts;
    const { invoke } = bridge({ answer: { body: one.body, headers } });
    assert.deepEqual(await invoke('x', {}), { a: 'Ђорђе' }, `parts ${parts}`);
  }
});

test('a member that does not inflate fails the call', async () => {
  const answer = compressed('text', 'abc'.repeat(100), [150]);
  answer.body[answer.body.length - 12] ^= 0xff;
  const { invoke } = bridge({ answer, workers: 'throws' });
  await assert.rejects(invoke('load_data', {}));
});

// ---- how calls are posted ----------------------------------------------------------------------

// The dictionary members fetch reads from its options, in the order WebIDL reads them, plus the
// header list's iterator: a stand-in fetch reads them the same way (up the prototype chain).
const FETCH_OPTIONS = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method',
  'mode', 'priority', 'redirect', 'referrer', 'referrerPolicy', 'signal', 'window'];

/**
 * Runs the script against a window whose fetch records each post ({path, headers}) and answers
 * null; an upload piece answers after `pieceMs`, or fails when `failPieces`.
 */
function recordingBridge({ holdPieces = false, failPieces = false } = {}) {
  const posts = [];
  // Held pieces wait until the test lets them go, so what is posted meanwhile does not depend on
  // how fast a loaded machine runs timers.
  let release;
  const released = holdPieces ? new Promise((r) => { release = r; }) : Promise.resolve();
  const win = {
    fetch: async (url, init) => {
      for (const name of FETCH_OPTIONS) void init[name];
      void init.headers[Symbol.iterator];
      const path = url.replace('ipc://localhost/', '');
      posts.push({ path, headers: { ...init.headers } });
      if (path.startsWith('__upload/')) {
        await released;
        if (failPieces) return new Response('The file did not arrive completely; please try again.', { headers: { 'x-tarnwick-answer': 'error' } });
      }
      return new Response('null', { headers: { 'x-tarnwick-answer': 'json' } });
    },
    Response, DecompressionStream, Worker: class {}, Blob,
    addEventListener() {},
  };
  runScript(win, URL);
  return { invoke: win.__TARNWICK__.invoke, posts, release };
}

const calls = (posts) => posts.filter((p) => !p.path.startsWith('__upload/'))
  .map((p) => `${p.path}${p.headers['x-tarnwick-upload'] ? ' (pieces)' : ''}`);

// A 2 MB save then a small one, sent without waiting: the small one was posted while the large
// one's pieces were still going, so the native side ran it first and the file kept the older text.
test('calls are posted in the order they were made, also behind a call that sends pieces first', async () => {
  const { invoke, posts, release } = recordingBridge({ holdPieces: true });
  const done = Promise.all([
    invoke('save_data', { json: 'x'.repeat(2 * 1024 * 1024), day: 'd' }),
    invoke('save_data', { json: '{}', day: 'd' }),
    invoke('export_file', new Uint8Array(3), { headers: { 'x-file-name': 'a.zip' } }),
  ]);
  // The pieces go at once; nothing else is posted while they are on their way.
  for (let turn = 0; turn < 1000 && posts.length < 2; turn++) await new Promise((r) => setImmediate(r));
  assert.ok(posts.length >= 2);
  for (let turn = 0; turn < 20; turn++) await new Promise((r) => setImmediate(r));
  assert.deepEqual(calls(posts), []);
  release();
  assert.deepEqual(await done, [null, null, null]);
  assert.deepEqual(calls(posts), ['save_data (pieces)', 'save_data', 'export_file']);
  // With nothing waiting, a call is posted at once, before invoke returns.
  const before = posts.length;
  const pending = invoke('data_path');
  assert.equal(posts.length, before + 1);
  assert.equal(await pending, null);
});

test('a call whose pieces fail rejects with the sentence and lets the later calls go', async () => {
  const { invoke, posts } = recordingBridge({ failPieces: true });
  const big = invoke('save_data', { json: 'x'.repeat(2 * 1024 * 1024), day: 'd' });
  const small = invoke('save_data', { json: '{}', day: 'd' });
  await assert.rejects(big, (e) => e === 'The file did not arrive completely; please try again.');
  assert.equal(await small, null);
  assert.deepEqual(calls(posts), ['save_data']);
});

// The page could read the invoke key through getters on Object.prototype that fetch's own
// lookups on the bridge's options and header list reached.
test('getters planted on Object.prototype never see the invoke key', async () => {
  const seen = [];
  function look() {
    const headers = Object.getOwnPropertyDescriptor(this, 'headers')?.value;
    for (const o of [this, headers]) {
      if (o && typeof o === 'object' && Object.values(o).includes('k')) seen.push(o);
    }
    return undefined;
  }
  // Each planted name still takes assignments as an own property, as without the getter, so the
  // rest of this process goes on working while they are planted.
  const plant = (name, get) => Object.defineProperty(Object.prototype, name, {
    get, set(v) { Object.defineProperty(this, name, { value: v, writable: true, enumerable: true, configurable: true }); },
    configurable: true,
  });
  const planted = [...FETCH_OPTIONS.filter((n) => n !== 'headers' && n !== 'body' && n !== 'method'), Symbol.iterator];
  const { invoke, posts } = recordingBridge();
  try {
    for (const name of planted) plant(name, look);
    // An assignment to a name an ordinary object lacks reaches a setter on the prototype.
    Object.defineProperty(Object.prototype, 'x-tarnwick-key', { set(v) { seen.push(v); }, configurable: true });
    await invoke('save_data', { json: '{}', day: 'd' });
    await invoke('export_file', new Uint8Array(3), { headers: { 'x-file-name': 'a.zip' } });
    await invoke('save_data', { json: 'x'.repeat(2 * 1024 * 1024), day: 'd' });
  } finally {
    for (const name of [...planted, 'x-tarnwick-key']) delete Object.prototype[name];
  }
  assert.deepEqual(seen, []);
  assert.equal(posts.length, 6, "three calls and the large one's three pieces");
  assert.ok(posts.every((p) => p.headers['x-tarnwick-key'] === 'k'), 'every post carries the key');
});
