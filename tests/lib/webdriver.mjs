// A small W3C WebDriver client: just the calls our end-to-end tests make, over fetch().
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {}

// Redraws one corner pixel each frame, for at most ten seconds or until STOP_DRAWING.
const KEEP_DRAWING = `if (window.__tarnwickKeepDrawing) return 0;
  const dot = document.createElement('div');
  dot.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
  document.documentElement.append(dot);
  const end = Date.now() + 10000;
  let odd = false;
  const stop = () => { cancelAnimationFrame(frame); dot.remove(); window.__tarnwickKeepDrawing = null; };
  const step = () => {
    if (Date.now() > end) return stop();
    odd = !odd;
    dot.style.background = odd ? 'rgba(0, 0, 0, 0.004)' : 'rgba(0, 0, 0, 0)';
    frame = requestAnimationFrame(step);
  };
  let frame = requestAnimationFrame(step);
  window.__tarnwickKeepDrawing = stop;
  return 1;`;
const STOP_DRAWING = 'window.__tarnwickKeepDrawing?.(); return 1;';

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async #send(method, path, body) {
    const res = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json().catch(() => ({}));
    if (!res.ok) throw new WebDriverError(`${method} ${path}: ${json.value?.error ?? res.status}: ${json.value?.message ?? ''}`);
    return json.value;
  }

  navigate(url) { return this.#send('POST', '/url', { url }); }
  url() { return this.#send('GET', '/url'); }
  title() { return this.#send('GET', '/title'); }
  windowRect() { return this.#send('GET', '/window/rect'); }
  setWindowRect(rect) { return this.#send('POST', '/window/rect', rect); }

  /** How long one script (execute, evaluate) may run before the driver gives up on it. */
  setScriptTimeout(ms) { return this.#send('POST', '/timeouts', { script: ms }); }

  /** Runs `script` (a function body) in the page; `arguments` are passed through. */
  execute(script, ...args) { return this.#send('POST', '/execute/sync', { script, args }); }

  /** Like execute, but the body calls `arguments[arguments.length - 1](result)` when done. */
  executeAsync(script, ...args) { return this.#send('POST', '/execute/async', { script, args }); }

  /** Awaits a promise-returning expression in the page and returns its value or throws its error. */
  async evaluate(expression, ...args) {
    const out = await this.executeAsync(
      `const done = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${expression})(...Array.prototype.slice.call(arguments, 0, -1)))
         .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error?.message ?? error) }));`,
      ...args);
    if (!out.ok) throw new Error(out.error);
    return out.value;
  }

  async find(css) {
    const el = await this.#send('POST', '/element', { using: 'css selector', value: css });
    return new Element(this, el[ELEMENT]);
  }

  async findAll(css) {
    const els = await this.#send('POST', '/elements', { using: 'css selector', value: css });
    return els.map((el) => new Element(this, el[ELEMENT]));
  }

  /** Waits until `css` matches an element (polling), up to `timeoutMs`. */
  async waitFor(css, timeoutMs = 10000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const found = await this.findAll(css);
      if (found.length) return found[0];
      if (Date.now() > end) throw new WebDriverError(`Nothing matched ${css} within ${timeoutMs} ms.`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  /**
   * PNG bytes of the viewport. The driver answers with the next frame the page draws; with
   * accelerated compositing off, a page with nothing changing draws no frame and the answer
   * never comes. While the screenshot is taken, one pixel in the corner is redrawn every frame
   * (a change of one level in one pixel, gone afterwards) so that a frame always follows.
   */
  async screenshot() {
    await this.execute(KEEP_DRAWING).catch(() => { /* a page that cannot run it may still answer */ });
    try {
      return Buffer.from(await this.#send('GET', '/screenshot'), 'base64');
    } finally {
      await this.execute(STOP_DRAWING).catch(() => { /* the page may be gone */ });
    }
  }

  async close() {
    await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' }).catch(() => {});
  }

  elementCommand(id, method, path, body) { return this.#send(method, `/element/${id}${path}`, body); }
}

export class Element {
  constructor(session, id) {
    this.session = session;
    this.id = id;
  }
  click() { return this.session.elementCommand(this.id, 'POST', '/click', {}); }
  clear() { return this.session.elementCommand(this.id, 'POST', '/clear', {}); }
  type(text) { return this.session.elementCommand(this.id, 'POST', '/value', { text }); }
  text() { return this.session.elementCommand(this.id, 'GET', '/text'); }
  attribute(name) { return this.session.elementCommand(this.id, 'GET', `/attribute/${name}`); }
  property(name) { return this.session.elementCommand(this.id, 'GET', `/property/${name}`); }
}

/** Opens a session on the driver at `base`, retrying while the driver starts. */
export async function newSession(base, capabilities, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let lastError;
  for (;;) {
    try {
      const res = await fetch(`${base}/session`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
      });
      const json = await res.json();
      if (!res.ok) throw new WebDriverError(`new session: ${json.value?.error}: ${json.value?.message}`);
      return new Session(base, json.value.sessionId);
    } catch (e) {
      lastError = e;
      if (e instanceof WebDriverError || Date.now() > end) throw lastError;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}
