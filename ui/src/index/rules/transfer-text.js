// What the Export and Import dialogs say, worked out from plain values: the stamp that names an
// export or a before-import copy, the counts of an import before and after it, and what a stopped
// import had already done. No page, no bridge.
import { pad } from './helpers.js';

/** "1 issuer", "2 issuers", "2 persons". */
export const countText = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** The stamp of this minute: the local day, "-", hours and minutes (2026-09-28-1430). */
export const stampNow = (date = new Date()) =>
  `${String(date.getFullYear()).padStart(4, '0')}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}-${pad(date.getHours())}${pad(date.getMinutes())}`;

/**
 * Whether the person sees every issuer: no protection, an admin, or all issuers granted. Only
 * they get PDFs into a readable copy: a PDF's file name does not say reliably whose it is.
 */
export const seesAll = (vault) => !vault?.protected || vault.me?.admin === true || vault.me?.allIssuers === true;

/** Whether the person may add PDFs to the folder (an admin, or anyone without protection). */
export const mayAddPdfs = (vault) => !vault?.protected || vault.me?.admin === true;

export const TRANSFER_MSG = Object.freeze({
  saveFirst: 'Save or discard your changes first.',
  exported: (name) => `Exported ${name} to the Exports folder beside the data.`,
  couldNotRead: (name, why) => `Could not read ${name}: ${why}${/[.!?]$/.test(why) ? '' : '.'}`,
  pdfsLeftOut: (n) => `Only an admin can add PDFs, so the ${countText(n, 'PDF')} in this file ${n === 1 ? 'is' : 'are'} left out.`,
  stoppedHead: 'Done before it stopped:',
  cannotSave: 'Changes cannot be saved right now, so nothing was imported.',
  imageLeftOut: (name, why) => `The image ${name} was left out: ${why}${/[.!?]$/.test(why) ? '' : '.'}`,
});

/** What a readable import holds: "has 1 issuer, 2 clients, 3 invoices, 0 templates and 1 PDF." */
export function importHolds(imp) {
  const d = imp.data ?? {};
  const n = (c) => (Array.isArray(d[c]) ? d[c].length : 0);
  const parts = [countText(n('issuers'), 'issuer'), countText(n('clients'), 'client'), countText(n('invoices'), 'invoice'), countText(imp.templates.length, 'template')];
  if (imp.images.length) parts.push(countText(imp.images.length, 'image'));
  const head = parts.join(', ');
  return ` has ${head}${imp.pdfs.length ? ` and ${countText(imp.pdfs.length, 'PDF')}` : ''}.`;
}

/** " is an encrypted workspace of Ann, Bo." */
export const workspaceHolds = (imp) => ` is an encrypted workspace${imp.people.length ? ` of ${imp.people.join(', ')}` : ''}.`;

/** The added records: issuers, clients, invoices, then documents and persons when there are any. */
function addedList(added) {
  const parts = [countText(added.issuers, 'issuer'), countText(added.clients, 'client'), countText(added.invoices, 'invoice')];
  if (added.documents) parts.push(countText(added.documents, 'document'));
  if (added.persons) parts.push(countText(added.persons, 'person'));
  return parts.join(', ');
}

const RECORD_COLLECTIONS = ['issuers', 'clients', 'invoices', 'documents', 'persons'];

/** The line about the records of a saved merge; backup: the before-import copy's name, or "". */
function recordsLine(mode, merge, backup) {
  if (mode === 'replace') return `Your data was replaced: ${addedList(merge.added)}.${backup ? ` The previous data is in ${backup}.` : ''}`;
  const stayed = RECORD_COLLECTIONS.reduce((sum, c) => sum + (merge.kept[c] || 0), 0);
  return `Added ${addedList(merge.added)}.${stayed > 0 ? ` ${stayed} you already had stayed as they are.` : ''}`;
}

const filesLine = (done) =>
  `${countText(done.templates, 'template')}, ${countText(done.images, 'image')} and ${countText(done.pdfs, 'PDF')} added.`;

/** The lines of the message after a readable import. done: {mode, backup, merge, templates, images, pdfs, problems}. */
export function importedLines(done) {
  const lines = [recordsLine(done.mode, done.merge, done.backup), filesLine(done)];
  if (done.merge.clashes.length) {
    lines.push(`These invoice numbers are now used twice by the same issuer: ${done.merge.clashes.join(', ')}. Give one of each pair a new number.`);
  }
  return [...lines, ...done.problems];
}

/** What a readable import that stopped half way had done, one line each; none when nothing. */
export function stoppedLines(done) {
  const lines = [];
  if (done.backup) lines.push(`A copy of the data from before is in ${done.backup}.`);
  if (done.merge) lines.push(recordsLine(done.mode, done.merge, ''), filesLine(done));
  return lines;
}
