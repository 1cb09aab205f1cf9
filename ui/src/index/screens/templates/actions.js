// The Templates page's and the studio's actions, rows, keys and openers.
import { put, saveError } from '../../data/saving.js';
import { LOADERS } from '../../data/load.js';
import { ask, toast } from '../../shell/dom.js';
import { E } from '../../modules.js';
import { clone } from '../../rules/helpers.js';
import { onChange, onInput, registerActions } from '../../shell/actions.js';
import { setStudioDirty } from '../../shell/editors.js';
import { keepCaret } from '../../shell/events.js';
import { KEY_ROWS, dialogOpen } from '../../shell/keyboard.js';
import { MENU_HOOKS } from '../../shell/menu.js';
import { openScreen, registerOpeners } from '../../shell/navigate.js';
import { may } from '../../shell/rights.js';
import { issuerOf } from '../../shell/scope.js';
import { RENDER_STEPS, go, render } from '../../shell/screen.js';
import { S } from '../../state.js';
import { issuerDirty, issuerSaved, liveTab, openEditor, showTab } from '../../shell/tabs.js';
import { registerView } from '../../shell/views.js';
import {
  addTemplateFiles, goToLine, loadCode, removeTemplateFile, saveTemplateDraft, setCodeRefresh, stashCode,
  startTemplateDraft,
} from './code.js';
import {
  czAccent, czClose, czDirty, czField, czOpen, czPickImage, czPickLogo, czPlace, czReset, czSave, czSetting,
} from './customise.js';
import { drawTemplateThumbs, viewTemplates } from './library-view.js';
import {
  applyRename, deleteTemplate, exportTemplate, forkTemplate, importTemplate, loadUserTemplates, newTemplateBase,
  renameTemplate,
} from './ops.js';
import { filterRail, stashRail, stepTarget } from './rail.js';
import { newStudio, pvTemplate } from './studio-state.js';
import { afterStudio, refreshStudio, viewStudio } from './studio-view.js';

LOADERS.userTemplates = loadUserTemplates;
setCodeRefresh((delay) => refreshStudio(delay));
setStudioDirty((st) => Boolean(st.tdirty) || Boolean(st.pv?.cz?.dirty));

registerView('templates', viewTemplates, drawTemplateThumbs);
registerView('studio', viewStudio, afterStudio);
RENDER_STEPS.before.push(() => {
  stashCode();
  stashRail();
});

/** Asks before unsaved code of another template is dropped; true when it may go. */
async function keepTemplate(verb, entry) {
  const d = S.tdraft;
  if (!d || !S.tdirty || d.tpl.id === entry?.id) return true;
  const name = d.tpl.meta?.name || 'Untitled';
  return ask(`${verb}?`, `Your unsaved changes to the template ${name} will be discarded.`, `Discard and ${verb.split(' ')[0].toLowerCase()}`, true);
}

/** Switches the studio's mode; false when the person kept another template's changes. */
async function setMode(mode, quiet) {
  const pv = S.pv;
  const entry = pvTemplate();
  if (mode === 'code' && entry && !entry.builtin && S.tdraft?.tpl?.id !== entry.id) {
    if (!(await keepTemplate(`Edit ${entry.meta?.name || 'Untitled'}`, entry))) return false;
    startTemplateDraft(entry);
  }
  if (mode === 'code') loadCode();
  pv.mode = mode;
  pv.compare = false;
  if (!quiet) {
    render();
    window.scrollTo(0, 0);
  }
  return true;
}

/** Where the studio was opened from: the issuer page, an invoice tab, the studio itself, or nowhere. */
function fromHere() {
  if (S.view === 'issuer' && S.idraft?.id) return { kind: 'issuer', id: S.idraft.id, name: S.idraft.name };
  if (S.view === 'edit') return { kind: 'edit', n: liveTab(S, 'edit')?.n };
  if (S.view === 'doc') return { kind: 'doc', n: liveTab(S, 'doc')?.n };
  if (S.view === 'studio') return S.pv?.from ?? null;
  return null;
}

/** Opens the studio on a template, in a mode, for an issuer, optionally comparing. */
export async function openStudio(id, mode, opts = {}) {
  const old = S.pv;
  const valid = old && (old.issuerId === 'demo' ? !S.issuers.length : issuerOf(old.issuerId));
  const pv = valid && !(opts.issuerId && opts.issuerId !== old.issuerId) ? { ...old } : newStudio(id, opts.issuerId);
  if (id) pv.id = id;
  pv.from = fromHere();
  if (pv.from?.kind === 'edit') {
    pv.sample = 'tab';
    pv.accent = '';
  } else if (pv.sample === 'tab') pv.sample = 'sample';
  S.pv = pv;
  loadCode();
  if (!(await setMode(mode || 'preview', true))) {
    S.pv = old;
    return;
  }
  pv.compare = Boolean(opts.compare);
  openEditor('studio', { pv });
}

const entryOf = (id) => S.templates.find((t) => t.id === id) ?? null;

async function forkAndShow(id, v) {
  const src = entryOf(id) ?? pvTemplate();
  if (!src) return;
  const f = await forkTemplate(src);
  if (!f) return;
  if (S.view === 'studio' && S.pv) {
    S.pv.id = f.id;
    if (v === 'code') {
      startTemplateDraft(f);
      S.pv.mode = 'code';
    }
    render();
  } else render();
}

async function newTemplate() {
  const base = newTemplateBase();
  if (!base || !(await keepTemplate('Start a new template', null))) return;
  S.tdraft = null;
  S.tdirty = false;
  const f = await forkTemplate(base, 'New template');
  if (f) openStudio(f.id, 'code');
}

/** Saves the shown template as the chosen issuer's design, in the studio colour. */
async function usePreviewed() {
  const pv = S.pv;
  const iss = issuerOf(pv?.issuerId);
  const entry = pvTemplate();
  if (!iss || !entry) return;
  if (issuerDirty(iss.id)) {
    toast(`First save or discard your changes to ${iss.name} on the issuer page.`);
    return;
  }
  const t = E.template(iss);
  const data = clone(iss);
  data.template = { ...clone(t), id: entry.id, accent: pv.accent || t.accent };
  try {
    await put('issuers', iss.id, data, 'issuer.template');
  } catch (e) {
    saveError(e);
    return;
  }
  issuerSaved(issuerOf(iss.id));
  pv.accent = '';
  const name = entry.meta?.name || 'Untitled';
  const back = pv.from?.kind === 'edit' && liveTab(S, 'edit');
  if (back && S.tabs.find((x) => String(x.n) === String(pv.from.n))) {
    showTab(S.tabs.find((x) => String(x.n) === String(pv.from.n)));
    toast(`${iss.name} now uses ${name}.`);
    return;
  }
  toast(`${iss.name} now uses ${name}. Invoices already saved keep their look.`);
  render();
}

function step(by) {
  const t = stepTarget(by);
  if (!t) return;
  S.pv.id = t.id;
  render();
}

/** The studio's title becomes a field that renames on Enter or when left; Escape keeps the name. */
function editTitle(el, id) {
  const entry = entryOf(id);
  if (!entry || entry.builtin) return;
  const input = document.createElement('input');
  input.className = 'title-in';
  input.maxLength = 120;
  input.value = entry.meta.name;
  input.setAttribute('aria-label', 'Template name');
  let done = false;
  const finish = (keep) => {
    if (done) return;
    done = true;
    if (keep) applyRename(id, { name: input.value.trim(), description: entry.meta.description ?? '' });
    else render();
  };
  input.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Enter') finish(true);
    else if (e.key === 'Escape') finish(false);
  });
  input.addEventListener('blur', () => finish(true));
  el.replaceWith(input);
  input.focus();
  input.select();
}

const NO = E.NO_NEED;
const MT = 'manageTemplates';

registerActions('templates', {
  'tpl-import': { need: MT, run: () => document.getElementById('tpl-file')?.click() },
  'tpl-new': { need: MT, run: () => newTemplate() },
  'tpl-edit': { need: MT, run: ({ id }) => openStudio(id, 'code') },
  'tpl-rename': { need: MT, run: ({ id }) => renameTemplate(id) },
  'tpl-title': { need: MT, run: ({ el, id }) => editTitle(el, id) },
  'tpl-fork': { need: MT, run: ({ id }) => forkAndShow(id) },
  'tpl-del': { need: MT, run: ({ id }) => deleteTemplate(id) },
  'tpl-build': { need: MT, run: () => openScreen('builder-new-template') },
  'tpl-build-edit': { need: MT, run: ({ id }) => openScreen('builder-open-template', id) },
  'tpl-export': {
    need: NO,
    run: ({ id }) => {
      if (S.tdirty && S.tdraft?.tpl?.id === id) toast('Save the template first, then export it.');
      else exportTemplate(id);
    },
  },
  'tpl-filter': { need: NO, run: ({ v }) => { S.tfilter = v; render(); } },
  'tpl-kind': { need: NO, run: ({ v, event }) => { event?.preventDefault(); S.tkind = v; render(); } },
  'tpl-search-clear': { need: NO, run: ({ v, event }) => { event?.preventDefault(); S.tq = ''; if (v) S.tfilter = v; render(); } },
  'tpl-save': { need: MT, run: () => saveTemplateDraft() },
  'tpl-file-add': { need: MT, run: () => document.getElementById('tpl-add')?.click() },
  'tpl-file-del': { need: MT, run: ({ v }) => removeTemplateFile(v) },
  'tpl-tab': {
    need: NO,
    run: ({ v }) => {
      if (!S.tdraft) return;
      S.tdraft.active = v;
      render();
      document.querySelector('#code-host .cm-content, #code-host textarea')?.focus();
    },
  },
  'tpl-line': { need: NO, run: ({ v, event }) => { event?.preventDefault(); goToLine(Number(v)); } },
  'tpl-discard': {
    need: NO,
    run: () => {
      const d = S.tdraft;
      const stored = d && entryOf(d.tpl.id);
      if (stored) startTemplateDraft(stored);
      else {
        S.tdraft = null;
        S.tdirty = false;
        go('templates');
        return;
      }
      render();
    },
  },
});

registerActions('studio', {
  'pv-open': {
    need: NO,
    run: ({ id, v }) => {
      if (v === 'compare') openStudio(null, 'preview', { compare: true });
      else if (issuerOf(id)) openStudio(null, 'preview', { issuerId: id, compare: true });
      else openStudio(id, 'preview');
    },
  },
  'pv-pick': { need: NO, run: ({ id }) => { S.pv.id = id; S.pv.compare = false; render(); } },
  'pv-step': { need: NO, run: ({ v }) => step(Number(v)) },
  'pv-compare': { need: NO, run: ({ v, event }) => { event?.preventDefault(); S.pv.compare = v !== 'off'; render(); window.scrollTo(0, 0); } },
  'pv-accent': { need: NO, run: ({ v }) => { S.pv.accent = v ?? ''; render(); } },
  'pv-fork': { need: MT, run: ({ id, v }) => forkAndShow(id, v) },
  'pv-use': { need: 'manageIssuers', run: () => usePreviewed() },
  'pv-back': {
    need: NO,
    run: () => {
      const t = S.tabs.find((x) => String(x.n) === String(S.pv?.from?.n));
      if (t) showTab(t);
    },
  },
  'st-mode': {
    need: (v) => ({ customise: 'manageIssuers', code: MT })[v] ?? NO,
    run: ({ v, event }) => { event?.preventDefault(); setMode(v); },
  },
});

const czEntry = () => S.templates.find((t) => t.id === S.pv?.id);
const czSet = (v) => {
  const at = String(v).indexOf('|');
  czSetting(v.slice(0, at), v.slice(at + 1), 0);
};
registerActions('studio', {
  'cz-hot': { need: NO, run: ({ v }) => (S.pv.cz?.open === v ? czClose() : czOpen(v)) },
  'cz-close': { need: NO, run: () => czClose() },
  'cz-set': { need: NO, run: ({ v }) => czSet(v) },
  'cz-accent': { need: NO, run: ({ v }) => czAccent(v) },
  'cz-logo': { need: NO, run: () => czPickLogo() },
  'cz-logo-clear': { need: NO, run: () => czField('logo', '') },
  'cz-image': { need: 'manageIssuers', run: ({ v }) => czPickImage(v) },
  'cz-image-clear': { need: 'manageIssuers', run: ({ v }) => czSetting(v, '', 0) },
  'cz-reset': { need: NO, run: () => czReset() },
  'cz-discard': { need: NO, run: () => { S.pv.cz = null; render(); } },
  'cz-save': { need: 'manageIssuers', run: () => czSave() },
});

// The open popover follows its spot when the window changes size.
globalThis.addEventListener?.('resize', () => {
  if (S.view === 'studio' && S.pv?.cz?.open) czPlace();
});

const czTimers = new Map();
const later = (key, ms, fn) => {
  clearTimeout(czTimers.get(key));
  czTimers.set(key, setTimeout(fn, ms));
};
const czInput = (el) => {
  const id = el.dataset.czSet;
  if (el.type === 'checkbox') czSetting(id, el.checked, 0);
  else if (el.tagName === 'SELECT') czSetting(id, el.value, 0);
  else if (el.type === 'range') {
    const out = el.nextElementSibling;
    if (out) out.textContent = `${el.value}${czEntry()?.meta?.settings?.find((x) => x.id === id)?.unit ?? ''}`;
    later(id, 80, () => czSetting(id, el.value, 0));
  } else if (el.type === 'color') later(id, 80, () => czSetting(id, el.value, 0));
  else later(id, 250, () => czSetting(id, el.value, 0));
};
onInput((el) => el.dataset?.czSet !== undefined && el.type !== 'checkbox' && el.tagName !== 'SELECT', czInput);
onChange((el) => el.dataset?.czSet !== undefined && (el.type === 'checkbox' || el.tagName === 'SELECT'), czInput);
onInput((el) => el.dataset?.czField !== undefined, (el) => czField(el.dataset.czField, el.value));
onInput((el) => el.id === 'cz-color', (el) => later('accent', 80, () => czAccent(el.value)));

const onScreen = (id) => (el) => el.id === id;
onInput(onScreen('tpl-q'), (el) => keepCaret(el, () => { S.tq = el.value; render(); }));
onChange(onScreen('tpl-file'), (el) => { if (el.files?.[0]) importTemplate(el.files[0]); });
onChange(onScreen('tpl-add'), (el) => { if (el.files?.length) addTemplateFiles([...el.files]); });
onInput(onScreen('pv-q'), (el) => { S.pv.q = el.value; filterRail(); });
onChange(onScreen('pv-sample'), (el) => {
  const pv = S.pv;
  pv.sample = el.value;
  const inv = el.value.startsWith('inv:') ? S.invoices.find((i) => `inv:${i.id}` === el.value) : null;
  if (inv && issuerOf(inv.issuerId) && inv.issuerId !== pv.issuerId && !czDirty()) {
    pv.issuerId = inv.issuerId;
    pv.accent = '';
  }
  render();
});
onChange(onScreen('pv-issuer'), async (el) => {
  const pv = S.pv;
  if (czDirty() && !(await ask('Switch issuer?', 'Your unsaved customisations will be discarded.', 'Switch', true))) {
    render();
    return;
  }
  delete pv.cz;
  pv.issuerId = el.value;
  pv.accent = '';
  render();
});
let colourTimer = 0;
onInput(onScreen('pv-color'), (el) => {
  clearTimeout(colourTimer);
  colourTimer = setTimeout(() => { S.pv.accent = E.normHex(el.value) || ''; render(); }, 80);
});

const inStudio = () => S.view === 'studio' && S.pv && !dialogOpen();
const typing = (e) => e.target?.closest?.('input, textarea, select, [contenteditable="true"], .cm-editor');
KEY_ROWS.push(
  [(e) => inStudio() && (e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 's' && S.pv.mode === 'code', (e) => {
    e.preventDefault();
    if (may(MT)) saveTemplateDraft();
  }],
  [(e) => inStudio() && S.pv.mode === 'preview' && !S.pv.compare && !typing(e) && !e.ctrlKey && !e.metaKey && !e.altKey
    && (e.key === 'ArrowLeft' || e.key === 'ArrowRight'), (e) => {
    e.preventDefault();
    step(e.key === 'ArrowLeft' ? -1 : 1);
  }],
  [(e) => inStudio() && e.key === 'Escape' && Boolean(S.pv.cz?.open), (e) => {
    const key = S.pv.cz.open;
    czClose();
    [...document.querySelectorAll('.hot')].find((b) => b.dataset.v === key)?.focus();
    e.preventDefault();
  }],
  [(e) => inStudio() && (e.key === 'Enter' || e.key === 'F2') && e.target?.id === 'st-title', (e) => {
    e.preventDefault();
    editTitle(e.target, e.target.dataset.id);
  }],
);

MENU_HOOKS.template = (target) => {
  const pick = target?.closest?.('.pv-rail .pv-pick');
  if (!pick) return null;
  const t = entryOf(pick.dataset.id);
  if (!t) return null;
  const items = [{ head: t.meta?.name || 'Untitled' }, { label: 'Show', run: () => { S.pv.id = t.id; render(); } }];
  if (may(MT)) items.push({ label: 'Fork…', run: () => forkAndShow(t.id) });
  items.push({ label: 'Export zip', run: () => exportTemplate(t.id) });
  if (!t.builtin && may(MT)) items.push({ label: 'Edit code', run: () => { S.pv.id = t.id; setMode('code'); } });
  return items;
};

registerOpeners({
  studio: (opts = {}) => openStudio(opts.templateId ?? null, opts.mode ?? 'preview', { issuerId: opts.issuerId, compare: opts.compare }),
  'template-studio': (id, mode) => openStudio(id, mode),
});

