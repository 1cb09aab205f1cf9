// The Languages page's actions: adding ready packs, updating them, new languages, import, export
// and removal; and the translation page's draft (S.ldraft), which is in force for every preview
// while the page shows it and is put away when the page is left.
import { exportToTemplates } from '../../data/template-files.js';
import { setLanguages } from '../../data/load.js';
import { logEvent, persist, saveError } from '../../data/saving.js';
import { $, ask, closeDialog, openDialog, toast } from '../../shell/dom.js';
import { clone, errText } from '../../rules/helpers.js';
import { html } from '../../rules/html.js';
import { E } from '../../modules.js';
import {
  EXAMPLE_DAY, NOT_A_PACK, PACK_FILE_MAX, ltWrite, packFileName, packFileText, packUpdate, readPackFile,
  readyOf, wordCount,
} from '../../rules/language-rules.js';
import { onChange, onInput, registerActions } from '../../shell/actions.js';
import { registerOpeners } from '../../shell/navigate.js';
import { isDocTpl, renderCache } from '../../shell/previews.js';
import { RENDER_STEPS, go, render, syncDirty } from '../../shell/screen.js';
import { registerView } from '../../shell/views.js';
import { S } from '../../state.js';
import { LT_TABS, afterLanguage, pickedOf, viewLanguage, viewLanguages } from './view.js';

const MT = 'manageTemplates';
const { NO_NEED } = E;

export const CANNOT_SAVE = 'This translation can not be saved.';

const byCode = (a, b) => (a.code < b.code ? -1 : a.code > b.code ? 1 : 0);
const packOf = (code) => S.languages.find((p) => p.code === code) ?? null;

// Whether the engine translates with a draft rather than the saved packs.
let draftInForce = false;

/** Puts the translation draft in force for previews, in place of its saved pack. */
export function liveDraft() {
  const d = S.ldraft;
  if (!d) return;
  E.setPacks([...S.languages.filter((p) => p.code !== d.code), d]);
  renderCache.clear();
  draftInForce = true;
}

/** Puts the saved packs back in force. */
function savedInForce() {
  if (!draftInForce) return;
  E.setPacks(S.languages);
  renderCache.clear();
  draftInForce = false;
}

/**
 * Adds a pack, replacing any of its code, and saves. Resolves to true when it was saved; a save
 * the folder refused in part stops here (persist has said so and reads the folder again).
 */
export async function addLanguage(pack, verb = 'Added') {
  const existed = Boolean(packOf(pack.code));
  setLanguages([...S.languages.filter((p) => p.code !== pack.code), pack].sort(byCode));
  let answer;
  try {
    answer = await persist();
  } catch (e) {
    saveError(e);
    render();
    return false;
  }
  if (Array.isArray(answer?.kept) && answer.kept.length) return false;
  logEvent(existed ? 'language.edit' : 'language.add', pack.name, { code: pack.code });
  render();
  toast(`${verb} ${pack.name}.`);
  return true;
}

export async function removeLanguage(code) {
  const pack = packOf(code);
  if (!pack) return;
  const yes = await ask(
    `Remove ${pack.name}?`,
    `Invoices and documents in ${pack.name} print with English words and dates until you add it again. What they say stays, and so do the details you wrote in ${pack.name}.`,
    'Remove', true,
  );
  if (!yes) return;
  setLanguages(S.languages.filter((p) => p.code !== code));
  try {
    const answer = await persist();
    if (Array.isArray(answer?.kept) && answer.kept.length) return;
  } catch (e) {
    saveError(e);
    render();
    return;
  }
  logEvent('language.delete', pack.name, { code });
  render();
  toast(`Removed ${pack.name}.`);
}

export async function exportLanguage(code) {
  const pack = packOf(code);
  if (!pack) return;
  const name = packFileName(pack);
  const bytes = new TextEncoder().encode(packFileText(pack));
  await exportToTemplates(bytes, name, 'application/json');
}

export async function importLanguage(file) {
  // A file this large is refused before it is read into memory.
  if (!file || !(file.size < PACK_FILE_MAX)) {
    toast(NOT_A_PACK);
    return;
  }
  let pack;
  try {
    pack = readPackFile(await file.text(), file.size);
  } catch {
    pack = null;
  }
  if (!pack) {
    toast(NOT_A_PACK);
    return;
  }
  const have = packOf(pack.code);
  if (have) {
    const yes = await ask(`Replace ${have.name}?`, `You already have ${have.name}. The file replaces its words, dates and document text.`, 'Replace');
    if (!yes) return;
  }
  await addLanguage(pack, have ? 'Replaced' : 'Added');
}

/** The checks of the New language form, in order: the first message, or "" when it may be added. */
export function newLanguageProblem({ name, code }) {
  if (!E.LANG_RE.test(code)) return 'The code is two or three small letters, e.g. de.';
  if (code === 'en') return 'English is built in.';
  const have = packOf(code);
  if (have) return `${have.name} is added already: translate it from its card.`;
  if (!name) return 'Give its name.';
  return '';
}

export function newLanguage() {
  const form = html`<form method="dialog" class="ask" id="lang-new-form"><h2>New language</h2>
    <label for="ln-name">Its name, in it<input id="ln-name" autocomplete="off"></label>
    <label for="ln-english">In English<input id="ln-english" autocomplete="off"></label>
    <label for="ln-code">Code<input id="ln-code" autocomplete="off" placeholder="de"></label>
    <p class="hint">Two or three small letters (ISO 639), with a country after a hyphen if needed: de, de-AT, pt-BR.</p>
    <p class="msg" id="ln-msg" role="alert"></p>
    <div class="acts"><button type="button" class="btn" value="cancel" id="ln-cancel">Cancel</button>
      <button type="submit" class="btn primary" value="ok">Add language</button></div></form>`;
  const dialog = openDialog(String(form));
  $('ln-cancel')?.addEventListener('click', () => closeDialog('cancel'));
  dialog.querySelector('form')?.addEventListener('submit', async (e) => {
    e.preventDefault();
    const entry = {
      name: $('ln-name')?.value.trim() ?? '',
      english: $('ln-english')?.value.trim() ?? '',
      code: $('ln-code')?.value.trim() ?? '',
    };
    const problem = newLanguageProblem(entry);
    if (problem) {
      $('ln-msg').textContent = problem;
      return;
    }
    const pack = E.normPack({
      format: E.PACK_FORMAT, version: 1, ...entry, date: { order: 'dmy', sep: '.', style: 'numeric' },
    });
    closeDialog('ok');
    if (pack && await addLanguage(pack)) editLanguage(pack.code);
  });
  $('ln-name')?.focus();
}

/** Opens the translation page of a pack; an unsaved draft of the same pack is taken up again. */
export function editLanguage(code) {
  const pack = packOf(code);
  if (!pack) return;
  if (!(S.ldraft && S.ldraft.code === code)) {
    S.ldraft = clone(pack);
    S.ldirty = false;
    S.ltab = 'words';
    S.lpick = '';
  }
  go('language');
}

const pickedList = () => (S.ltab === 'docs'
  ? S.templates.filter(isDocTpl)
  : S.templates.filter((t) => !isDocTpl(t)));

/** Writes a translation input into the draft and shows the change at once. */
export function ltInput(el) {
  const d = S.ldraft;
  if (!d || !ltWrite(d, el.dataset.lt, el.value)) return;
  S.ldirty = true;
  liveDraft();
  el.closest('tr')?.classList.toggle('lt-miss', !el.value.trim());
  if (el.tagName === 'SELECT' || el.dataset.lt.startsWith('date.')) {
    const example = $('lt-example');
    if (example) example.textContent = E.fmtDateIn(EXAMPLE_DAY, E.pack(d.code));
  }
  const count = $('lt-count-words');
  if (count && el.dataset.lt.startsWith('words.')) {
    count.textContent = `${wordCount(d)}/${Object.keys(E.WORDS).length}`;
  }
  afterLanguage();
}

export async function saveTranslation() {
  const pack = E.normPack(S.ldraft);
  if (!pack) {
    toast(CANNOT_SAVE);
    return;
  }
  const saved = await addLanguage(pack, 'Saved');
  if (!saved || S.ldraft?.code !== pack.code) return;
  S.ldraft = clone(pack);
  S.ldirty = false;
  syncDirty();
}

export async function closeTranslation() {
  if (S.ldirty) {
    const yes = await ask('Leave without saving?', 'The changes to this translation are not saved.', 'Leave', true);
    if (!yes) return;
  }
  S.ldraft = null;
  S.ldirty = false;
  savedInForce();
  go('languages');
}

/** Puts the English standard text of the picked document type into the draft to start from. */
export function copyEnglishBody() {
  const t = pickedOf(pickedList());
  if (!S.ldraft || !t || !isDocTpl(t)) return;
  ltWrite(S.ldraft, `templates.${t.id}.body`, t.meta?.document?.body ?? '');
  S.ldirty = true;
  liveDraft();
  render();
}

// Away from the translation page the saved packs are in force again; a draft without changes is
// dropped, one with changes waits to be taken up again from its card.
RENDER_STEPS.before.push(() => {
  if (!S.ldraft) return;
  if (S.view === 'language') {
    liveDraft();
    return;
  }
  savedInForce();
  if (!S.ldirty) S.ldraft = null;
});

registerView('languages', viewLanguages);
registerView('language', viewLanguage, afterLanguage);

registerOpeners({ 'language-edit': editLanguage });

registerActions('languages', {
  'lang-add': {
    need: MT,
    run: ({ v }) => {
      const pack = readyOf(S.readyPacks, v);
      if (pack) addLanguage(pack, 'Added');
    },
  },
  'lang-fill': {
    need: MT,
    run: ({ v }) => {
      const update = packUpdate(packOf(v), S.readyPacks);
      if (update) addLanguage(update.pack, 'Updated');
    },
  },
  'lang-import': { need: MT, run: () => $('lang-import')?.click() },
  'lang-new': { need: MT, run: () => newLanguage() },
  'lang-edit': { need: MT, run: ({ v }) => editLanguage(v) },
  'lang-del': { need: MT, run: ({ v }) => removeLanguage(v) },
  'lang-export': { need: NO_NEED, run: ({ v }) => exportLanguage(v) },
  'lt-tab': {
    need: NO_NEED,
    run: ({ v }) => {
      if (!LT_TABS.includes(v)) return;
      S.ltab = v;
      render();
    },
  },
  'lt-pick': {
    need: NO_NEED,
    run: ({ v }) => {
      S.lpick = v;
      render();
    },
  },
  'lt-save': { need: MT, run: () => saveTranslation() },
  'lt-close': { need: NO_NEED, run: () => closeTranslation() },
  'lt-copy': { need: MT, run: () => copyEnglishBody() },
});

onInput((el) => el.dataset?.lt !== undefined && S.view === 'language', ltInput);
onChange((el) => el.id === 'lang-import', (el) => {
  const file = el.files?.[0];
  el.value = '';
  if (file) importLanguage(file);
});
