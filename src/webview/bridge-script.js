// The page end of the command bridge: run at document start in the top frame only, before any
// of the page's own scripts. It keeps the invoke key in its closure and exposes
// window.__TARNWICK__ = {invoke, convertFileSrc, window: {onCloseRequested, destroy, setTheme,
// reloaded}} and nothing else. The protocol it speaks is written down at the top of bridge.hpp.
//
// This file is one function expression. The webview embeds it at build time and calls it with the
// invoke key, the name of the close event and whether this page is the one loaded again after the
// page's process ended (bridge_script.cpp); node's tests load it the same way.
// Everything it needs from the page's globals is taken before any page script runs, so a page
// that later replaces fetch or JSON cannot see the key go by.
(function startBridge(KEY, CLOSE_EVENT, RELOADED) {
  'use strict';
  const fetchNative = window.fetch.bind(window);
  const { stringify, parse } = JSON;
  const ResponseOf = window.Response;
  const Inflate = window.DecompressionStream;
  const WorkerOf = window.Worker;
  const BlobOf = window.Blob;
  const objectUrl = URL.createObjectURL.bind(URL);
  const encodeComponent = encodeURIComponent;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const create = Object.create;
  const ownKeys = Object.keys;
  const encoder = new TextEncoder();
  const getRandomValues = crypto.getRandomValues.bind(crypto);
  const addListener = window.addEventListener.bind(window);
  const BASE = 'ipc://localhost/';
  const PIECE_BYTES = 1 << 20;
  const PARALLEL_PIECES = 4;

  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

  // Header lists and request options have no prototype. fetch looks up options it was not given
  // (signal, mode, ...) and an iterator on the header list; on ordinary objects those lookups
  // reach Object.prototype, where a getter of the page's would be handed the object that holds
  // the key. Indexed loops, not for-of: the page may replace the array iterator too.
  function record(...sources) {
    const out = create(null);
    for (let s = 0; s < sources.length; s++) {
      const names = ownKeys(sources[s]);
      for (let i = 0; i < names.length; i++) out[names[i]] = sources[s][names[i]];
    }
    return out;
  }
  const NO_HEADERS = freeze(record());
  const JSON_HEADERS = freeze(record({ 'content-type': 'application/json' }));

  function post(path, body, headers) {
    const sent = record(headers);
    sent['x-tarnwick-key'] = KEY;
    const init = create(null);
    init.method = 'POST';
    init.body = body;
    init.headers = sent;
    return fetchNative(BASE + path, init);
  }

  // Long answers come compressed, in parts (x-tarnwick-parts) that inflate independently.
  // Inflating tens of megabytes takes a few hundred milliseconds, so the parts go to workers of
  // our own, side by side, while the page goes on (at start-up it still has its scripts to run);
  // where no worker can be had, they are inflated here.
  const INFLATERS = 4;
  // Only the first part may start with a byte order mark to drop, as a whole text's would be.
  // A part goes into the inflater as one write: a blob's stream of small chunks inflates several
  // times slower.
  const INFLATER_SOURCE = `onmessage = async (e) => {
    const { id, packed, first } = e.data;
    try {
      const inflater = new DecompressionStream('gzip');
      const writer = inflater.writable.getWriter();
      writer.write(new Uint8Array(packed)).catch(() => {});
      writer.close().catch(() => {});
      const bytes = await new Response(inflater.readable).arrayBuffer();
      postMessage({ id, text: new TextDecoder('utf-8', { ignoreBOM: !first }).decode(bytes) });
    } catch (err) {
      postMessage({ id, failed: true });
    }
  };`;
  const firstDecoder = new TextDecoder();
  const laterDecoder = new TextDecoder('utf-8', { ignoreBOM: true });
  const inflateHere = async (packed, first) => {
    const inflater = new Inflate('gzip');
    const writer = inflater.writable.getWriter();
    writer.write(new Uint8Array(packed)).catch(() => {});
    writer.close().catch(() => {});
    const bytes = await new ResponseOf(inflater.readable).arrayBuffer();
    return (first ? firstDecoder : laterDecoder).decode(bytes);
  };

  const inflaters = [];
  let inflatersBroken = false;
  let nextJob = 0;
  const jobs = new Map();

  function startInflater() {
    const worker = new WorkerOf(objectUrl(new BlobOf([INFLATER_SOURCE], { type: 'text/javascript' })));
    worker.onmessage = (e) => {
      const job = jobs.get(e.data.id);
      if (!job) return;
      jobs.delete(e.data.id);
      if (e.data.failed) inflateHere(job.packed, job.first).then(job.resolve, job.reject);
      else job.resolve(e.data.text);
    };
    // A worker that fails as a whole (it could not start, say): its jobs and all later ones are
    // done here.
    worker.onerror = () => {
      inflatersBroken = true;
      for (const [id, job] of jobs) {
        if (job.worker !== worker) continue;
        jobs.delete(id);
        inflateHere(job.packed, job.first).then(job.resolve, job.reject);
      }
    };
    return worker;
  }

  // Started as soon as a compressed answer's headers are in, so they are ready for its body.
  function startInflaters() {
    if (inflatersBroken) return;
    try {
      for (let i = 0; i < INFLATERS; i++) inflaters[i] ??= startInflater();
    } catch (_) {
      inflatersBroken = true;
    }
  }

  // One part of a compressed answer, inflated and decoded.
  function inflatePart(packed, index) {
    const first = index === 0;
    if (!inflatersBroken) {
      try {
        const slot = index % INFLATERS;
        inflaters[slot] ??= startInflater();
        const worker = inflaters[slot];
        return new Promise((resolve, reject) => {
          const id = nextJob++;
          jobs.set(id, { packed, first, worker, resolve, reject });
          worker.postMessage({ id, packed, first });
        });
      } catch (_) {
        inflatersBroken = true;
      }
    }
    return inflateHere(packed, first);
  }

  // The part sizes when they add up to the body, else the body as one part.
  function partsOf(header, total) {
    const sizes = String(header || '').split(',').map(Number);
    let sum = 0;
    for (const n of sizes) {
      if (!Number.isSafeInteger(n) || n <= 0) return [total];
      sum += n;
    }
    return sum === total ? sizes : [total];
  }

  async function inflateAnswer(response) {
    startInflaters();
    const packed = await response.arrayBuffer();
    let at = 0;
    const parts = partsOf(response.headers.get('x-tarnwick-parts'), packed.byteLength).map((size) => {
      const part = packed.slice(at, at + size);
      at += size;
      return part;
    });
    // Joined with +, which leaves one copy to the reader (JSON.parse flattens the text once);
    // join would copy every part first.
    let text = '';
    for (const part of await Promise.all(parts.map(inflatePart))) text += part;
    return text;
  }

  // A response without x-tarnwick-answer belongs to a refused call: nothing ran natively and no
  // answer comes, so the call never settles.
  async function readAnswer(response) {
    const kind = response.headers.get('x-tarnwick-answer');
    if (kind === 'json' || kind === 'text') {
      // A long text answer is the text itself, not JSON.
      const text = response.headers.get('x-tarnwick-encoding') === 'gzip'
        ? await inflateAnswer(response) : await response.text();
      if (kind === 'text') return text;
      return text === '' ? null : parse(text);
    }
    if (kind === 'raw') return response.arrayBuffer();
    if (kind === 'error') throw await response.text();
    return new Promise(() => {});
  }

  async function send(path, body, headers) {
    let response;
    try { response = await post(path, body, headers); }
    catch (_) { throw 'The application did not answer the call.'; }
    return readAnswer(response);
  }

  // Bodies over 1 MiB go ahead as pieces: one large body holds the native event loop while WebKit
  // copies it, pieces do not. Resolves to the headers that name the pieces in the call itself.
  async function sendPieces(bytes) {
    const id = hex(getRandomValues(new Uint8Array(12)));
    const count = Math.ceil(bytes.byteLength / PIECE_BYTES);
    let next = 0;
    let failed = false;
    const worker = async () => {
      while (!failed && next < count) {
        const i = next++;
        const piece = bytes.subarray(i * PIECE_BYTES, Math.min((i + 1) * PIECE_BYTES, bytes.byteLength));
        try { await send(`__upload/${id}/${i}`, piece, NO_HEADERS); } catch (e) { failed = true; throw e; }
      }
    };
    await Promise.all(Array.from({ length: Math.min(PARALLEL_PIECES, count) }, worker));
    return record({ 'x-tarnwick-upload': id, 'x-tarnwick-pieces': String(count) });
  }

  // Calls are posted in the order the page made them: the native side runs them in the order
  // they arrive, so it runs them in the page's order too (a large save made first is never
  // overtaken by a small one made after it). Only a call whose body goes ahead in pieces posts
  // later than it was made; while one waits, every call made after it waits its turn. Pieces
  // are never held back: the native side joins them by their index.
  let waiting = 0;          // calls made but not posted yet
  let lastPosted = null;    // settles once the latest of them has posted

  async function sendInTurn(path, bytes, headers, inPieces) {
    const before = lastPosted;
    let posted;
    lastPosted = new Promise((resolve) => { posted = resolve; });
    waiting++;
    let upload = null;
    try {
      if (inPieces) upload = await sendPieces(bytes);
      if (before) await before;
    } catch (e) {
      waiting--;
      posted();
      throw e;
    }
    waiting--;
    // send() posts before it first waits, so the call is on its way when the next one is let go.
    const answer = upload ? send(path, new Uint8Array(0), record(headers, upload)) : send(path, bytes, headers);
    posted();
    return answer;
  }

  function call(path, body, headers) {
    const size = typeof body === 'string' ? body.length : body.byteLength;
    const bytes = size > PIECE_BYTES / 4 && typeof body === 'string' ? encoder.encode(body) : body;
    const inPieces = size > PIECE_BYTES / 4 && bytes.byteLength > PIECE_BYTES;
    if (!inPieces && waiting === 0) return send(path, bytes, headers);
    return sendInTurn(path, bytes, headers, inPieces);
  }

  function rawBytes(args) {
    if (args instanceof Uint8Array) return args;
    if (args instanceof ArrayBuffer) return new Uint8Array(args);
    if (ArrayBuffer.isView(args)) return new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
    if (Array.isArray(args)) return Uint8Array.from(args);
    return null;
  }

  function invoke(cmd, args = {}, options = {}) {
    try {
      const path = encodeComponent(String(cmd));
      const bytes = rawBytes(args);
      if (bytes) {
        const headers = record({ 'content-type': 'application/octet-stream' });
        const given = (options && options.headers) || {};
        const names = ownKeys(given);
        for (let i = 0; i < names.length; i++) {
          const value = given[names[i]];
          if (value !== undefined && value !== null) headers[names[i]] = encodeComponent(String(value));
        }
        return call(path, bytes, headers);
      }
      return call(path, stringify(args === undefined ? {} : args), JSON_HEADERS);
    } catch (e) {
      return Promise.reject(String(e && e.message || e));
    }
  }

  function convertFileSrc(path, scheme = 'extras') {
    return `${scheme}://localhost/${encodeComponent(String(path))}`;
  }

  const closeHandlers = new Set();
  const windowCall = (action, args) => call(`__window/${action}`, stringify(args), JSON_HEADERS);
  const destroy = () => windowCall('destroy', {}).then(() => undefined);

  // The native side dispatches CLOSE_EVENT when the user closes the window; marking the detail
  // tells it the page is alive and has taken over. No handler, or none that prevents: destroy.
  async function closeRequested() {
    let prevented = false;
    const event = freeze({ preventDefault() { prevented = true; }, isPreventDefault: () => prevented });
    for (const handler of Array.from(closeHandlers)) {
      try { await handler(event); } catch (e) { console.error(e); }
    }
    if (!prevented) await destroy();
  }
  addListener(CLOSE_EVENT, (e) => {
    if (!e.detail || typeof e.detail !== 'object') return;
    e.detail.taken = true;
    closeRequested();
  });

  // Files dragged onto the window: WebKitGTK's own drop event under X11 has only a uri list and
  // an empty file list, so it is held back here and sent again with the files the native side
  // received, keeping the event's text data.
  addListener('drop', (e) => {
    const data = e.dataTransfer;
    if (!e.isTrusted || !data || data.files.length > 0) return;
    const types = Array.from(data.types || []);
    if (!types.includes('Files') && !types.includes('text/uri-list')) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    const strings = types.filter((t) => t !== 'Files').map((t) => [t, data.getData(t)]);
    const init = { bubbles: true, cancelable: true, composed: true,
      clientX: e.clientX, clientY: e.clientY, screenX: e.screenX, screenY: e.screenY,
      ctrlKey: e.ctrlKey, shiftKey: e.shiftKey, altKey: e.altKey, metaKey: e.metaKey };
    redeliverDrop(e.target, init, strings);
  }, true);
  async function redeliverDrop(target, init, strings) {
    const transfer = new DataTransfer();
    for (const [type, value] of strings) transfer.setData(type, value);
    try {
      const listing = await windowCall('dropped', {});
      for (let i = 0; i < listing.files.length; i++) {
        const info = listing.files[i];
        const bytes = await call('__window/dropped-file', stringify({ drop: listing.drop, index: i }), JSON_HEADERS);
        transfer.items.add(new File([bytes], info.name, { type: info.type, lastModified: info.modified }));
      }
    } catch (e) { console.error(e); }
    target.dispatchEvent(new DragEvent('drop', { ...init, dataTransfer: transfer }));
  }

  const api = freeze({
    invoke,
    convertFileSrc,
    window: freeze({
      onCloseRequested(handler) {
        closeHandlers.add(handler);
        return Promise.resolve(() => { closeHandlers.delete(handler); });
      },
      destroy,
      setTheme(theme) { return windowCall('theme', { theme: theme === undefined ? null : theme }).then(() => undefined); },
      // True only in the first page loaded after the page's process ended: changes the page had
      // not saved yet are gone.
      reloaded: RELOADED === true,
    }),
  });
  defineProperty(window, '__TARNWICK__', { value: api, enumerable: false, configurable: false, writable: false });
})
