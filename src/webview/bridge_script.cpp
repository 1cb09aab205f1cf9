// The page end of the command bridge: a script run at document start in the top frame only. It
// keeps the invoke key in its closure and exposes window.__TARNWICK__ and nothing else.
#include "webview/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace tarnwick::webview {

namespace {

// Everything the script needs from the page's globals is taken before any page script runs, so a
// page that later replaces fetch or JSON cannot see the key go by.
constexpr std::string_view script_body = R"JS(
  'use strict';
  const fetchNative = window.fetch.bind(window);
  const { stringify, parse } = JSON;
  const ResponseOf = window.Response;
  const Inflate = window.DecompressionStream;
  const encodeComponent = encodeURIComponent;
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const encoder = new TextEncoder();
  const getRandomValues = crypto.getRandomValues.bind(crypto);
  const addListener = window.addEventListener.bind(window);
  const BASE = 'ipc://localhost/';
  const PIECE_BYTES = 1 << 20;
  const PARALLEL_PIECES = 4;

  const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

  const post = (path, body, headers) =>
    fetchNative(BASE + path, { method: 'POST', body, headers: { ...headers, 'x-tarnwick-key': KEY } });

  // A response without x-tarnwick-answer belongs to a refused call: nothing ran natively and no
  // answer comes, so the call never settles.
  async function readAnswer(response) {
    const kind = response.headers.get('x-tarnwick-answer');
    if (kind === 'json' || kind === 'text') {
      // Long answers come compressed; the webview inflates them natively. A long text answer is
      // the text itself, not JSON.
      const body = response.headers.get('x-tarnwick-encoding') === 'gzip'
        ? new ResponseOf(response.body.pipeThrough(new Inflate('gzip'))) : response;
      const text = await body.text();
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

  // Bodies over 1 MiB go as pieces: one large body holds the native event loop while WebKit
  // copies it, pieces do not.
  async function sendPieces(path, bytes, headers) {
    const id = hex(getRandomValues(new Uint8Array(12)));
    const count = Math.ceil(bytes.byteLength / PIECE_BYTES);
    let next = 0;
    let failed = false;
    const worker = async () => {
      while (!failed && next < count) {
        const i = next++;
        const piece = bytes.subarray(i * PIECE_BYTES, Math.min((i + 1) * PIECE_BYTES, bytes.byteLength));
        try { await send(`__upload/${id}/${i}`, piece, {}); } catch (e) { failed = true; throw e; }
      }
    };
    await Promise.all(Array.from({ length: Math.min(PARALLEL_PIECES, count) }, worker));
    return send(path, new Uint8Array(0),
                { ...headers, 'x-tarnwick-upload': id, 'x-tarnwick-pieces': String(count) });
  }

  function call(path, body, headers) {
    const size = typeof body === 'string' ? body.length : body.byteLength;
    if (size <= PIECE_BYTES / 4) return send(path, body, headers);
    const bytes = typeof body === 'string' ? encoder.encode(body) : body;
    return bytes.byteLength > PIECE_BYTES ? sendPieces(path, bytes, headers) : send(path, bytes, headers);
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
        const headers = { 'content-type': 'application/octet-stream' };
        for (const [name, value] of Object.entries((options && options.headers) || {}))
          if (value !== undefined && value !== null) headers[name] = encodeComponent(String(value));
        return call(path, bytes, headers);
      }
      return call(path, stringify(args === undefined ? {} : args), { 'content-type': 'application/json' });
    } catch (e) {
      return Promise.reject(String(e && e.message || e));
    }
  }

  function convertFileSrc(path, scheme = 'extras') {
    return `${scheme}://localhost/${encodeComponent(String(path))}`;
  }

  const closeHandlers = new Set();
  const windowCall = (action, args) => call(`__window/${action}`, stringify(args), { 'content-type': 'application/json' });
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
        const bytes = await call('__window/dropped-file', stringify({ drop: listing.drop, index: i }),
                                 { 'content-type': 'application/json' });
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
    }),
  });
  defineProperty(window, '__TARNWICK__', { value: api, enumerable: false, configurable: false, writable: false });
)JS";

}  // namespace

std::string page_start_script(std::string_view invoke_key) {
    std::string script = "(() => {\n  const KEY = ";
    script += nlohmann::json(std::string(invoke_key)).dump();
    script += ";\n  const CLOSE_EVENT = ";
    script += nlohmann::json(std::string(close_event_name)).dump();
    script += ";\n";
    script += script_body;
    script += "})();\n";
    return script;
}

}  // namespace tarnwick::webview
