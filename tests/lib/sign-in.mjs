// Signing in to a protected folder through the page's overlay, as a person does.
import assert from 'node:assert/strict';
import { invoke } from './app.mjs';
import { click, typeInto, until } from './page-actions.mjs';

/** Locks natively and reloads the page, which then shows the sign-in card. */
export async function lockAndReload(session) {
  await invoke(session, 'vault_lock', { reason: 'button' });
  // The old page is marked before it reloads, so the wait never reads the page that is going.
  await session.execute('window.__goingAway = true; location.reload(); return 1;');
  await until(session, 'return !window.__goingAway && !!window.__TARNWICK__ && document.querySelector("#lk-form") !== null;', 'the sign-in card');
}

/** Signs in through the overlay as the person named `name`. */
export async function signIn(session, name, password) {
  await session.waitFor('#lk-form[data-mode="signin"]');
  const id = await session.execute(`const sel = document.getElementById('lk-person');
    if (sel.tagName !== 'SELECT') return sel.value;
    return [...sel.options].find((o) => o.textContent === arguments[0])?.value ?? null;`, name);
  assert.ok(id, `${name} is offered on the sign-in card`);
  if (await session.execute('return document.getElementById("lk-person").tagName === "SELECT";')) {
    await click(session, `#lk-person option[value="${id}"]`);
  }
  await typeInto(session, '#lk-pass', password);
  await click(session, '#lk-go');
}

/** The first sign-in with a temporary password: the overlay asks for one's own. */
export async function chooseOwnPassword(session, temporary, own) {
  await session.waitFor('#lk-form[data-mode="change"]');
  await typeInto(session, '#lk-cur', temporary);
  await typeInto(session, '#lk-pw1', own);
  await typeInto(session, '#lk-pw2', own);
  await click(session, '#lk-go');
}
