// A record form in the shared dialog (the client and the person forms): it edits S.cdraft, a
// form that fails its check stays open and says why, and Escape asks before typed details are
// lost. Closing with the save button stores the record and answers what store answers; any
// other close answers null.
import { $, ask, closeDialog, openDialog } from './dom.js';
import { S } from '../state.js';

/**
 * Opens the form and resolves once it is closed.
 * opts.draft: the record the inputs edit (S.cdraft while open); opts.markup(draft): the form;
 * opts.what: how the question names it ("the new client"); opts.problem(draft): the sentence
 * that keeps the form open, or ""; opts.msgId, opts.focusId: the form's message line and first
 * input; opts.isNew focuses that input at once; opts.store(draft) saves and answers the id.
 */
export function formDialog(opts) {
  const { draft, what } = opts;
  const opened = JSON.stringify(draft);
  return new Promise((resolve) => {
    let asking = false;
    const finish = (value) => {
      if (S.cdraft === draft) S.cdraft = null;
      if (value !== 'ok') resolve(null);
      else Promise.resolve(opts.store(draft)).then(resolve, () => resolve(null));
    };
    // Escape with typed details asks the shell's discard question; "no" brings the form back as it was.
    const leave = () => {
      if (asking) return;
      if (JSON.stringify(draft) === opened) {
        closeDialog('cancel');
        return;
      }
      asking = true;
      ask(`Close ${what}?`, 'Your unsaved changes will be discarded.', 'Discard and close', true).then((yes) => {
        asking = false;
        if (yes) finish('cancel');
        else show();
      });
    };
    const show = () => {
      S.cdraft = draft;
      let unwatch = () => {};
      const dialog = openDialog(opts.markup(draft), {
        wide: true,
        onClose: (value) => {
          unwatch();
          if (!asking) finish(value);
        },
      });
      // The webview does not always let a cancel event be refused, so Escape is stopped before it
      // becomes one.
      const onKey = (e) => {
        if (e.key !== 'Escape') return;
        e.preventDefault();
        e.stopPropagation();
        leave();
      };
      const onCancel = (e) => {
        e.preventDefault();
        leave();
      };
      dialog.addEventListener('keydown', onKey, true);
      dialog.addEventListener('cancel', onCancel);
      unwatch = () => {
        dialog.removeEventListener('keydown', onKey, true);
        dialog.removeEventListener('cancel', onCancel);
      };
      dialog.querySelector('form')?.addEventListener('submit', (e) => {
        const problem = opts.problem(draft);
        if (!problem) return;
        e.preventDefault();
        const msg = $(opts.msgId);
        if (msg) msg.textContent = problem;
        $(opts.focusId)?.focus();
      });
      if (opts.isNew) $(opts.focusId)?.focus();
    };
    show();
  });
}
