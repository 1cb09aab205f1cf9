// The page's side of the extras package: the status, its templates and sample images read through
// the "extras" scheme, installing a package from a zip, loading scripts on demand and the AI
// model's mask for a picture.
import { command, invoke } from './bridge.js';
import { errText } from '../rules/helpers.js';
import { extraProblem, extraTemplateId, extrasOn, extrasText, lastPart, withExtraTemplates } from '../rules/extras-rules.js';
import { T, libs } from '../modules.js';
import { mediaUpload } from './media.js';
import { ask, toast } from '../shell/dom.js';
import { lockedError } from '../shell/lock.js';
import { renderCache } from '../shell/previews.js';
import { render } from '../shell/screen.js';
import { S } from '../state.js';

/** Asks the native side what is installed; null outside the application or on error. */
export async function loadExtras() {
  try {
    S.extras = invoke() ? await invoke()('extras_status', {}) : null;
  } catch {
    S.extras = null;
  }
}

/** The address the extras scheme serves the package's files from, ending in "/". */
export function extrasBase() {
  const convert = globalThis.__TARNWICK__?.convertFileSrc;
  if (typeof convert !== 'function') return '/extras/';
  const base = String(convert('', 'extras'));
  return base.endsWith('/') ? base : `${base}/`;
}

const manifestList = (key) => {
  const list = extrasOn(S.extras) ? S.extras.manifest[key] : null;
  return Array.isArray(list) ? list.filter((p) => typeof p === 'string' && p) : [];
};

/** A file of the package by its path inside it, or a failure naming the answer. */
async function fetchExtra(path) {
  const res = await fetch(extrasBase() + path.split('/').map(encodeURIComponent).join('/'));
  if (!res.ok) throw new Error(`the extras answered ${res.status}`);
  return res;
}

/** The package's templates as template entries; the problems go to S.templateProblems. */
export async function loadExtraTemplates() {
  const out = [];
  for (const path of manifestList('templates')) {
    try {
      const bytes = new Uint8Array(await (await fetchExtra(path)).arrayBuffer());
      const pkg = T.unpack(bytes, libs().fflate ?? undefined);
      if (pkg.errors.length) {
        S.templateProblems.push(`Extra template ${path}: ${pkg.errors.join(' ')}`);
        continue;
      }
      out.push({ id: extraTemplateId(path), builtin: true, meta: pkg.meta, files: pkg.files, stamp: 'extra' });
    } catch (e) {
      S.templateProblems.push(`The extra template ${path} could not be read: ${errText(e)}`);
    }
  }
  return out;
}

/**
 * Reads the templates of the package installed now into the library in place of those of the
 * package before, so a new package's designs show and a replaced one's are gone without a restart.
 */
export async function reloadExtraTemplates() {
  S.templateProblems = S.templateProblems.filter((line) => !extraProblem(line));
  const library = withExtraTemplates(S.templates, await loadExtraTemplates());
  S.templates = library.templates;
  S.templateProblems.push(...library.problems);
  // Thumbnails are kept by template id and stamp, which a replaced package's designs share.
  renderCache.clear();
}

/** What to draw again after an install beside the page: installed(fromDataDialog). */
export const EXTRAS_HOOKS = { installed: () => {} };

/**
 * Installs a package from a zip file. The status is asked again afterwards, so the AI features
 * of the new package show at once (the install's own answer has no AI figures).
 */
export async function installExtras(file) {
  if (!file) return;
  // The question takes the dialog's place; the Data dialog comes back with the new package in it.
  const fromDataDialog = Boolean(document.querySelector('dialog[open] #extras-file'));
  if (!(await ask(`Install ${file.name}?`, 'The extras are kept beside the app, replacing any installed before. A large package takes a moment.', 'Install'))) return;
  toast('Installing the extras…');
  try {
    const bytes = new Uint8Array(await file.arrayBuffer());
    S.extras = await command('extras_install', bytes, { headers: {} });
    await loadExtras();
    await reloadExtraTemplates();
    toast(`Installed. ${extrasText(S.extras)}`);
    render();
    EXTRAS_HOOKS.installed(fromDataDialog);
  } catch (e) {
    if (!lockedError(e)) toast(`Could not install the extras: ${errText(e)}`);
  }
}

/** Adds the package's sample images to the library, tagged "sample". */
export async function addSamples() {
  const files = [];
  for (const path of manifestList('samples')) {
    try {
      const res = await fetchExtra(path);
      files.push(new File([await res.blob()], lastPart(path)));
    } catch {
      // A sample that cannot be read is left out.
    }
  }
  if (!files.length) {
    toast('The extras have no sample images.');
    return;
  }
  await mediaUpload(files, { private: S.mprivate, tags: ['sample'] });
  render();
}

const scriptLoads = new Map();

/** Adds a script of the page once; a failed load is forgotten so it can be tried again. */
export function loadScript(file) {
  if (scriptLoads.has(file)) return scriptLoads.get(file);
  const load = new Promise((resolve, reject) => {
    const el = document.createElement('script');
    el.src = file;
    el.onload = () => resolve();
    el.onerror = () => {
      el.remove();
      reject(new Error(`${file} could not be loaded`));
    };
    document.head.append(el);
  });
  scriptLoads.set(file, load);
  load.catch(() => scriptLoads.delete(file));
  return load;
}

let maskCalls = 0;

/** How many times the page has asked the AI model since it started (the end-to-end tests read it). */
export const aiMaskCalls = () => maskCalls;

/** A mask canvas for a canvas from the AI model (white keeps, black removes). */
export async function aiMask(canvas) {
  await loadScript('bgremove.js');
  const spec = S.extras?.manifest?.background ?? {};
  const run = async (rgba) => {
    maskCalls += 1;
    return new Uint8Array(await command('ai_mask', rgba, { headers: {} }));
  };
  return globalThis.TarnwickBackground.mask(canvas, spec, run);
}
