// Code mode: the draft of one user template (S.tdraft), its file tabs, the code editor
// (TarnwickCode over CodeMirror, loaded when the studio opens; a plain text area without it),
// added files, and saving the draft with its checks.
import { invoke } from '../../data/bridge.js';
import { saveError } from '../../data/saving.js';
import { toast } from '../../shell/dom.js';
import { E, T } from '../../modules.js';
import { html } from '../../rules/html.js';
import { addedPath, kb } from '../../rules/template-library.js';
import { render, syncDirty } from '../../shell/screen.js';
import { S } from '../../state.js';
import { putInLibrary, releaseImages, saveTemplateFile } from './ops.js';
import { editorSample, pvIssuer, pvTemplate } from './studio-state.js';

export const CM = () => globalThis.TarnwickCode ?? null;
let loading = null;

/** Loads the code editor's script once; resolves to TarnwickCode, or null when it is missing. */
export function loadCode() {
  if (CM()) return Promise.resolve(CM());
  if (!loading) {
    loading = new Promise((resolve) => {
      const s = document.createElement('script');
      s.src = 'codemirror.min.js';
      s.onload = () => resolve(CM());
      s.onerror = () => resolve(null);
      document.head.append(s);
    });
  }
  return loading;
}

const newDraftStamp = () => `d${E.uid()}`;
const isText = (files, p) => Object.hasOwn(files, p) && typeof files[p] === 'string';

/** A new draft of a user template: copies of its files, the entry page open. */
export function startTemplateDraft(entry) {
  S.tdraft = {
    tpl: { id: entry.id, builtin: false, meta: JSON.parse(JSON.stringify(entry.meta)), files: T.copyFiles(entry.files), stamp: newDraftStamp() },
    active: entry.meta.entry, metaError: '', states: {}, scroll: {}, problems: [],
  };
  S.tdirty = false;
}

/** The tabs: template.json, the page, the style sheets, then every other text file in path order. */
export function textTabs(d) {
  const f = d.tpl.files;
  const out = [];
  const add = (p) => { if (isText(f, p) && !out.includes(p)) out.push(p); };
  add('template.json');
  add(d.tpl.meta.entry);
  for (const s of d.tpl.meta.styles ?? []) add(s);
  for (const p of Object.keys(f).sort()) add(p);
  if (!out.includes(d.active)) d.active = out[0];
  return out;
}

const mod = () => (/Mac|iPhone|iPad/.test(navigator.platform) ? '⌘' : 'Ctrl');

function refTable() {
  // Document types have their own data: the document, its fields and their labels.
  const rows = (T.isDocument(S.tdraft?.tpl?.meta) ? T.DOC_REFERENCE : T.REFERENCE) ?? [];
  return html`<details class="box"><summary>Placeholders</summary>
    <p class="hint">{{name}} prints a value; {{#each items}} … {{/each}} repeats for every line; {{#if x}} … {{else}} … {{/if}} shows a part when x is set. Elements marked data-page-header and data-page-footer repeat on every page.</p>
    <table class="ref"><thead><tr><th>Placeholder</th><th>What it is</th></tr></thead><tbody>${rows.map(([p, d]) => html`<tr><td><code>${p}</code></td><td>${d}</td></tr>`)}</tbody></table></details>`;
}

/** The code panel: tabs, the editor, its status line, the files box and the reference. */
export function codePanel() {
  const d = S.tdraft;
  if (!d) return '';
  const tabs = textTabs(d);
  const binaries = Object.keys(d.tpl.files).filter((p) => !isText(d.tpl.files, p)).sort();
  const keys = CM() ? ` · ${mod()}+Space suggestions · ${mod()}+F find · ${mod()}+/ comment · ${mod()}+S save` : '';
  return html`<div class="code-panel">
    ${!invoke() && html`<p class="note">Changes cannot be saved right now, so this template will be lost when you close the app.</p>`}
    <div class="tabs" role="tablist">${tabs.map((p) => html`<button type="button" class="tab" role="tab" data-act="tpl-tab" data-v="${p}" aria-selected="${p === d.active ? 'true' : 'false'}">${p}</button>`)}</div>
    <div class="code-host" id="code-host"></div>
    <div class="status" id="code-status"><span id="code-pos">Line 1, column 1</span><span id="code-err">${d.metaError}</span><span>${keys.slice(3)}</span></div>
    <section class="box"><h2>Images and fonts</h2>
      ${binaries.length ? html`<ul class="files">${binaries.map((p) => html`<li class="file"><span>${p}</span><small>${kb(d.tpl.files[p].length)}</small><button type="button" class="btn small" data-act="tpl-file-del" data-v="${p}">Remove</button></li>`)}</ul>` : html`<p class="hint">None yet.</p>`}
      <div class="row"><button type="button" class="btn small" data-act="tpl-file-add">Add files</button>
      <input type="file" id="tpl-add" multiple accept=".png,.jpg,.jpeg,.svg,.gif,.webp,.ttf,.otf,image/*,font/ttf,font/otf" hidden></div>
      <p class="hint">Images go to assets/ and fonts to fonts/: use src="assets/logo.png" in the page and url(fonts/Face.ttf) in @font-face.</p></section>
    ${refTable()}</div>`;
}

let codeView = null;
let plain = null;

const writeStatus = (line, col) => {
  const el = document.getElementById('code-pos');
  if (el) el.textContent = `Line ${line}, column ${col}`;
};

/** What completion offers: the data of the studio's invoice and issuer, the colour variables and the files. */
export function codeInfo() {
  const d = S.tdraft;
  const entry = d?.tpl ?? pvTemplate();
  const iss = pvIssuer(entry);
  const context = T.context(editorSample(S.pv, iss), iss, entry.meta);
  const vars = Object.entries(context.colors ?? {}).map(([k, v]) => [`--${k.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`)}`, v]);
  const files = Object.keys(entry.files).filter((p) => p !== 'template.json' && p !== entry.meta.entry).sort();
  return { context, colors: vars, files };
}

/** Puts the editor of the active file into its place, with its kept state and scroll position. */
export function mountCode() {
  const d = S.tdraft;
  const host = document.getElementById('code-host');
  if (!d || !host) return;
  const path = d.active;
  const text = d.tpl.files[path] ?? '';
  const cm = CM();
  if (!cm) {
    plain = document.createElement('textarea');
    plain.className = 'code';
    plain.spellcheck = false;
    plain.setAttribute('aria-label', path);
    plain.value = text;
    plain.addEventListener('input', () => templateEdited(path, plain.value));
    host.append(plain);
    loadCode().then((c) => { if (c && S.view === 'studio' && S.pv?.mode === 'code' && !codeView) render(); });
    return;
  }
  let state = d.states[path];
  if (!state || state.doc.toString() !== text) {
    state = cm.createState(text, path, { onChange: (t) => templateEdited(path, t), onCursor: writeStatus, info: codeInfo });
  }
  codeView = cm.mount(host, state, d.scroll[path] ?? 0);
  codeView.tarnwickPath = path;
  if (path === d.tpl.meta.entry) cm.showProblems(codeView, d.problems);
}

/** Keeps the editor's state and scroll position under its path, then removes it (before every redraw). */
export function stashCode() {
  const d = S.tdraft;
  if (codeView) {
    if (d && codeView.tarnwickPath) {
      d.states[codeView.tarnwickPath] = codeView.state;
      d.scroll[codeView.tarnwickPath] = codeView.scrollDOM.scrollTop;
    }
    codeView.destroy();
    codeView = null;
  }
  plain = null;
}

export const liveEditor = () => codeView;

let refresh = () => {};
/** The studio's redraw of the preview, given by the studio (it imports this file). */
export const setCodeRefresh = (fn) => { refresh = fn; };

/** A file of the draft changed: store it, mark unsaved, and draw again 250 ms after the last change. */
export function templateEdited(path, text) {
  const d = S.tdraft;
  if (!d) return;
  d.tpl.files[path] = text;
  d.tpl.stamp = newDraftStamp();
  S.tdirty = true;
  if (path === 'template.json') {
    try {
      d.tpl.meta = T.normMeta(JSON.parse(text));
      d.metaError = '';
    } catch (e) {
      d.metaError = `template.json: ${e.message} (the preview uses the last valid version)`;
    }
    const err = document.getElementById('code-err');
    if (err) err.textContent = d.metaError;
  }
  syncDirty();
  refresh(250);
}

const LINE = /(?:^|, )Line (\d+): ([\s\S]*)$/;

/** The drawing's "Line N" errors and warnings become marks on the entry page. */
export function codeProblems(r) {
  const d = S.tdraft;
  if (!d) return;
  const probs = [];
  for (const [list, severity] of [[r.errors ?? [], 'error'], [r.warnings ?? [], 'warning']]) {
    for (const m of list) {
      const x = LINE.exec(m);
      if (x) probs.push({ line: Number(x[1]), message: x[2], severity });
    }
  }
  d.problems = probs;
  if (codeView && CM() && codeView.tarnwickPath === d.tpl.meta.entry) CM().showProblems(codeView, probs);
}

/** Saves the draft as the template, after its checks. */
export async function saveTemplateDraft() {
  const d = S.tdraft;
  if (!d) return;
  const msg = (text) => {
    const el = document.getElementById('tpl-msg');
    if (el) el.textContent = text;
    toast(text);
  };
  if (d.metaError) {
    msg('Fix template.json before saving.');
    return;
  }
  let meta;
  try {
    meta = T.normMeta(JSON.parse(d.tpl.files['template.json']));
  } catch {
    msg('Fix template.json before saving.');
    return;
  }
  if (!isText(d.tpl.files, meta.entry)) {
    msg(`template.json names "${meta.entry}" as the page, but there is no such file.`);
    return;
  }
  const entry = { id: d.tpl.id, builtin: false, meta, files: T.copyFiles(d.tpl.files) };
  try {
    await saveTemplateFile(entry);
  } catch (e) {
    saveError(e);
    return;
  }
  putInLibrary(entry);
  S.tdirty = false;
  toast(`${meta.name} saved.`);
  render();
}


/** Adds images and fonts to the draft. */
export async function addTemplateFiles(list) {
  const d = S.tdraft;
  if (!d || !list.length) return;
  const paths = [];
  for (const file of list) {
    const p = addedPath(file.name);
    d.tpl.files[p] = new Uint8Array(await file.arrayBuffer());
    paths.push(p);
  }
  fileChanged(d);
  toast(`Added ${paths.join(', ')}.`);
}

/** Removes a file from the draft. */
export function removeTemplateFile(path) {
  const d = S.tdraft;
  if (!d || !Object.hasOwn(d.tpl.files, path)) return;
  delete d.tpl.files[path];
  delete d.states[path];
  fileChanged(d);
}

function fileChanged(d) {
  releaseImages(d.tpl);
  d.tpl.stamp = newDraftStamp();
  S.tdirty = true;
  render();
}

/** Opens the entry page (when another file is open) and moves to line n. */
export function goToLine(n) {
  const d = S.tdraft;
  if (!d) return;
  if (d.active !== d.tpl.meta.entry) {
    d.active = d.tpl.meta.entry;
    render();
  }
  if (codeView && CM()) CM().goToLine(codeView, n);
}
