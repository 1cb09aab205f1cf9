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
