// The Templates page ("Invoice designs"): kinds, chips, search and a card per template, each
// with a thumbnail of its first page drawn for the example issuer.
import { html } from '../../rules/html.js';
import { libraryPage, tplFacts } from '../../rules/template-library.js';
import { today } from '../../rules/helpers.js';
import { sampleFor } from '../../rules/samples.js';
import { isDocTpl } from '../../shell/previews.js';
import { S } from '../../state.js';
import { emptyCard, icon, loadingCard, notes } from '../../shell/view-parts.js';
import { demoIssuer, drawInTurn, usersOf, withTemplate } from './common.js';

const HINT = {
  blocks: 'Made of blocks in the template builder. Edit in builder opens a copy of your own, where every piece can be moved, resized and restyled. Build from blocks starts a new one.',
  code: 'Written in HTML and CSS. Built-in templates stay as they are: fork one to make it yours, then edit its code.',
};
const SECTION_HINT = {
  yours: { blocks: 'Templates you built or copied from a built-in one. Edit them in the builder.', code: 'Copies you forked and templates you imported. Edit them freely.' },
  used: { blocks: 'Templates an issuer draws its invoices with.', code: 'Templates an issuer draws its invoices with.' },
};
const KIND_LABEL = { code: 'Hand-written', blocks: 'Made of blocks' };

const thumbId = (t) => `tthumb-${t.id.replace(/[^\w-]/g, '_')}`;

/** A card: thumbnail, name, facts, description, the issuers using it and its buttons. */
export function templateCard(t) {
  const name = t.meta?.name || 'Untitled template';
  const blocks = Object.hasOwn(t.files ?? {}, 'builder.json');
  const desc = t.meta?.description ?? '';
  const b = (act, label, cls = '') => html`<button type="button" class="btn small ${cls}" data-act="${act}" data-id="${t.id}">${label}</button>`;
  return html`<div class="tcard" data-tpl="${t.id}">
    <button type="button" class="tthumb" id="${thumbId(t)}" data-act="pv-open" data-id="${t.id}" aria-label="Preview ${name}"></button>
    <h3 title="${name}">${name}</h3>
    <div class="hint">${tplFacts(t)}</div>
    <p class="desc" title="${desc}">${desc}</p>
    ${usersOf(t).length ? html`<div class="chips">${usersOf(t).map((i) => html`<span class="chip" title="${i.name} uses this template"><span class="sw-dot" style="background:${i.template?.accent ?? ''}"></span>${i.name}</span>`)}</div>` : ''}
    <div class="row acts">
      ${b('pv-open', 'Preview')}
      ${t.builtin && blocks && html`<button type="button" class="btn small" data-act="tpl-build-edit" data-id="${t.id}" title="Opens a copy of your own in the builder">Edit in builder</button>`}
      ${!t.builtin && blocks && b('tpl-build-edit', 'Edit in builder')}
      ${!t.builtin && b('tpl-edit', blocks ? 'Code' : 'Edit', blocks ? '' : 'primary')}
      ${!t.builtin && b('tpl-rename', 'Rename')}
      ${b('tpl-fork', 'Fork')}
      ${b('tpl-export', 'Export zip')}
      ${!t.builtin && b('tpl-del', 'Delete', 'danger')}
    </div></div>`;
}

export function viewTemplates() {
  const buttons = html`<div class="row">
    <button type="button" class="btn" data-act="pv-open" data-v="compare">${icon('columns-2')}Compare side by side</button>
    <button type="button" class="btn" data-act="tpl-import">${icon('upload')}Import zip</button>
    <button type="button" class="btn" data-act="tpl-build" title="A preview: drag ready-made blocks onto an empty page">${icon('blocks')}Build from blocks</button>
    <button type="button" class="btn primary" data-act="tpl-new">${icon('plus')}New template</button>
    <input type="file" id="tpl-file" accept=".zip,application/zip" hidden></div>`;
  const head = html`<div class="phead"><h1>Invoice designs</h1>${buttons}</div>`;
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  const problems = S.templateProblems.length
    ? html`<div class="note" id="tpl-problems">${S.templateProblems.map((p, i) => html`${i ? html`<br>` : ''}${p}`)}</div>` : '';
  const p = libraryPage(S.templates, { kind: S.tkind, filter: S.tfilter, q: S.tq }, { isDoc: isDocTpl, users: usersOf });
  const kinds = html`<div class="tkinds" role="tablist">${['code', 'blocks'].map((k) => html`<button type="button" class="tab" role="tab" data-act="tpl-kind" data-v="${k}" aria-selected="${p.kind === k ? 'true' : 'false'}">${KIND_LABEL[k]} <small>${p.counts[k]}</small></button>`)}
    <input type="search" id="tpl-q" placeholder="Search templates" aria-label="Search templates" value="${S.tq}">
    ${S.tq && html`<button type="button" class="btn small" data-act="tpl-search-clear">Clear</button>`}</div>
    <p class="hint">${HINT[p.kind]} An issuer picks its template on the issuer page, or with Use for … in the studio.</p>`;
  const chips = html`<div class="chips" role="group" aria-label="Show">${p.chips.map((c) => html`<button type="button" class="chip" data-act="tpl-filter" data-v="${c.id}" aria-pressed="${c.id === p.filter ? 'true' : 'false'}">${c.label} <span class="count">${c.n}</span></button>`)}</div>`;
  const other = p.words.length && p.other
    ? html`<p class="hint" id="tpl-other">${p.other} more ${p.other === 1 ? 'match' : 'matches'} in <a href="#templates" data-act="tpl-kind" data-v="${p.kind === 'code' ? 'blocks' : 'code'}">${KIND_LABEL[p.kind === 'code' ? 'blocks' : 'code']}</a></p>` : '';
  let body;
  if (!p.sections.length) {
    body = p.words.length
      ? html`<div class="card empty"><span>No templates here match "${S.tq.trim()}"</span><p>Try another word, or <a href="#templates" data-act="tpl-search-clear" data-v="all">show all templates</a>.</p></div>`
      : emptyCard('No templates here yet', 'Build from blocks makes one.');
  } else {
    body = p.sections.map((s) => html`<section class="tsec" id="tsec-${s.id}"><h2>${s.title} <small>${s.list.length}</small>${SECTION_HINT[s.id] && html`<span class="hint">${SECTION_HINT[s.id][p.kind]}</span>`}</h2>
      <div class="tcards">${s.list.map(templateCard)}</div></section>`);
  }
  return html`${notes()}${head}${problems}${kinds}${chips}${other}${body}`;
}

let round = 0;

/** After the page is drawn: each card's first page, drawn with the example issuer. */
export function drawTemplateThumbs() {
  const iss = demoIssuer();
  const inv = sampleFor(S, iss, true, today());
  const mine = ++round;
  const jobs = [];
  for (const el of document.querySelectorAll('.tcard .tthumb')) {
    const t = S.templates.find((x) => x.id === el.dataset.id);
    if (t) jobs.push({ el, inv, iss: withTemplate(iss, t.id), label: `${t.meta?.name || 'Template'} preview`, tpl: t });
  }
  drawInTurn(jobs, () => mine === round);
}
