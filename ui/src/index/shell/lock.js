// What the page knows about a protected folder and the sign-in overlay: its status, the four modes
// of the sign-in card (sign in, recovery key, choosing one's password, a new password after the
// recovery key), going into the app, locking on demand or when idle, and going back to sign-in
// whenever a command answers "locked:". The keys never reach the page; locking forgets what the
// person could see unless it is unsaved work.
import { command } from '../data/bridge.js';
import { $, closeDialog, toast } from './dom.js';
import { studioDirty } from './editors.js';
import { html, raw } from '../rules/html.js';
import { errText } from '../rules/helpers.js';
import { loadedForms } from '../data/loaded-forms.js';
import { touch } from './idle.js';
import { E, Icons } from '../modules.js';
import { checkNewPassword } from '../rules/protection-rules.js';
import { S } from '../state.js';
import { KEYS, keepSetting, loadSetting } from '../data/store.js';
import { tabDirty } from '../rules/tab-rules.js';
import { emit } from './signals.js';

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

/** Two new-password fields: prefix + "-pw1" (with the hint) and prefix + "-pw2". */
export function newPwFields(prefix, label = 'New password') {
  return html`<label>${label}<input type="password" id="${prefix}-pw1" autocomplete="new-password">
      <span class="hint">At least 8 characters. A short sentence is easy to remember and hard to guess.</span></label>
    <label>Type it again<input type="password" id="${prefix}-pw2" autocomplete="new-password"></label>`;
}

/** The new password of the fields newPwFields(prefix) drew: {password} or {error: the sentence}. */
export function readNewPw(prefix) {
  return checkNewPassword($(`${prefix}-pw1`)?.value, $(`${prefix}-pw2`)?.value);
}

const msgLine = html`<p class="msg" id="lk-msg" role="alert"></p>`;

const personSelect = (label, people, chosen) => html`<label>${label}<select id="lk-person">${people.map((p) => html`<option value="${p.id}"${p.id === chosen ? html` selected` : ''}>${p.name}</option>`)}</select></label>`;

/** The sign-in card of each overlay mode: (note, people, chosen) -> markup. */
export const LOCK_MODES = {
  signin: (note, people, chosen) => html`
    <h1>Sign in</h1>${note && html`<p class="hint">${note}</p>`}
    ${people.length > 1
      ? personSelect('Who are you?', people, chosen)
      : html`<input type="hidden" id="lk-person" value="${people[0]?.id ?? ''}"><p class="who">${raw(Icons.svg('user'))}${people[0]?.name ?? ''}</p>`}
    <label>Password<input type="password" id="lk-pass" autocomplete="current-password"></label>
    ${msgLine}
    <button type="submit" class="btn primary" id="lk-go">Sign in</button>
    <button type="button" class="link" data-act="lk-mode" data-v="recovery">Forgot your password?</button>`,
  recovery: () => html`
    <h1>Use the recovery key</h1>
    <p class="hint">The key shown when protection was switched on: eight groups of four letters and digits. With it you can choose a new password.</p>
    <label>Recovery key<input id="lk-code" autocomplete="off" spellcheck="false" placeholder="XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX-XXXX"></label>
    ${msgLine}
    <button type="submit" class="btn primary" id="lk-go">Continue</button>
    <button type="button" class="link" data-act="lk-mode" data-v="signin">Back to sign in</button>`,
  change: () => html`
    <h1>Choose your password</h1>
    <p class="hint">${S.vault?.me?.name ?? ''}, you signed in with a temporary password. Choose your own: only you will know it.</p>
    <label>Temporary password<input type="password" id="lk-cur" autocomplete="current-password"></label>
    ${newPwFields('lk')}
    ${msgLine}
    <button type="submit" class="btn primary" id="lk-go">Save and continue</button>`,
  reset: (note, people, chosen) => html`
    <h1>Choose a new password</h1>
    <p class="hint">The recovery key is right. Choose who forgot their password and give them a new one.</p>
    ${personSelect('Person', people, chosen)}
    ${newPwFields('lk')}
    ${msgLine}
    <button type="submit" class="btn primary" id="lk-go">Save and sign in</button>
    <button type="button" class="link" data-act="lk-recovery-in">Continue with the recovery key instead</button>`,
};

/** Shows the sign-in overlay in a mode; nothing is drawn behind it. */
export function showLock(mode = 'signin', note = '') {
  closeDialog();
  document.body.classList.add('locked');
  $('app').innerHTML = '';
  const people = Array.isArray(S.vault?.people) ? S.vault.people : [];
  const last = S.vault?.last ?? loadSetting(KEYS.person);
  const chosen = people.some((p) => p.id === last) ? last : people[0]?.id;
  const known = Object.hasOwn(LOCK_MODES, mode) ? mode : 'signin';
  const el = $('lock');
  el.innerHTML = String(html`<form id="lk-form" class="lock-card" data-mode="${known}">
    <div class="lock-brand">${raw(E.markSvg(26))}<b>Tarnwick</b></div>
    ${LOCK_MODES[known](note, people, chosen)}</form>`);
  el.hidden = false;
  const focus = known === 'signin' ? $('lk-pass') : el.querySelector('input:not([type="hidden"])');
  focus?.focus();
}

/** True (and back to sign-in) when e is a "locked:" answer in a protected folder. */
export function lockedError(e) {
  if (!vaultOn() || !errText(e).startsWith('locked:')) return false;
  S.vault.last = S.vault.me?.id ?? S.vault.last;
  S.vault.me = null;
  loadedForms.forget();
  // The native side may say why (another copy of the program replaced the keys).
  const why = errText(e).slice('locked:'.length).trim();
  showLock('signin', why && why !== 'sign in first.' ? why : 'Sign in again to continue.');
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
  touch();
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

// What each mode checks before anything is sent: the sentence for the message line, or "".
function localProblem(mode) {
  if (mode === 'change' || mode === 'reset') return readNewPw('lk').error ?? '';
  if (mode === 'signin' && !$('lk-pass').value.trim()) return 'Enter your password.';
  if (mode === 'recovery' && !$('lk-code').value.trim()) return 'Enter the recovery key.';
  return '';
}

// Each mode's commands; true when the overlay moved to another mode and entering waits.
const SUBMIT = {
  async signin() {
    const person = $('lk-person').value;
    S.vault.me = await command('vault_unlock', { person, password: $('lk-pass').value });
    keepSetting(KEYS.person, person);
    if (S.vault.me?.mustChange) {
      showLock('change');
      return true;
    }
    return false;
  },
  async recovery() {
    // The native side reads the key in any case, with or without dashes.
    S.vault.me = await command('vault_unlock', { person: 'recovery', password: $('lk-code').value });
    showLock('reset');
    return true;
  },
  async change() {
    const current = $('lk-cur').value;
    S.vault.me = await command('vault_change_password', { current, password: readNewPw('lk').password });
    return false;
  },
  async reset() {
    const id = $('lk-person').value;
    const { password } = readNewPw('lk');
    await command('vault_reset_password', { id, password, mustChange: false });
    await command('vault_lock', { reason: 'recovery' });
    S.vault.me = await command('vault_unlock', { person: id, password });
    keepSetting(KEYS.person, id);
    toast('New password saved.');
    return false;
  },
};

/** Submits the sign-in card of a mode; ignored while its button is disabled. */
export async function lockSubmit(mode) {
  const go = $('lk-go');
  const msg = $('lk-msg');
  if (!go || go.disabled || !Object.hasOwn(SUBMIT, mode)) return;
  const problem = localProblem(mode);
  if (problem) {
    msg.textContent = problem;
    return;
  }
  go.disabled = true;
  msg.textContent = mode === 'signin' || mode === 'recovery' ? 'Opening…' : 'Saving…';
  try {
    if (await SUBMIT[mode]()) return;
  } catch (e) {
    go.disabled = false;
    msg.textContent = errText(e);
    const field = ['lk-pass', 'lk-code', 'lk-cur'].map((id) => $(id)).find(Boolean);
    field?.select();
    return;
  }
  await enter(S.vault.last);
}

/**
 * What locking does with the loaded images; the media screens replace it. all: every image,
 * else only the private ones.
 */
export const LOCK_HOOKS = {
  forgetMedia(all) {
    if (all) S.media = null;
    else if (Array.isArray(S.media?.images)) S.media = { ...S.media, images: S.media.images.filter((m) => !m?.private) };
  },
};

let locking = false;

/** Locks the app: the native side forgets the keys, the page what only the person could see. */
export async function lockNow(reason) {
  if (locking || !vaultOn() || !S.vault.me) return;
  locking = true;
  try {
    const last = S.vault.me.id;
    await command('vault_lock', { reason }).catch(() => {});
    Object.assign(S.vault, { me: null, last });
    Object.assign(S, { people: null, pdraft: null, preset: null, log: null });
    loadedForms.forget();
    const dirty = anyDirty();
    LOCK_HOOKS.forgetMedia(!dirty);
    await refreshVault().catch(() => {});
    // Unsaved work stays for the same person; enter() drops it when someone else signs in. The
    // loaded workspace goes with the workspace loader, which listens for this.
    emit('locked', { unsavedWork: dirty });
    const note = reason === 'idle' ? `Locked after ${S.vault?.lockMinutes} minutes without use.` : '';
    showLock('signin', note);
  } finally {
    locking = false;
  }
}
