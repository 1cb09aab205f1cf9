// The template library's operations: reading the user's packages, storing, forking, exporting,
// importing, renaming and deleting them. Every write goes through save_template or
// delete_template; the library (S.templates) changes only after the folder took the change.
import { invoke } from '../../data/bridge.js';
import { saveError } from '../../data/saving.js';
import { ask, closeDialog, info, openDialog, toast } from '../../shell/dom.js';
import { exportToTemplates, putInLibrary, releaseImages, saveTemplateFile } from '../../data/template-files.js';
import { lockedError } from '../../shell/lock.js';
import { errText, today } from '../../rules/helpers.js';
import { html } from '../../rules/html.js';
import { E, T, libs } from '../../modules.js';
import { isDocTpl } from '../../shell/previews.js';
import { render } from '../../shell/screen.js';
import { S } from '../../state.js';

const zipLib = () => libs().fflate ?? undefined;

export { putInLibrary, releaseImages, saveTemplateFile };

/** The user's packages from the folder; unreadable ones become problem lines and are left out. */
export async function loadUserTemplates() {
  const call = invoke();
  if (!call) return [];
  S.templateProblems = S.templateProblems.filter((p) => p.startsWith('Built-in') || p.startsWith('The built-in'));
  let ids;
  try {
    ids = await call('list_templates', {});
  } catch (e) {
    if (!lockedError(e)) S.templateProblems.push(`The templates folder could not be read: ${errText(e)}`);
    return [];
  }
  const out = [];
  for (const id of Array.isArray(ids) ? ids : []) {
    try {
      const raw = await call('read_template', { id });
      const bytes = raw instanceof Uint8Array ? raw : new Uint8Array(raw);
      const pkg = T.unpack(bytes, zipLib());
      if (pkg.errors.length) S.templateProblems.push(`templates/${id}.zip: ${pkg.errors.join(' ')}`);
      else out.push({ id, builtin: false, meta: pkg.meta, files: pkg.files, stamp: `u${id}.${bytes.length}` });
    } catch (e) {
      // Keys replaced in another copy: back to sign-in, and the rest would answer the same.
      if (lockedError(e)) return out;
      S.templateProblems.push(`templates/${id}.zip could not be read: ${errText(e)}`);
    }
  }
  return out;
}

/**
 * The name dialog of new, forked and renamed templates: resolves to {name, description} (both
 * trimmed) for the ok button with a name, else null.
 */
export function templateNameDialog(title, name, description, ok) {
  return new Promise((resolve) => {
    let answered = false;
    const answer = (v) => {
      if (!answered) {
        answered = true;
        resolve(v);
      }
    };
    const d = openDialog(html`<form method="dialog" class="ask" id="tname-form"><h2>${title}</h2>
      <label for="tname-name">Name<input id="tname-name" maxlength="120" required value="${name}"></label>
      <label for="tname-desc">Description<textarea id="tname-desc" rows="3" placeholder="optional, shown on the Templates page">${description}</textarea></label>
      <div class="acts"><button type="button" class="btn" data-ask="no">Cancel</button>
      <button type="submit" class="btn primary" data-ask="yes">${ok}</button></div></form>`, { onClose: () => answer(null) });
    const field = d.querySelector('#tname-name');
    field.select();
    d.querySelector('[data-ask="no"]').addEventListener('click', () => { answer(null); closeDialog('cancel'); });
    d.querySelector('#tname-form').addEventListener('submit', (e) => {
      e.preventDefault();
      const n = field.value.trim();
      if (!n) {
        field.focus();
        return;
      }
      answer({ name: n, description: d.querySelector('#tname-desc').value.trim() });
      closeDialog('ok');
    });
  });
}

/** Forks a template after asking its name; resolves to the stored fork, or null. */
export async function forkTemplate(source, suggested) {
  const srcName = source.meta?.name || 'Template';
  const r = suggested
    ? await templateNameDialog(suggested, suggested, '', 'Create')
    : await templateNameDialog(`Fork ${srcName}`, `${srcName} copy`, source.meta?.description ?? '', 'Fork');
  if (!r) return null;
  const f = T.fork(source, `tpl-${E.uid()}`, r.name);
  f.files['template.json'] = T.renamedJson(f.files, f.meta, r);
  f.meta = T.normMeta(JSON.parse(f.files['template.json']));
  try {
    await saveTemplateFile(f);
  } catch (e) {
    saveError(e);
    return null;
  }
  putInLibrary(f);
  toast(`Created ${f.meta.name}.`);
  return f;
}

/** The file name an entry exports under: "<name> <version>.zip". */
export const exportName = (meta) => `${`${meta?.name || 'Template'} ${meta?.version || ''}`.trim()}.zip`;

/** Writes a template as a zip into the Templates folder (outside the app: a download). */
export async function exportTemplate(id) {
  const entry = S.templates.find((t) => t.id === id);
  if (!entry) return;
  const name = exportName(entry.meta);
  let bytes;
  try {
    bytes = T.pack(entry);
  } catch (e) {
    toast(`Could not export: ${errText(e)}`);
    return;
  }
  await exportToTemplates(bytes, name, 'application/zip');
}

/** Imports a template zip the person chose; invoice designs and document types alike. */
export async function importTemplate(file) {
  let pkg;
  try {
    pkg = T.unpack(new Uint8Array(await file.arrayBuffer()), zipLib());
  } catch (e) {
    toast(`Could not read ${file.name}: ${errText(e)}`);
    return;
  }
  if (pkg.errors.length) {
    info(`${file.name} is not a template`, [...pkg.errors, 'A template zip needs a template.json and the page file it names. See the guide in docs/templates.md.']);
    return;
  }
  const entry = { id: `tpl-${E.uid()}`, builtin: false, meta: pkg.meta, files: pkg.files };
  try {
    await saveTemplateFile(entry);
  } catch (e) {
    saveError(e);
    return;
  }
  putInLibrary(entry);
  render();
  if (pkg.warnings.length) info(`Imported ${entry.meta.name}`, pkg.warnings);
  else toast(`Imported ${entry.meta.name}.`);
}

/** The issuers that draw with a template and the number of saved invoices drawn with it. */
export function templateUse(id) {
  const issuers = S.issuers.filter((i) => E.template(i).id === id);
  const invoices = S.invoices.filter((inv) => inv.issuer && E.template(inv.issuer).id === id).length;
  return { issuers, invoices };
}

const draftError = (id) => S.tdraft?.tpl?.id === id && S.tdraft.metaError;
const RENAME_BLOCKED = 'template.json has an error in your unsaved changes. Fix it or discard them, then rename.';

/** Renames a user template after asking for the name and description. */
export async function renameTemplate(id) {
  const entry = S.templates.find((t) => t.id === id);
  if (!entry || entry.builtin) return;
  if (draftError(id)) {
    toast(RENAME_BLOCKED);
    return;
  }
  const r = await templateNameDialog(`Rename ${entry.meta.name}`, entry.meta.name, entry.meta.description ?? '', 'Rename');
  if (r) await applyRename(id, r);
}

/** Stores a new name and description; an unchanged or empty name stores nothing. */
export async function applyRename(id, r) {
  const entry = S.templates.find((t) => t.id === id);
  if (!entry || entry.builtin) return;
  if (draftError(id)) {
    toast(RENAME_BLOCKED);
    render();
    return;
  }
  if (!r.name || (r.name === entry.meta.name && r.description === (entry.meta.description ?? ''))) {
    render();
    return;
  }
  const files = { ...entry.files, 'template.json': T.renamedJson(entry.files, entry.meta, r) };
  const next = { id, builtin: false, meta: T.normMeta(JSON.parse(files['template.json'])), files };
  try {
    await saveTemplateFile(next);
  } catch (e) {
    saveError(e);
    return;
  }
  putInLibrary(next);
  const d = S.tdraft;
  if (d?.tpl?.id === id) {
    d.tpl.files['template.json'] = T.renamedJson(d.tpl.files, d.tpl.meta, r);
    releaseImages(d.tpl);
    d.tpl.meta = T.normMeta(JSON.parse(d.tpl.files['template.json']));
    d.tpl.stamp = `d${E.uid()}`;
    delete d.states?.['template.json'];
  }
  toast(`Renamed to ${next.meta.name}.`);
  render();
}

/** The refusal of deleting a template in use, or '' when nothing uses it. */
export function inUseText(id) {
  const { issuers, invoices } = templateUse(id);
  if (!issuers.length && !invoices) return '';
  let text = '';
  if (issuers.length) text += `Issuers using it: ${issuers.map((i) => i.name || 'Unnamed issuer').join(', ')}. `;
  if (invoices) text += `${invoices} ${invoices === 1 ? 'saved invoice was' : 'saved invoices were'} drawn with it. `;
  return `${text}It is kept so those invoices keep their look. Pick another template for the issuers first.`;
}

/** Deletes a user template that nothing uses, after asking; a copy stays in the backups. */
export async function deleteTemplate(id) {
  const entry = S.templates.find((t) => t.id === id);
  if (!entry || entry.builtin) return;
  const name = entry.meta?.name || 'Untitled template';
  const used = inUseText(id);
  if (used) {
    info(`${name} is in use`, [used]);
    return;
  }
  if (!(await ask(`Delete ${name}?`, 'It is removed from the template library. A copy stays in the backups folder.', 'Delete template', true))) return;
  try {
    const call = invoke();
    if (call) await call('delete_template', { id, day: today() });
  } catch (e) {
    saveError(e);
    return;
  }
  S.templates = S.templates.filter((t) => t.id !== id);
  releaseImages(entry);
  toast('Template deleted.');
  render();
}

/** The template a new one starts from: the classic design, else the first invoice design. */
export const newTemplateBase = () =>
  S.templates.find((t) => t.id === 'builtin:classic') ?? S.templates.find((t) => !isDocTpl(t)) ?? null;
