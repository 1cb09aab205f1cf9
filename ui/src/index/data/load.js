// Reading everything the page shows: the workspace data, the template library, the language
// packs, the extras status and the media library. A data file that cannot be read puts the page
// into memory mode, where nothing is saved over it.
import { invoke } from './bridge.js';
import { errText } from '../rules/helpers.js';
import { withExtraTemplates } from '../rules/extras-rules.js';
import { loadedForms, loadedFormsOwner } from './loaded-forms.js';
import { lockedError } from '../shell/lock.js';
import { E, R, T, libs } from '../modules.js';
import { renderCache } from '../shell/previews.js';
import { setScope } from '../shell/scope.js';
import { on } from '../shell/signals.js';
import { render } from '../shell/screen.js';
import { S } from '../state.js';

/**
 * Loaders the other screens provide; each is awaited in its place of loadAll.
 * extras: sets S.extras; extraTemplates and userTemplates: resolve to TemplateEntry lists;
 * media: sets S.media; people: the admin's user list, after the page is drawn.
 */
export const LOADERS = {
  extras: async () => {
    try {
      S.extras = await invoke()('extras_status', {});
    } catch {
      S.extras = null;
    }
  },
  extraTemplates: async () => [],
  userTemplates: async () => [],
  media: async () => {},
  people: async () => {},
};

/** What the PDF saver needs: saves the bytes in a folder of the data folder and shows the file. */
export function pdfSaver(call) {
  return {
    async save({ filename, data, folder }) {
      const name = await call('save_pdf', { filename, bytes: Array.from(data), folder: folder ?? null });
      call('show_pdf', { filename: name, folder: folder ?? null }).catch(() => {});
      return name;
    },
  };
}

/** The page's font set, or null when the font library is missing or anything fails. */
export async function loadFonts() {
  try {
    return (await R.fonts()) ?? null;
  } catch {
    return null;
  }
}

async function fetchOk(path) {
  const res = await fetch(path);
  if (!res.ok) throw new Error(`${path} answered ${res.status}.`);
  return res;
}

/** The built-in templates, in the order of their index, and the problems of those that failed. */
export async function loadBuiltins() {
  const problems = [];
  let index;
  try {
    index = await (await fetchOk('templates/index.json')).json();
  } catch (e) {
    return { templates: [], problems: [`The built-in templates could not be loaded: ${errText(e)}`] };
  }
  const rows = Array.isArray(index?.templates) ? index.templates : [];
  const read = await Promise.all(rows.map(async ({ id, zip }) => {
    try {
      const bytes = new Uint8Array(await (await fetchOk(`templates/${zip}`)).arrayBuffer());
      const pkg = T.unpack(bytes, libs().fflate ?? undefined);
      if (pkg.errors.length) {
        problems.push(`Built-in template ${zip}: ${pkg.errors.join(' ')}`);
        return null;
      }
      return { id, builtin: true, meta: pkg.meta, files: pkg.files, stamp: 'builtin' };
    } catch (e) {
      problems.push(`Built-in template ${zip} could not be read: ${errText(e)}`);
      return null;
    }
  }));
  return { templates: read.filter(Boolean), problems };
}

/** The language packs that come with the application; unreadable ones are skipped. */
export async function loadReadyPacks() {
  try {
    const index = await (await fetchOk('languages/index.json')).json();
    const rows = Array.isArray(index?.languages) ? index.languages : [];
    const packs = await Promise.all(rows.map(async ({ file }) => {
      try {
        return E.normPack(await (await fetchOk(`languages/${file}`)).json());
      } catch {
        return null;
      }
    }));
    return packs.filter(Boolean);
  } catch {
    return [];
  }
}

let builtins = Promise.resolve({ templates: [], problems: [] });
let readyPacks = Promise.resolve([]);

/** Starts the loads that need no data folder (called once at start). */
export function startLibraries() {
  builtins = loadBuiltins();
  readyPacks = loadReadyPacks();
  return builtins;
}

/** Takes the built-in templates as the whole library (memory mode and locked folders). */
export async function builtinsOnly() {
  const b = await builtins;
  S.templates = b.templates;
  S.templateProblems = b.problems;
}

const COLLECTIONS = ['issuers', 'clients', 'invoices', 'documents', 'persons'];

/** Sets the added language packs and puts them in force; every render depends on them. */
export function setLanguages(list) {
  S.languages = list;
  E.setPacks(list);
  renderCache.clear();
}

/**
 * Drops what was read from the folder (locking without unsaved work, importing a workspace); the
 * built-in designs stay.
 */
export function forgetWorkspace() {
  for (const c of COLLECTIONS) S[c] = [];
  setLanguages([]);
  S.templates = S.templates.filter((t) => t.stamp === 'builtin');
  S.loaded = false;
  renderCache.clear();
}

on('locked', ({ unsavedWork }) => {
  if (!unsavedWork) forgetWorkspace();
});

/**
 * The answer of the load_data call the page's head made as it began (a promise), taken out of
 * the page once; null when there was none.
 */
export function takeEarlyData() {
  const early = globalThis.__tarnwickEarlyData ?? null;
  delete globalThis.__tarnwickEarlyData;
  return early;
}

/** Reads the workspace text into S; throws what cannot be read or parsed. */
async function readWorkspace(call, early) {
  loadedForms.forget();
  stepMark('load-data-asked');
  const text = await (early ?? call('load_data', {}));
  stepMark('load-data-answered');
  for (const c of COLLECTIONS) S[c] = [];
  setLanguages([]);
  if (typeof text !== 'string' || !text.trim()) return;
  const parsed = JSON.parse(text);
  stepMark('data-parsed');
  const data = E.migrate(parsed, { owned: true });
  stepMark('data-migrated');
  loadedForms.remember(parsed, data, loadedFormsOwner(S.vault));
  for (const c of COLLECTIONS) S[c] = data[c];
  setLanguages(data.languages);
}

/**
 * Reads everything: at start, after signing in, after an import and after a save the protected
 * folder partly refused. `early` is the answer start-up already asked for, used in place of a
 * new load_data call.
 */
export async function loadAll(early = null) {
  const call = invoke();
  try {
    await readWorkspace(call, early);
    S.loadError = '';
    // Another running copy writes to this folder: everything is shown, nothing is saved.
    S.heldBy = S.vault?.heldBy ?? null;
    S.memory = Boolean(S.heldBy);
    S.local = S.heldBy ? null : call;
    S.dl = S.heldBy ? null : pdfSaver(call);
  } catch (e) {
    if (lockedError(e)) return;
    S.loadError = errText(e);
    S.memory = true;
    S.local = null;
    S.dl = null;
  }
  setScope(S.scope);
  const b = await builtins;
  stepMark('builtins-loaded');
  S.templateProblems = b.problems.filter((p) => p.startsWith('Built-in') || p.startsWith('The built-in'));
  await LOADERS.extras();
  stepMark('extras-loaded');
  const extra = await LOADERS.extraTemplates();
  const user = await LOADERS.userTemplates();
  const library = withExtraTemplates([...b.templates, ...user], extra);
  S.templates = library.templates;
  S.templateProblems.push(...library.problems);
  S.readyPacks = await readyPacks;
  await LOADERS.media();
  stepMark('libraries-loaded');
  renderCache.clear();
  S.loaded = true;
  render();
  markReady();
  if (S.vault?.protected && S.vault.me?.admin) LOADERS.people();
}

let ready = false;

/**
 * Notes a step of start-up for the start-up benchmark, which reads the marks named "tarnwick:"
 * + step. Only while automation drives the window, so a normal start records nothing.
 */
export function stepMark(step) {
  if (globalThis.navigator?.webdriver === true) performance.mark?.(`tarnwick:${step}`);
}

/** Marks the first drawing of loaded data, for start-up timing. */
export function markReady() {
  if (ready) return;
  ready = true;
  performance.mark?.('tarnwick-ready');
}
