// The markup of the Export and Import dialogs, opened from the Data dialog's "Move and back up".
// State -> markup only; transfer.js beside it reads the choices and runs the export or import.
import { attr, html } from '../../rules/html.js';
import { TRANSFER_MSG, importHolds, workspaceHolds } from '../../rules/transfer-text.js';
import { icon } from '../../shell/view-parts.js';

export const PDFS_HINT = "The PDFs go only into copies made by someone who sees every issuer: their file names don't say reliably whose they are.";

const kindChoice = (value, title, hint, checked) => html`<label class="check role"><input type="radio" name="ex-kind" value="${value}"${attr('checked', checked)}><span><b>${title}</b><span class="hint">${hint}</span></span></label>`;

/**
 * The Export dialog. protectedFolder: the folder has passwords; admin: the person is an admin
 * (only they get the whole workspace).
 */
export function exportMarkup({ protectedFolder, admin }) {
  const kinds = protectedFolder
    ? html`<div class="xfer-kinds">${admin && kindChoice('workspace', 'Whole workspace, encrypted', 'Everything in the data folder as it is, with the people, their passwords and the activity log. It opens only with the same passwords: use it to move the app to another computer or to keep a copy elsewhere.', true)}
      ${kindChoice('readable', 'Readable copy', 'The invoices, clients, issuers and templates you can see, not encrypted: for an accountant, an archive or another program. Anyone who gets the file can read it, bank details too.', !admin)}</div>`
    : html`<input type="hidden" name="ex-kind" value="workspace"><p>A zip with everything in the data folder: invoices, clients, issuers and templates. To move the app, copy the app file to the other computer, start it there and import this zip.</p>`;
  return html`<form class="dform xfer-form" data-submit="export">
    <div class="dhead"><span class="dbadge">${icon('download')}</span><h2>Export</h2></div>
    ${kinds}
    <label class="check" id="ex-pdfs-row"><input type="checkbox" id="ex-pdfs" checked>Include the saved PDFs (the Invoices folder)</label>
    <label class="check" id="ex-backups-row"><input type="checkbox" id="ex-backups">Include the daily backups</label>
    <p class="hint" id="ex-pdfs-hint" hidden>${PDFS_HINT}</p>
    <p class="msg" id="ex-msg" role="alert"></p>
    <div class="dacts"><button type="button" class="btn" data-act="data-open">Back</button>
      <button type="submit" class="btn primary" id="ex-go">Export</button></div></form>`;
}

const modeChoice = (value, title, hint, checked) => html`<label class="check role"><input type="radio" name="im-mode" value="${value}"${attr('checked', checked)}><span><b>${title}</b><span class="hint">${hint}</span></span></label>`;

function workspaceBody(imp, protectedFolder) {
  return html`<p><b>${imp.name}</b>${workspaceHolds(imp)}</p>
    <p>Importing it replaces everything in this data folder: invoices, clients, issuers, templates, the people with their passwords, and the activity log. Then you sign in with a password from the imported workspace.</p>
    ${!protectedFolder && html`<p>This folder has no passwords now. After the import it is protected like the workspace.</p>`}
    <p class="note">A copy of the current data goes to the backups folder first (before-import-…).</p>`;
}

function readableBody(imp, { protectedFolder, pdfsAllowed }) {
  return html`<p><b>${imp.name}</b>${importHolds(imp)}</p>
    ${imp.problems.length > 0 && html`<div class="note" id="im-problems"><span>${imp.problems.map((p) => html`${p}<br>`)}</span></div>`}
    ${imp.pdfs.length > 0 && !pdfsAllowed && html`<p class="note" id="im-no-pdfs">${TRANSFER_MSG.pdfsLeftOut(imp.pdfs.length)}</p>`}
    <div class="xfer-kinds">${modeChoice('add', 'Add to my data', 'New issuers, clients, invoices and templates are added. The ones you already have stay as they are.', true)}
      ${modeChoice('replace', 'Replace my data', 'Your issuers, clients and invoices are replaced by these. Your templates stay and these are added. A copy of the current data goes to the backups folder first.', false)}</div>
    ${imp.pdfs.length > 0 && pdfsAllowed && html`<p class="hint">PDFs are added to the Invoices folder unless one with the same name is there.</p>`}
    ${protectedFolder && html`<p class="hint">Everything is saved encrypted with this folder's keys.</p>`}`;
}

/** The Import dialog for the import in hand. pdfsAllowed: the person may add PDFs. */
export function importMarkup(imp, { protectedFolder, pdfsAllowed }) {
  const workspace = imp.kind === 'workspace';
  return html`<form class="dform xfer-form" data-submit="import">
    <div class="dhead"><span class="dbadge">${icon('upload')}</span><h2>Import</h2></div>
    ${workspace ? workspaceBody(imp, protectedFolder) : readableBody(imp, { protectedFolder, pdfsAllowed })}
    <p class="msg" id="im-msg" role="alert"></p>
    <ul class="xfer-done" id="im-done" hidden></ul>
    <div class="dacts"><button type="button" class="btn" data-act="dlg-cancel">Cancel</button>
      <button type="submit" class="btn ${workspace ? 'danger primary' : 'primary'}" id="im-go">${workspace ? 'Replace everything' : 'Import'}</button></div></form>`;
}
