// The readable import's steps, in order: the before-import copy (replace only), the merge and its
// save, the templates, the PDFs, the images and the activity entry. Each step's commands arrive in
// `env`, so the order and what a failure leaves behind are checked without a page. A failure
// keeps what was done so far and says so.
import { E } from '../modules.js';
import { TRANSFER_MSG } from '../rules/transfer-text.js';

const errorText = (e) => String(e?.message ?? e);

/**
 * Runs a readable import.
 * @param {object} imp the import in hand (readImportFile's imp, kind "readable")
 * @param {{mode: 'add'|'replace', stamp: string, pdfsAllowed: boolean, canSave: boolean}} how
 *   pdfsAllowed false leaves the PDFs out with a problem line (only an admin may add them);
 *   canSave false (the page shows data it cannot save) stops before anything is done
 * @param {object} env
 * @param {() => object} env.current the six collections now
 * @param {(data: object) => void} env.take puts merged collections into the page
 * @param {(stamp: string) => Promise<string>} env.backupNow the copy's name
 * @param {() => Promise<object|null>} env.persist the save's answer ({kept: [...]})
 * @param {() => object[]} env.templates the template library
 * @param {(entry: object) => Promise<void>} env.saveTemplate writes and puts it in the library
 * @param {(pdf: object) => Promise<boolean>} env.addPdf
 * @param {(img: object) => Promise<object>} env.addImage the library's record (existed when it was there)
 * @param {(e: unknown) => boolean} env.isLocked a "locked:" answer, which stops the images too
 * @param {(action: string, target: string, detail: object) => Promise<void>} env.logEvent
 * @returns {Promise<{ok: true, done: object} | {ok: false, kept: true, done: object}
 *   | {ok: false, error: unknown, done: object}>} done: {mode, backup, merge, templates, pdfs,
 *   images, problems}; merge is null until the records were saved
 */
export async function runReadableImport(imp, { mode, stamp, pdfsAllowed, canSave = true }, env) {
  const done = { mode, backup: '', merge: null, templates: 0, pdfs: 0, images: 0, problems: [...imp.problems] };
  // Merged records that cannot be saved would be shown as imported and lost on closing.
  if (!canSave) return { ok: false, error: new Error(TRANSFER_MSG.cannotSave), done };
  try {
    if (mode === 'replace') done.backup = await env.backupNow(stamp);
    const merge = E.mergeData(env.current(), imp.data, mode);
    env.take(merge.data);
    const answer = await env.persist();
    if (Array.isArray(answer?.kept) && answer.kept.length) return { ok: false, kept: true, done };
    done.merge = merge;
    await addTemplates(imp, mode, env, done);
    if (pdfsAllowed) {
      for (const pdf of imp.pdfs) if ((await env.addPdf(pdf)) === true) done.pdfs++;
    } else if (imp.pdfs.length) {
      done.problems.push(TRANSFER_MSG.pdfsLeftOut(imp.pdfs.length));
    }
    await addImages(imp, env, done);
  } catch (e) {
    return { ok: false, error: e, done };
  }
  const { added } = done.merge;
  await env.logEvent('import.data', imp.name, {
    mode, issuers: added.issuers, clients: added.clients, invoices: added.invoices, documents: added.documents,
    persons: added.persons, templates: done.templates, pdfs: done.pdfs, images: done.images,
  });
  return { ok: true, done };
}

// A template of an id already there stays when adding, and a built-in one always stays.
async function addTemplates(imp, mode, env, done) {
  for (const entry of imp.templates) {
    const there = env.templates().find((t) => t.id === entry.id);
    if (there && (mode !== 'replace' || there.builtin)) continue;
    await env.saveTemplate({ ...entry });
    done.templates++;
  }
}

async function addImages(imp, env, done) {
  for (const img of imp.images) {
    const name = typeof img.rec.name === 'string' && img.rec.name ? img.rec.name : img.rec.id;
    try {
      const rec = await env.addImage(img);
      if (!rec?.existed) done.images++;
    } catch (e) {
      if (env.isLocked(e)) throw e;
      done.problems.push(TRANSFER_MSG.imageLeftOut(name, errorText(e)));
    }
  }
}
