// The Users page's actions: adding and editing a person (the form edits S.pdraft in the shared
// dialog), giving someone a new temporary password (S.preset), removing a person, and copying a
// password shown once. Every change reloads the people; a "locked:" answer goes to sign-in.
import { command } from '../../data/bridge.js';
import { $, ask, closeDialog, openDialog, toast } from '../../shell/dom.js';
import { errText } from '../../rules/helpers.js';
import { E } from '../../modules.js';
import { lockedError, refreshVault } from '../../shell/lock.js';
import { loadPeople } from '../../data/admin.js';
import { personArgs, personDraft, tempPassword } from '../../rules/people-text.js';
import { who } from '../../shell/rights.js';
import { S } from '../../state.js';
import { passwordShownMarkup, personForm, personMore, resetForm, viewPeople } from './view.js';
import { registerView } from '../../shell/views.js';
import { onChange, registerActions, registerSubmits } from '../../shell/actions.js';

/** The entry of S.people with id, or null. */
export const personOf = (id) => (Array.isArray(S.people) ? S.people.find((p) => p.id === id) ?? null : null);

/** Opens the person form: editing entry, or adding a person without one. */
export function personDialog(entry) {
  const draft = personDraft(entry, S.issuers, who()?.id);
  S.pdraft = draft;
  const d = openDialog(personForm(draft, entry ? String(entry.name ?? '') : '', entry ? '' : tempPassword()), {
    wide: true,
    onClose: () => {
      if (S.pdraft === draft) S.pdraft = null;
    },
  });
  d.querySelector('#ps-name')?.focus();
}

function redrawMore() {
  const box = $('ps-more');
  if (box && S.pdraft) box.innerHTML = String(personMore(S.pdraft));
}

/** Shows the temporary password once, in place of the dialog that made it. */
export function passwordShown(name, password, added) {
  openDialog(passwordShownMarkup(name, password, added));
}

// Runs a command of a dialog form: the button is disabled while it runs; a failure other than
// "locked:" enables it again and shows the sentence in the form's message line.
async function formCommand(go, msg, busyText, run) {
  go.disabled = true;
  msg.className = 'msg ok';
  msg.textContent = busyText;
  try {
    await run();
  } catch (e) {
    if (lockedError(e)) return;
    go.disabled = false;
    msg.className = 'msg';
    msg.textContent = errText(e);
  }
}

/** Submits the person form. */
export async function personGo() {
  const draft = S.pdraft;
  const go = $('ps-go');
  const msg = $('ps-msg');
  if (!draft || !go || go.disabled) return;
  const out = personArgs(draft, { name: $('ps-name')?.value, password: $('ps-pw')?.value });
  if (out.error) {
    msg.className = 'msg';
    msg.textContent = out.error;
    return;
  }
  const { args } = out;
  await formCommand(go, msg, draft.id ? 'Saving…' : `Adding ${args.name}…`, async () => {
    if (draft.id) {
      await command('vault_update_person', args);
      if (draft.self) await refreshVault();
      closeDialog();
      toast(`${args.name} saved.`);
    } else {
      await command('vault_add_person', args);
      passwordShown(args.name, args.password, true);
    }
    await loadPeople();
  });
}

/** Opens the new-password form for entry. */
export function resetDialog(entry) {
  if (!entry) return;
  S.preset = entry.id;
  const d = openDialog(resetForm(String(entry.name ?? ''), tempPassword()), {
    onClose: () => {
      if (S.preset === entry.id) S.preset = null;
    },
  });
  d.querySelector('#rs-pw')?.select();
}

/** Submits the new-password form. */
export async function resetGo() {
  const entry = personOf(S.preset);
  const go = $('rs-go');
  const msg = $('rs-msg');
  if (!entry || !go || go.disabled) return;
  const password = String($('rs-pw')?.value ?? '').trim();
  if ([...password].length < 8) {
    msg.className = 'msg';
    msg.textContent = 'Use at least 8 characters for the password.';
    return;
  }
  const name = String(entry.name ?? '');
  await formCommand(go, msg, 'Saving…', async () => {
    // mustChange is left out, so the person chooses their own password at the next sign-in.
    await command('vault_reset_password', { id: entry.id, password });
    passwordShown(name, password, false);
    await loadPeople();
  });
}

/** Asks, then removes entry; the keys the person held are replaced by the program. */
export async function removePerson(entry) {
  if (!entry) return;
  const name = String(entry.name ?? '');
  const yes = await ask(`Remove ${name}?`,
    `${name} can no longer sign in. The keys they had are replaced and the data is encrypted again with the new ones, which takes a moment.`,
    `Remove ${name}`, true);
  if (!yes) return;
  toast(`Removing ${name}…`);
  try {
    await command('vault_remove_person', { id: entry.id });
    toast(`${name} removed. Their old password and keys no longer open anything new.`);
    await loadPeople();
  } catch (e) {
    if (!lockedError(e)) toast(errText(e));
  }
}

async function copyPassword(text) {
  try {
    await navigator.clipboard.writeText(text);
    toast('Password copied.');
  } catch {
    toast('Could not copy: select the password and copy it.');
  }
}

registerView('people', viewPeople, () => {
  if (S.loaded && !Array.isArray(S.people)) loadPeople();
});

registerActions('people', {
  'person-new': { need: 'admin', run: () => personDialog(null) },
  'person-edit': {
    need: 'admin',
    run: ({ id }) => {
      const entry = personOf(id);
      if (entry) personDialog(entry);
    },
  },
  'person-reset': { need: 'admin', run: ({ id }) => resetDialog(personOf(id)) },
  'person-del': { need: 'admin', run: ({ id }) => removePerson(personOf(id)) },
  'pw-copy': { need: E.NO_NEED, run: ({ v }) => copyPassword(v ?? '') },
});

registerSubmits({
  person: () => personGo(),
  'person-reset': () => resetGo(),
});

onChange((el) => S.pdraft && el.name === 'ps-role', (el) => {
  S.pdraft.role = el.value;
  S.pdraft.rights = E.defaultRights(el.value);
  redrawMore();
});

onChange((el) => S.pdraft && el.name === 'ps-all', (el) => {
  S.pdraft.all = el.value === 'all';
  const list = $('ps-issuers');
  if (list) list.hidden = S.pdraft.all;
});

onChange((el) => S.pdraft && el.dataset?.psIssuer !== undefined, (el) => {
  const id = el.dataset.psIssuer;
  S.pdraft.issuers = S.pdraft.issuers.filter((i) => i !== id);
  if (el.checked) S.pdraft.issuers.push(id);
});

onChange((el) => S.pdraft && el.dataset?.psRight !== undefined, (el) => {
  S.pdraft.rights[el.dataset.psRight] = el.checked;
});
