// Moving data in and out: the Export dialog (export_data), reading a chosen import file, the
// Import dialog, the encrypted workspace's import (import_workspace, then sign-in with the
// imported people) and the readable import (brought in with the ordinary save commands).
import { command } from '../../data/bridge.js';
import { runReadableImport } from '../../data/import-run.js';
import { forgetWorkspace, loadAll, setLanguages } from '../../data/load.js';
import { canPrivate, loadMedia, mediaAddBytes } from '../../data/media.js';
import { logEvent, persist } from '../../data/saving.js';
import { KEYS, forgetSetting } from '../../data/store.js';
import { putInLibrary, saveTemplateFile } from '../../data/template-files.js';
import { E, libs } from '../../modules.js';
import { errText } from '../../rules/helpers.js';
import { html } from '../../rules/html.js';
import { fileSizeProblem, readImportFile } from '../../rules/import-read.js';
import { TRANSFER_MSG, importedLines, mayAddPdfs, seesAll, stampNow, stoppedLines } from '../../rules/transfer-text.js';
import { closeDialog, info, openDialog, setHtml, toast } from '../../shell/dom.js';
import { anyDirty, lockedError, refreshVault, showLock, vaultOn } from '../../shell/lock.js';
import { adminNow } from '../../shell/rights.js';
import { render } from '../../shell/screen.js';
import { S } from '../../state.js';
import { exportMarkup, importMarkup } from './transfer-view.js';

const $ = (id) => document.getElementById(id);
const checkedValue = (name) => document.querySelector(`input[name="${name}"]:checked`)?.value
  ?? document.querySelector(`input[type="hidden"][name="${name}"]`)?.value ?? '';

/** Opens the Export dialog. */
export function exportDialog() {
  openDialog(exportMarkup({ protectedFolder: vaultOn(), admin: adminNow() }), { wide: true });
  exportKind();
}

/** Shows the rows that the chosen kind offers. */
export function exportKind() {
  const readable = checkedValue('ex-kind') === 'readable';
  const noPdfs = readable && !seesAll(S.vault);
  const pdfs = $('ex-pdfs');
  if (!pdfs) return;
  $('ex-backups-row').hidden = readable;
  pdfs.disabled = noPdfs;
  if (noPdfs) pdfs.checked = false;
  $('ex-pdfs-row').hidden = noPdfs;
  $('ex-pdfs-hint').hidden = !noPdfs;
}

async function exportGo() {
  const go = $('ex-go');
  const msg = $('ex-msg');
  if (!go || go.disabled) return;
  const kind = checkedValue('ex-kind') || 'workspace';
  go.disabled = true;
  msg.textContent = 'Exporting…';
  try {
    const name = await command('export_data', {
      kind, pdfs: $('ex-pdfs').checked, backups: $('ex-backups').checked && kind === 'workspace', stamp: stampNow(),
    });
    closeDialog();
    toast(TRANSFER_MSG.exported(name));
  } catch (e) {
    if (lockedError(e)) return;
    go.disabled = false;
    msg.textContent = errText(e);
  }
}

function startImport() {
  if (anyDirty()) {
    toast(TRANSFER_MSG.saveFirst);
    return;
  }
  $('data-import')?.click();
}

/** Reads a chosen file; a file that cannot be read is named in a toast, else the Import dialog opens. */
export async function readImport(file) {
  if (!file) return;
  let read;
  try {
    const tooLarge = fileSizeProblem(file.size);
    read = tooLarge ? { error: tooLarge } : readImportFile(file.name, new Uint8Array(await file.arrayBuffer()), libs().fflate);
  } catch (e) {
    read = { error: errText(e) };
  }
  if (read.error) {
    toast(TRANSFER_MSG.couldNotRead(file.name, read.error));
    return;
  }
  S.imp = read.imp;
  importDialog(read.imp);
}

/** Opens the Import dialog for the import in hand; closing it lets the import go. */
export function importDialog(imp) {
  openDialog(importMarkup(imp, { protectedFolder: vaultOn(), pdfsAllowed: mayAddPdfs(S.vault) }), {
    wide: true,
    onClose: () => {
      if (S.imp === imp) S.imp = null;
    },
  });
}

async function importWorkspace(imp, stamp) {
  const answer = await command('import_workspace', imp.bytes, { headers: { 'x-stamp': stamp } });
  S.imp = null;
  closeDialog();
  // What was read belongs to the workspace that is gone.
  Object.assign(S, {
    draft: null, dirty: false, ddraft: null, ddirty: false, idraft: null, idirty: false, tdraft: null,
    tdirty: false, ldraft: null, ldirty: false, cdraft: null, pv: null, tabs: [], people: null, log: null,
  });
  forgetWorkspace();
  await refreshVault().catch(() => {});
  if (S.vault) S.vault.last = null;
  forgetSetting(KEYS.person);
  showLock('signin', `Imported ${imp.name} (the previous data is in ${answer?.backup}). Sign in with a password from that workspace.`);
}

/** The page's side of each step of a readable import. */
const importEnv = () => ({
  current: () => ({
    issuers: S.issuers, clients: S.clients, invoices: S.invoices, documents: S.documents, persons: S.persons, languages: S.languages,
  }),
  take(data) {
    for (const c of ['issuers', 'clients', 'invoices', 'documents', 'persons']) S[c] = data[c];
    setLanguages(E.normPacks(data.languages));
  },
  backupNow: (stamp) => command('backup_now', { stamp }),
  persist: () => persist(),
  templates: () => S.templates,
  async saveTemplate(entry) {
    await saveTemplateFile(entry);
    putInLibrary(entry);
  },
  addPdf: (pdf) => command('add_pdf', pdf.bytes, { headers: { 'x-file-name': pdf.name, 'x-folder': pdf.folder } }),
  async addImage({ rec, bytes }) {
    if (!S.media) await loadMedia();
    const tags = Array.isArray(rec.tags) ? rec.tags : [];
    return mediaAddBytes(bytes, { name: rec.name, tags, private: rec.private === true && canPrivate() });
  },
  isLocked: (e) => errText(e).startsWith('locked:'),
  logEvent: (action, target, detail) => logEvent(action, target, detail),
});

async function importReadable(imp, stamp, go, msg) {
  const mode = checkedValue('im-mode') === 'replace' ? 'replace' : 'add';
  const result = await runReadableImport(imp, { mode, stamp, pdfsAllowed: mayAddPdfs(S.vault), canSave: Boolean(S.local) && !S.memory }, importEnv());
  if (result.ok || result.kept) {
    S.imp = null;
    closeDialog();
    if (result.kept) return; // the save said what it refused and reads everything again
    await loadAll();
    info(`Imported ${imp.name}`, importedLines(result.done));
    return;
  }
  if (lockedError(result.error)) return;
  render();
  go.disabled = false;
  msg.textContent = errText(result.error);
  const lines = stoppedLines(result.done);
  const list = $('im-done');
  if (list && lines.length) {
    setHtml(list, html`<li>${TRANSFER_MSG.stoppedHead}</li>${lines.map((l) => html`<li>${l}</li>`)}`);
    list.hidden = false;
  }
}

async function importGo() {
  const imp = S.imp;
  const go = $('im-go');
  const msg = $('im-msg');
  if (!imp || !go || go.disabled) return;
  if (anyDirty()) {
    msg.textContent = TRANSFER_MSG.saveFirst;
    return;
  }
  go.disabled = true;
  msg.textContent = 'Importing…';
  const stamp = stampNow();
  try {
    if (imp.kind === 'workspace') await importWorkspace(imp, stamp);
    else await importReadable(imp, stamp, go, msg);
  } catch (e) {
    if (lockedError(e)) return;
    go.disabled = false;
    msg.textContent = errText(e);
  }
}

export const TRANSFER_ACTIONS = {
  'data-export': { need: 'exportData', run: () => exportDialog() },
  'data-import': { need: 'write', run: () => startImport() },
};

export const TRANSFER_SUBMITS = {
  export: () => exportGo(),
  import: () => importGo(),
};

/** The change rows: the export kind, and the file chosen for import. */
export const TRANSFER_CHANGES = [
  [(el) => el.name === 'ex-kind', () => exportKind()],
  [(el) => el.id === 'data-import', (el) => readImport(el.files?.[0])],
];
