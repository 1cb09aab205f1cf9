// The template studio: a template looked at with a chosen invoice, issuer and colour, compared
// with the others, edited as code or customised for an issuer.
import { E } from '../../modules.js';
import { html, raw } from '../../rules/html.js';
import { tplFacts } from '../../rules/template-library.js';
import { pagesHtml, isDocTpl, showRender } from '../../shell/previews.js';
import { may } from '../../shell/rights.js';
import { sortedIssuers, issuerOf } from '../../shell/scope.js';
import { S } from '../../state.js';
import { crumbs, icon, loadingCard, notes } from '../../shell/view-parts.js';
import { codePanel, codeProblems, mountCode, stashCode } from './code.js';
import { drawInTurn, usersOf } from './common.js';
import { customisePanel, refreshCustomise } from './customise.js';
import {
  editorSample, fromInvoice, pvAccents, pvBase, pvIssuer, pvKind, pvShown, pvTemplate,
} from './studio-state.js';
import { filterRail, keepRail } from './rail.js';

const MODES = [['preview', 'Preview'], ['code', 'Code'], ['customise', 'Customise']];
const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;
const nameOf = (t) => t?.meta?.name || 'Untitled';

/** The status of a drawing: "Has errors", or pages and warnings. */
export function renderStatus(r, short) {
  if (r.errors?.length) return 'Has errors';
  const pages = plural(r.pages.length, 'page', 'pages');
  const w = r.warnings?.length ?? 0;
  if (short) return w ? `${pages} · ${plural(w, 'warning', 'warnings')}` : pages;
  return `${pages} · ${w ? plural(w, 'warning', 'warnings') : 'no warnings'}`;
}

/** The invoice tab the studio came from, as "Invoice <number>" or "New invoice". */
function tabLabel() {
  const t = fromInvoice();
  const d = t?.park ? t.park.draft : S.draft;
  return d?.id && d.number ? `Invoice ${d.number}` : 'New invoice';
}

function invoiceOptions(pv) {
  const opts = [];
  if (fromInvoice()) opts.push(['tab', `This invoice (${tabLabel()})`]);
  opts.push(['sample', 'Sample invoice'], ['long', 'Long invoice (several pages)']);
  const newest = [...S.invoices].sort((a, b) => String(b.date).localeCompare(String(a.date))).slice(0, 40);
  for (const inv of newest) opts.push([`inv:${inv.id}`, `No. ${inv.number} · ${inv.client?.name ?? ''}`]);
  return html`<label>Invoice<select id="pv-sample">${opts.map(([v, l]) => html`<option value="${v}"${pv.sample === v ? raw(' selected') : ''}>${l}</option>`)}</select></label>`;
}

function bar(pv, entry) {
  const issuers = sortedIssuers();
  const own = issuerOf(pv.issuerId);
  const accents = pvAccents();
  const colour = pv.mode === 'customise' ? '' : html`<span class="sws" role="group" aria-label="Colour">
    <button type="button" class="chip" data-act="pv-accent" data-v="" aria-pressed="${pv.accent ? 'false' : 'true'}" title="${E.template(pvBase()).accent}">${own ? `${own.name}’s own` : 'Default'}</button>
    ${accents.map((a) => html`<button type="button" class="sw" data-act="pv-accent" data-v="${a}" style="background:${a}" aria-label="Colour ${a}" aria-pressed="${pv.accent === a ? 'true' : 'false'}"></button>`)}
    <input type="color" id="pv-color" aria-label="Any colour" value="${(pv.accent || E.template(pvBase()).accent).toLowerCase()}"></span>`;
  return html`<div class="pv-bar">
    ${!isDocTpl(entry) && invoiceOptions(pv)}
    <label>Issuer<select id="pv-issuer">${issuers.length
      ? issuers.map((i) => html`<option value="${i.id}"${i.id === pv.issuerId ? raw(' selected') : ''}>${i.name || 'Unnamed issuer'}</option>`)
      : html`<option value="demo" selected>Example issuer</option>`}</select></label>
    ${colour}<span class="pv-status" id="pv-status" role="status"></span></div>`;
}

function headButtons(pv, entry) {
  if (pv.compare) return '';
  if (pv.mode === 'code' && !entry.builtin) {
    return html`<span id="tpl-msg" class="hint" role="status"></span>
      <span class="dirty" id="dirty-flag" hidden><span class="dot"></span>Unsaved changes</span>
      <button type="button" class="btn small" id="dirty-discard" data-act="tpl-discard" hidden>Discard changes</button>
      <button type="button" class="btn" data-act="tpl-export" data-id="${entry.id}">Export zip</button>
      <button type="button" class="btn primary" data-act="tpl-save">Save template</button>`;
  }
  if (pv.mode === 'customise') return customisePanel.head(entry);
  const iss = issuerOf(pv.issuerId);
  let use = '';
  if (iss && !isDocTpl(entry)) {
    const t = E.template(iss);
    const colourDiffers = pv.accent && pv.accent !== t.accent;
    use = t.id === entry.id && !colourDiffers
      ? html`<span class="hint">${iss.name} uses this</span>`
      : html`<button type="button" class="btn primary" data-act="pv-use">Use for ${iss.name}${colourDiffers ? ' in this colour' : ''}</button>`;
  }
  return html`<button type="button" class="btn" data-act="pv-fork" data-id="${entry.id}">Fork</button>
    <button type="button" class="btn" data-act="tpl-export" data-id="${entry.id}">Export zip</button>${use}`;
}

function trail(pv, entry) {
  if (pv.from?.kind === 'issuer') return [['Your companies', 'issuers'], [pv.from.name || 'Issuer', 'issuer']];
  if (pv.from?.kind === 'edit') return [['Invoices', 'invoices']];
  if (isDocTpl(entry)) return [['Document types', 'doctypes']];
  return [['Invoice designs', 'templates']];
}

function railView(pv, entry) {
  const list = pvKind();
  return html`<nav class="pv-rail" id="pv-rail" aria-label="Templates">
    <div class="pv-q"><input type="search" id="pv-q" placeholder="Search" aria-label="Search templates" value="${pv.q ?? ''}"></div>
    ${list.map((t) => html`<button type="button" class="pv-pick" data-act="pv-pick" data-id="${t.id}" aria-pressed="${t.id === entry.id ? 'true' : 'false'}"><div class="tthumb" id="rail-${t.id.replace(/[^\w-]/g, '_')}"></div><span>${nameOf(pvShown(t))}</span></button>`)}
    <p class="pv-none" id="pv-none" hidden>No templates match.</p></nav>`;
}

function sidePanel(pv, entry) {
  const users = usersOf(entry);
  const draftDirty = S.tdirty && S.tdraft?.tpl?.id === entry.id;
  return html`<aside class="pv-side">
    ${entry.meta?.description && html`<p>${entry.meta.description}</p>`}
    <p class="hint">${users.length ? `Used by ${users.map((i) => i.name).join(', ')}` : 'Not used by any issuer'}</p>
    ${draftDirty && html`<p class="note info">Showing your unsaved changes. <a href="#studio" data-act="st-mode" data-v="code">Back to the code</a></p>`}
    ${pv.cz?.dirty && html`<p class="note info">Showing your unsaved customisations. <a href="#studio" data-act="st-mode" data-v="customise">Back to Customise</a></p>`}
    <div id="pv-notes"></div>
    <div class="row"><button type="button" class="btn small" data-act="pv-step" data-v="-1" id="pv-prev">← Previous</button>
      <span id="pv-count" class="hint"></span>
      <button type="button" class="btn small" data-act="pv-step" data-v="1" id="pv-next">Next →</button></div>
    <a href="#studio" data-act="pv-compare">Compare all side by side</a>
    <p class="hint">The arrow keys step through the templates. The PDF is drawn from exactly these pages.</p></aside>`;
}

function compareView() {
  return html`<div class="pv-all">${pvKind().map((t) => html`<div class="pv-card">
    <button type="button" class="tthumb" id="cmp-${t.id.replace(/[^\w-]/g, '_')}" data-act="pv-pick" data-id="${t.id}" aria-label="Show ${nameOf(t)}"></button>
    <h3>${nameOf(pvShown(t))}</h3><p class="hint">${tplFacts(t)}</p><p class="pv-status" id="cmps-${t.id.replace(/[^\w-]/g, '_')}"></p></div>`)}</div>`;
}

function titleView(pv, entry) {
  const name = nameOf(pvShown(entry));
  if (pv.compare) return html`<h1>Compare templates</h1><p class="hint">Every template with the same invoice, issuer and colour</p>`;
  const renamable = !entry.builtin && may('manageTemplates');
  return html`${renamable
    ? html`<h1 class="renamable" id="st-title" tabindex="0" data-act="tpl-title" data-id="${entry.id}" title="Click to rename">${name}</h1>`
    : html`<h1>${name}</h1>`}
    <p class="hint">${tplFacts(pvShown(entry))}${!entry.builtin && html` · <a href="#studio" data-act="tpl-rename" data-id="${entry.id}">Rename</a>`}</p>`;
}

export function viewStudio() {
  const pv = S.pv;
  if (!S.loaded || !pv) return html`<div class="phead"><h1>Templates</h1></div>${loadingCard()}`;
  const entry = pvTemplate();
  if (!entry) {
    return html`${crumbs([['Invoice designs', 'templates']], 'Studio')}<div class="phead"><h1>Template studio</h1></div>
      <div class="card empty"><span>No templates</span><p>Import one on the Templates page.</p></div>`;
  }
  if (pv.issuerId === 'demo' ? S.issuers.length : !issuerOf(pv.issuerId)) {
    pv.issuerId = pvBase().id;
    pv.accent = '';
  }
  if ((pv.mode === 'code' && !may('manageTemplates')) || (pv.mode === 'customise' && !may('manageIssuers'))) pv.mode = 'preview';
  const shown = pvShown(entry);
  const back = pv.from?.kind === 'edit' && !pv.compare && fromInvoice()
    ? html`<button type="button" class="btn" data-act="pv-back" title="Back to the invoice tab">← ${tabLabel()}</button>` : '';
  const modes = pv.compare
    ? html`<button type="button" class="btn" data-act="pv-compare" data-v="off">Back to ${nameOf(shown)}</button>`
    : html`<div class="chips" role="tablist" aria-label="Mode">${MODES.map(([m, label]) => html`<button type="button" class="chip" role="tab" data-act="st-mode" data-v="${m}" aria-selected="${pv.mode === m ? 'true' : 'false'}" aria-pressed="${pv.mode === m ? 'true' : 'false'}">${label}</button>`)}</div>`;
  let body;
  if (pv.compare) body = compareView();
  else if (pv.mode === 'code' && entry.builtin) {
    body = html`<div class="card empty"><span>Built-in templates stay as they are</span><p>Fork ${nameOf(entry)} to get your own copy, then edit its HTML and CSS here.</p>
      <button type="button" class="btn primary" data-act="pv-fork" data-id="${entry.id}" data-v="code">Fork to edit</button></div>`;
  } else if (pv.mode === 'code') {
    body = html`<div class="editor code-editor">${codePanel()}<div><p class="hint">Updates as you type. The PDF is drawn from exactly these pages.</p><div id="pv-notes"></div><div class="sheet pv-pages" id="pv-sheet"></div></div></div>`;
  } else if (pv.mode === 'customise') body = customisePanel.body(entry);
  else body = html`<div class="pv">${railView(pv, entry)}<div class="pv-pages sheet" id="pv-sheet"></div>${sidePanel(pv, entry)}</div>`;
  return html`${notes()}${crumbs(trail(pv, entry), pv.compare ? 'Compare templates' : nameOf(shown))}
    <div class="studio-head"><div class="studio-title">${back}<div>${titleView(pv, entry)}</div></div>${modes}${headButtons(pv, entry)}</div>
    ${bar(pv, entry)}${body}`;
}

const lineLink = (text) => String(html`${text}`).replace(/Line (\d+)/g, (m, n) => `<a href="#studio" data-act="tpl-line" data-v="${n}">${m}</a>`);

/** The notes under a drawing: errors (each "Line N" a link), then the warnings. */
function writeNotes(r, kept) {
  const el = document.getElementById('pv-notes');
  if (!el) return;
  const parts = [];
  if (r.errors?.length) {
    parts.push(`<div class="note">${r.errors.map(lineLink).join('<br>')}${kept ? '<br>The preview shows the last version without errors.' : ''}</div>`);
  } else if (r.pages.length > 1) parts.push(`<p class="hint">${r.pages.length} pages</p>`);
  if (r.warnings?.length) parts.push(`<div class="note info">${r.warnings.map(lineLink).join('<br>')}</div>`);
  el.innerHTML = parts.join('');
}

let railTimer = 0;
let drawRound = 0;

/** Draws what the studio shows, after `delay` ms (250 unless given). */
export function refreshStudio(delay = 250) {
  const pv = S.pv;
  if (S.view !== 'studio' || !S.loaded || !pv) return;
  const entry = pvTemplate();
  if (!entry) return;
  const label = (t) => `${nameOf(t)} preview`;
  const mine = ++drawRound;
  const live = () => mine === drawRound;
  if (pv.compare) {
    drawInTurn(pvKind().map((t) => {
      const key = t.id.replace(/[^\w-]/g, '_');
      const shown = pvShown(t);
      const iss = pvIssuer(shown);
      const done = (r) => { const s = document.getElementById(`cmps-${key}`); if (s) s.textContent = renderStatus(r, true); };
      return { el: document.getElementById(`cmp-${key}`), inv: editorSample(pv, iss), iss, label: label(t), tpl: shown, done };
    }), live);
    return;
  }
  if (pv.mode === 'code' && entry.builtin) return;
  if (pv.mode === 'customise') {
    refreshCustomise(entry, delay);
    return;
  }
  const shown = pvShown(entry);
  const iss = pvIssuer(shown);
  const draft = S.tdraft;
  showRender('pv-sheet', editorSample(pv, iss), iss, label(shown), {
    tpl: shown, delay, keepOnError: pv.mode === 'code',
    html: (r, l) => pagesHtml(r, l),
    done: (r) => {
      const st = document.getElementById('pv-status');
      if (st) st.textContent = renderStatus(r);
      const sheet = document.getElementById('pv-sheet');
      const kept = Boolean(r.errors?.length && sheet?.querySelector('svg'));
      if (r.errors?.length && !kept && sheet) sheet.innerHTML = '';
      writeNotes(r, kept);
      if (pv.mode === 'code' && S.tdraft === draft) codeProblems(r);
    },
  });
  if (pv.mode === 'preview') {
    clearTimeout(railTimer);
    railTimer = setTimeout(() => drawInTurn(pvKind().map((t) => {
      const sh = pvShown(t);
      const i2 = pvIssuer(sh);
      return { el: document.getElementById(`rail-${t.id.replace(/[^\w-]/g, '_')}`), inv: editorSample(pv, i2), iss: i2, label: label(sh), tpl: sh };
    }), live), 60);
    filterRail();
  }
}

/** After the studio is drawn: the editor, the rail's place and the drawings. */
export function afterStudio() {
  if (!S.pv) return;
  if (S.pv.mode === 'code') mountCode();
  if (S.pv.mode === 'preview' && !S.pv.compare) keepRail();
  refreshStudio(S.pv.mode === 'customise' ? 0 : 0);
}

export { stashCode };
