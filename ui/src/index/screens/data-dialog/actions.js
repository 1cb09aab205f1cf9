// The Data dialog's actions and those of protection: the data folder's Open folder button,
// switching protection on, the recovery key (shown once, confirmed by its last four characters,
// kept only in memory while shown), changing one's password, the lock setting, locking now and
// the sign-in card's links. Also starts the idle lock.
import { command, invoke } from '../../data/bridge.js';
import { ask, closeDialog, dlg, openDialog, toast } from '../../shell/dom.js';
import { E } from '../../modules.js';
import { errText } from '../../rules/helpers.js';
import { watchIdle } from '../../shell/idle.js';
import { anyDirty, enter, lockNow, lockedError, readNewPw, refreshVault, showLock } from '../../shell/lock.js';
import { MENU_HOOKS } from '../../shell/menu.js';
import { lockToast, recoveryTailMatches } from '../../rules/protection-rules.js';
import { applyRights, who } from '../../shell/rights.js';
import { render, syncDirty } from '../../shell/screen.js';
import { S } from '../../state.js';
import { KEYS, keepSetting } from '../../data/store.js';
import { dataDialogMarkup, passwordMarkup, protectMarkup, recoveryMarkup } from './view.js';
import { onChange, registerActions, registerSubmits } from '../../shell/actions.js';
import { registerOpeners } from '../../shell/navigate.js';
import { TRANSFER_ACTIONS, TRANSFER_CHANGES, TRANSFER_SUBMITS } from './transfer.js';

// The recovery key while its dialog shows it; "" otherwise. Never stored anywhere else.
let rcCode = '';

const $ = (id) => document.getElementById(id);

/** Opens the Data dialog (or draws it again when it is open). */
export function dataDialog() {
  const d = openDialog(dataDialogMarkup({ me: who(), inApp: Boolean(invoke()) }), { wide: true });
  applyRights(d);
}

registerOpeners({ 'data-dialog': dataDialog });

function protectDialog() {
  if (anyDirty()) {
    toast('Save or discard your changes first.');
    return;
  }
  openDialog(protectMarkup());
  $('pr-name')?.focus();
}

async function protectGo() {
  const go = $('pr-go');
  const msg = $('pr-msg');
  if (!go || go.disabled) return;
  const name = $('pr-name').value.trim();
  const pw = readNewPw('pr');
  const problem = !name ? 'Enter your name.' : pw.error;
  if (problem) {
    msg.textContent = problem;
    return;
  }
  go.disabled = true;
  msg.textContent = 'Encrypting the data folder…';
  try {
    const { code, profile } = await command('vault_setup', { name, password: pw.password });
    await refreshVault().catch(() => {
      S.vault = { ...S.vault, protected: true, me: profile };
    });
    keepSetting(KEYS.person, profile?.id ?? '');
    await recoveryDialog(code, true);
    syncDirty();
  } catch (e) {
    go.disabled = false;
    msg.textContent = errText(e);
  }
}

// A dialog's close event comes a moment after close(): a dialog opened before it came would take
// that late event as its own close. This closes the shown dialog and waits for the event.
function closeDialogSettled() {
  const d = dlg();
  if (!d?.open) return Promise.resolve();
  const closed = new Promise((resolve) => { d.addEventListener('close', resolve, { once: true }); });
  closeDialog();
  return closed;
}

/** Shows a recovery key until its last four characters are typed back; Escape does not close it. */
export async function recoveryDialog(code, first) {
  await closeDialogSettled();
  rcCode = String(code ?? '');
  const d = openDialog(recoveryMarkup(rcCode, first), { onClose: () => { rcCode = ''; } });
  // The webview does not always let a cancel event be refused, so Escape is stopped before it
  // becomes one.
  const keep = (e) => {
    if (e.type === 'cancel' || e.key === 'Escape') e.preventDefault();
  };
  d.addEventListener('cancel', keep);
  d.addEventListener('keydown', keep, true);
  d.addEventListener('close', () => {
    d.removeEventListener('cancel', keep);
    d.removeEventListener('keydown', keep, true);
  }, { once: true });
  $('rc-check')?.focus();
}

function recoveryOk() {
  if (!rcCode) return;
  if (!recoveryTailMatches($('rc-check')?.value, rcCode)) {
    $('rc-msg').textContent = "That doesn't match the end of the key.";
    $('rc-check')?.select();
    return;
  }
  closeDialog();
  toast('Done. Your data is encrypted.');
  render();
}

async function copyRecovery() {
  try {
    await navigator.clipboard.writeText(rcCode);
    toast('Recovery key copied. Paste it into your password manager.');
  } catch {
    toast('Could not copy: select the key and copy it.');
  }
}

async function newRecovery() {
  await closeDialogSettled();
  if (!(await ask('Make a new recovery key?', 'The current recovery key stops working. Keep the new one as safely.', 'Make a new key'))) return;
  try {
    await recoveryDialog(await command('vault_new_recovery'), false);
  } catch (e) {
    if (!lockedError(e)) toast(errText(e));
  }
}

function passwordDialog() {
  openDialog(passwordMarkup());
  $('mp-cur')?.focus();
}

async function passwordGo() {
  const go = $('mp-go');
  const msg = $('mp-msg');
  if (!go || go.disabled) return;
  const pw = readNewPw('mp');
  if (pw.error) {
    msg.textContent = pw.error;
    return;
  }
  go.disabled = true;
  msg.textContent = 'Saving…';
  try {
    S.vault.me = await command('vault_change_password', { current: $('mp-cur').value, password: pw.password });
    closeDialog();
    toast('Password changed.');
  } catch (e) {
    if (lockedError(e)) return;
    go.disabled = false;
    msg.textContent = errText(e);
    $('mp-cur')?.select();
  }
}

async function setLockMinutes(el) {
  const minutes = Number(el.value);
  try {
    await command('vault_set_lock', { minutes });
    S.vault.lockMinutes = minutes;
    toast(lockToast(minutes));
  } catch (e) {
    if (!lockedError(e)) toast(errText(e));
  }
}

async function openDataFolder() {
  if (!invoke()) return;
  try {
    await command('show_data_folder');
  } catch (e) {
    toast(`Could not open the folder: ${errText(e)}`);
  }
}

const { NO_NEED } = E;

registerActions('data-dialog', {
  'data-open': { need: NO_NEED, run: () => dataDialog() },
  'data-folder': { need: NO_NEED, run: () => openDataFolder() },
  'data-protect': { need: 'admin', run: () => protectDialog() },
  'data-password': { need: NO_NEED, run: () => passwordDialog() },
  'data-recovery': { need: 'admin', run: () => newRecovery() },
  'rc-copy': { need: NO_NEED, run: () => copyRecovery() },
  'lock-now': { need: NO_NEED, run: () => lockNow('button') },
  'lk-mode': { need: NO_NEED, run: ({ v }) => showLock(v) },
  'lk-recovery-in': { need: NO_NEED, run: () => enter(S.vault?.last) },
  ...TRANSFER_ACTIONS,
});

registerSubmits({
  protect: () => protectGo(),
  'recovery-ok': () => recoveryOk(),
  'my-password': () => passwordGo(),
  ...TRANSFER_SUBMITS,
});

onChange((el) => el.id === 'lock-minutes', (el) => setLockMinutes(el));
for (const [test, run] of TRANSFER_CHANGES) onChange(test, run);

MENU_HOOKS.lock = (reason) => lockNow(reason);

if (typeof document !== 'undefined' && dlg()) watchIdle((reason) => lockNow(reason));
