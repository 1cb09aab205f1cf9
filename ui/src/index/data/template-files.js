// Storing the user's templates: each write goes through save_template, and the library
// (S.templates) takes an entry only after the folder took it. The Templates page and the import
// both store through here.
import { invoke } from './bridge.js';
import { errText, today } from '../rules/helpers.js';
import { R, T } from '../modules.js';
import { S } from '../state.js';
import { toast } from '../shell/dom.js';

/**
 * Writes exported bytes under `name` into the Templates folder and says so; outside the app the
 * browser downloads them instead. Templates and language packs export through here.
 */
export async function exportToTemplates(bytes, name, type) {
  try {
    const call = invoke();
    if (call) {
      const written = await call('export_file', bytes, { headers: { 'x-file-name': name } });
      toast(`Exported ${written} to the Templates folder.`);
    } else {
      const a = document.createElement('a');
      a.href = URL.createObjectURL(new Blob([bytes], { type }));
      a.download = name;
      a.click();
      setTimeout(() => URL.revokeObjectURL(a.href), 1000);
    }
  } catch (e) {
    toast(`Could not export: ${errText(e)}`);
  }
}

/** A new stamp for a stored entry: "u", the time in base 36 and five random characters. */
export const userStamp = () => `u${Date.now().toString(36)}${Math.random().toString(36).slice(2, 7)}`;

/** Releases the image URLs the renderer made for an entry. */
export const releaseImages = (entry) => {
  try {
    R.release?.(entry);
  } catch {
    // Nothing was made for it.
  }
};

/**
 * Replaces the entry with the same id in the library (or adds it), releasing the old one's images.
 * Its new stamp keys its renders, so the other templates' drawings stay cached.
 */
export function putInLibrary(entry) {
  const at = S.templates.findIndex((t) => t.id === entry.id);
  if (at >= 0) {
    releaseImages(S.templates[at]);
    S.templates[at] = entry;
  } else {
    S.templates.push(entry);
  }
}

/** Stores an entry under its id (a new stamp first); outside the app it lives until the page closes. */
export async function saveTemplateFile(entry) {
  entry.stamp = userStamp();
  const call = invoke();
  if (!call) return;
  const bytes = T.pack(entry);
  await call('save_template', bytes, { headers: { 'x-template-id': entry.id, 'x-day': today() } });
}
