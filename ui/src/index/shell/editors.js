// What the shell needs to know about each editor kind, filled in by the screens that own them:
// how a saved record becomes an editor state again, and the names the tab bar shows. The
// defaults here keep tabs working for kinds whose screens are not loaded.
import { clone } from '../rules/helpers.js';
import { E } from '../modules.js';

/**
 * Per kind:
 * - records: the collection its saved records live in (null for the studio);
 * - from(record): a fresh editor state from the saved record (the invoice draft, the document
 *   draft, the issuer copy);
 * - docLabel(draft): documents only, the label of a document draft.
 */
export const EDITORS = {
  edit: { records: 'invoices', from: (inv) => ({ ...clone(inv), numberTouched: true }) },
  doc: { records: 'documents', from: (doc) => clone(doc), docLabel: (d) => d?.title || 'the document' },
  issuer: { records: 'issuers', from: (iss) => E.normIssuer(clone(iss)) },
  studio: { records: null, from: null },
};

/** Lets a screen give its own operations for a kind: registerEditor('edit', {from: draftFrom}). */
export function registerEditor(kind, ops) {
  Object.assign(EDITORS[kind], ops);
}

/** Whether the studio holds unsaved work (its code draft or Customise); the studio screen replaces it. */
export let studioDirty = (S) => Boolean(S.tdirty);
export function setStudioDirty(fn) {
  studioDirty = fn;
}
