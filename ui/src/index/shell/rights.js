// The page's side of rights: who is signed in, whether they may do what a button needs, and
// hiding what they may not. The native side checks every command and saved record again.
import { E } from '../modules.js';
import { actionNeed } from './actions.js';
import { S } from '../state.js';

/** The profile in use in a protected folder; null in a plain folder, where everything is allowed. */
export const who = () => (S.vault?.protected ? S.vault.me ?? null : null);

export const may = (need) => E.can(who(), need);

export const adminNow = () => who()?.admin === true;

/**
 * What the button with data-act act and data-v v needs where it is now: the need its screen
 * registered with the action (some depend on the open record), else the rights catalogue's.
 */
export const needOf = (act, v) => actionNeed(act, v);

/** Hides, with the class no-right, every action under root that the person may not use. */
export function applyRights(root) {
  if (!root) return;
  for (const el of root.querySelectorAll('[data-act]')) {
    el.classList.toggle('no-right', !may(needOf(el.dataset.act, el.dataset.v)));
  }
  for (const seg of root.querySelectorAll('.seg')) {
    const left = [...seg.querySelectorAll('button')].filter((b) => !b.classList.contains('no-right'));
    seg.classList.toggle('no-right', left.length < 2);
  }
  if (who()) editorReason(root);
}

// The read-only editors: the reason why their form cannot be changed, and the form disabled.
function editorReason(root) {
  let reason = '';
  let keep = null;
  const me = who();
  if (S.view === 'edit' && S.draft && !may(needOf('invoice-item-add'))) {
    const saved = S.invoices.find((i) => i.id === S.draft.id);
    if (me.canWrite) {
      keep = 'f-status';
      reason = `Invoice ${S.draft.number ?? ''} is ${saved?.status === 'paid' ? 'paid' : 'issued'}. You can change its status; changing anything else needs the right to change issued and paid invoices.`;
    } else reason = 'You can view this invoice and download its PDF, not change it.';
  } else if (S.view === 'doc' && S.ddraft && !may(E.documentNeed(S.documents.find((d) => d.id === S.ddraft.id)))) {
    reason = me.canWrite
      ? 'This document is final. Changing it needs the right to change issued and paid invoices and final documents.'
      : 'You can view this document and download its PDF, not change it.';
    const body = root.querySelector('#doc-body');
    if (body) body.contentEditable = 'false';
  } else if (S.view === 'issuer' && S.idraft && !may('manageIssuers')) {
    reason = me.canWrite
      ? 'You can view this issuer. Changing its details or design needs the right to change issuer details and design.'
      : 'You can view this issuer, not change it.';
  }
  const form = reason ? root.querySelector('.editor .form') : null;
  if (!form) return;
  for (const el of form.querySelectorAll('input, select, textarea')) {
    if (el.id === keep) el.querySelector('option[value="draft"]')?.remove();
    else el.disabled = true;
  }
  const note = document.createElement('p');
  note.className = 'note info';
  note.textContent = reason;
  form.prepend(note);
}
