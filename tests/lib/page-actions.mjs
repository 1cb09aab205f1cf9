// What the end-to-end tests do in the page as a person would: wait for a state, click, type.
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Polls a page expression (a function body returning a value) until it is truthy. */
export async function until(session, body, what, timeoutMs = 15000, ...args) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const v = await session.execute(body, ...args).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}.`);
    await sleep(50);
  }
}

/**
 * Reads a state of the page until it equals what is expected, and asserts on the last reading. A
 * key press or a click can return before the page has drawn its answer on a busy machine.
 */
export async function expectSoon(read, expected, message, timeoutMs = 5000) {
  const end = Date.now() + timeoutMs;
  let value = await read();
  while (!isDeepStrictEqual(value, expected) && Date.now() < end) {
    await sleep(50);
    value = await read();
  }
  assert.deepEqual(value, expected, message);
}

/**
 * Clicks what css names, scrolled to the middle of the window first, so a sticky button row never
 * covers it. A redraw (data arriving, say) can replace an element found a moment ago: the click is
 * then tried again on a fresh one.
 */
export async function click(session, css) {
  for (let attempt = 1; ; attempt++) {
    try {
      await session.waitFor(css);
      await session.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" });', css);
      await (await session.find(css)).click();
      return;
    } catch (e) {
      if (attempt >= 5 || !/stale element/i.test(String(e?.message))) throw e;
      await sleep(100);
    }
  }
}

/** Types into a field, replacing what it holds when clear is set. */
export async function typeInto(session, css, text, { clear = false } = {}) {
  await session.waitFor(css);
  await session.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" });', css);
  if (!clear) {
    await (await session.find(css)).type(text);
    return;
  }
  // A redraw between selecting and typing (a preview arriving, a busy machine) can drop the
  // selection, and the typing then lands beside the old text: select and type again.
  for (let attempt = 1; ; attempt++) {
    await session.execute('const el = document.querySelector(arguments[0]); el.focus(); el.select();', css);
    await (await session.find(css)).type(text);
    const value = await session.execute('return document.querySelector(arguments[0]).value;', css);
    if (value === text || attempt === 3) return;
  }
}

/** W3C actions: real key presses and pointer clicks through the driver. */
export async function actions(session, list) {
  const res = await fetch(`${session.base}/session/${session.id}/actions`, {
    method: 'POST',
    headers: { 'content-type': 'application/json' },
    body: JSON.stringify({ actions: list }),
  });
  if (!res.ok) throw new Error(`actions: ${await res.text()}`);
}

export const CTRL = '\uE009';
export const SHIFT = '\uE008';
export const KEY = { Tab: '\uE004', Escape: '\uE00C', ArrowRight: '\uE014', Enter: '\uE007' };

/** Presses keys together (modifiers first) and lets them go in reverse. */
export function press(session, ...keys) {
  const down = keys.map((value) => ({ type: 'keyDown', value }));
  const up = [...keys].reverse().map((value) => ({ type: 'keyUp', value }));
  return actions(session, [{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]);
}

/**
 * A right-click near the left of the first element matching css, scrolled into view when it is
 * not. WebKitWebDriver turns the release of the right button into a left click where it happens,
 * which a real mouse never does: the button is let go over an empty corner of the page instead.
 */
export async function rightClick(session, css) {
  // The page closes its menu on any scroll, so a scroll the click needs must end before it.
  const scrolled = await session.execute(`const el = document.querySelector(arguments[0]);
    const r = el.getBoundingClientRect();
    if (r.top >= 0 && r.bottom <= innerHeight) return false;
    el.scrollIntoView({ block: 'center' });
    return true;`, css);
  if (scrolled) await sleep(300);
  const [x, y] = await session.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return [Math.round(r.left + Math.min(r.width / 2, 40)), Math.round(r.top + r.height / 2)];`, css);
  await actions(session, [{
    type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
    actions: [{ type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 2 },
      { type: 'pointerMove', x: 1310, y: 890, origin: 'viewport' }, { type: 'pointerUp', button: 2 }],
  }]);
}

/** Chooses a zip (bytes) in the Data dialog's extras input, as the file chooser would, and agrees to install it. */
export async function chooseExtrasZip(session, name, bytes) {
  await session.execute(`const input = document.getElementById('extras-file');
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(arguments[1])], arguments[0], { type: 'application/zip' }));
    input.files = data.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
    return 1;`, name, bytes);
  await click(session, '[data-ask="yes"]');
}
