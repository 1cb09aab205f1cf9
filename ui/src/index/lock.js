// What the shell knows about a protected folder: its status, the sign-in overlay, and going back
// to sign-in whenever a command answers "locked:". The overlay's other modes (recovery, a new
// password) and locking itself belong to the protection screens, which add to LOCK_MODES.
import { command } from './bridge.js';
import { $, closeDialog } from './dom.js';
import { studioDirty } from './editors.js';
import { html, raw } from './html.js';
import { errText } from './helpers.js';
import { E } from './modules.js';
import { S } from './state.js';
import { KEYS, keepSetting, loadSetting } from './store.js';
import { tabDirty } from './tab-rules.js';

export const vaultOn = () => Boolean(S.vault?.protected);

/** Asks vault_status; the answer becomes S.vault, keeping who was signed in before the last lock. */
export async function refreshVault() {
  const status = await command('vault_status');
  const last = S.vault?.last ?? null;
  S.vault = { ...status, me: status?.signedIn ?? null, last };
  return status;
}

/** Whether any editor holds unsaved work: the live drafts, parked tabs, the template draft, Customise. */
export function anyDirty() {
  if (S.dirty || S.ddirty || S.idirty || S.tdirty || S.ldirty || studioDirty(S)) return true;
  return S.tabs.some((t) => t.park && tabDirty(S, t));
}

/** The sign-in card of each overlay mode: (note, people, chosen) -> markup. */
export const LOCK_MODES = {
  signin: (note, people, chosen) => html`
    <h1>Sign in</h1>${note && html`<p class="hint">${note}</p>`}
    ${people.length > 1
      ? html`<label>Who are you?<select id="lk-person">${people.map((p) => html`<option value="${p.id}"${p.id === chosen ? html` selected` : ''}>${p.name}</option>`)}</select></label>`
      : html`<input type="hidden" id="lk-person" value="${people[0]?.id ?? ''}"><p><b>${people[0]?.name ?? ''}</b></p>`}
    <label>Password<input type="password" id="lk-pass" autocomplete="current-password"></label>
    <p class="msg" id="lk-msg"></p>
    <button type="submit" class="btn primary" id="lk-go">Sign in</button>
    <button type="button" class="link" data-act="lk-mode" data-v="recovery">Forgot your password?</button>`,
};

/** Shows the sign-in overlay in a mode; nothing is drawn behind it. */
export function showLock(mode = 'signin', note = '') {
  closeDialog();
  document.body.classList.add('locked');
  $('app').innerHTML = '';
  const people = Array.isArray(S.vault?.people) ? S.vault.people : [];
  const last = S.vault?.last ?? loadSetting(KEYS.person);
  const chosen = people.some((p) => p.id === last) ? last : people[0]?.id;
  const draw = LOCK_MODES[mode] ?? LOCK_MODES.signin;
  const el = $('lock');
  el.innerHTML = String(html`<form id="lk-form" class="lock-card" data-mode="${mode}">
    <div class="lock-brand">${raw(E.markSvg(26))}<b>Tarnwick</b></div>
    ${draw(note, people, chosen)}</form>`);
  el.hidden = false;
  const focus = mode === 'signin' ? $('lk-pass') : el.querySelector('input:not([type="hidden"])');
  focus?.focus();
}

/** True (and back to sign-in) when e is a "locked:" answer in a protected folder. */
export function lockedError(e) {
  if (!vaultOn() || !errText(e).startsWith('locked:')) return false;
  S.vault.last = S.vault.me?.id ?? S.vault.last;
  S.vault.me = null;
  showLock('signin', 'Sign in again to continue.');
  return true;
}

let enterApp = async () => {};

/** Sets what entering the app does after sign-in (the start-up gives loadAll). */
export function onEnter(fn) {
  enterApp = fn;
}

/** From the overlay into the app; another person than `prev` starts without the previous one's work. */
export async function enter(prev) {
  await refreshVault().catch(() => {});
  const el = $('lock');
  el.hidden = true;
  el.innerHTML = '';
  document.body.classList.remove('locked');
  if (prev && prev !== S.vault?.me?.id) {
    Object.assign(S, {
      draft: null, dirty: false, ddraft: null, ddirty: false, idraft: null, idirty: false, tdraft: null,
      tdirty: false, cdraft: null, pv: null, ldraft: null, ldirty: false, tabs: [], view: 'invoices',
    });
    try {
      location.hash = 'invoices';
    } catch {
      // The view changes all the same.
    }
  }
  await enterApp();
}

/** Submits the sign-in card. */
export async function lockSubmit(mode) {
  const go = $('lk-go');
  const msg = $('lk-msg');
  if (!go || go.disabled || mode !== 'signin') return;
  const password = $('lk-pass').value;
  if (!password.trim()) {
    msg.textContent = 'Enter your password.';
    return;
  }
  go.disabled = true;
  msg.textContent = 'Opening…';
  try {
    const person = $('lk-person').value;
    S.vault.me = await command('vault_unlock', { person, password });
    keepSetting(KEYS.person, person);
    await enter(S.vault.last);
  } catch (e) {
    go.disabled = false;
    msg.textContent = errText(e);
    $('lk-pass')?.select();
  }
}
