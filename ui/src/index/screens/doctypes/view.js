// The Document types page: the library's document types in sections (your own, then the built-in
// ones by group), a search, the language they are shown in, and a card per type.
import { E } from '../../modules.js';
import { html } from '../../rules/html.js';
import { docTypeSections } from '../../rules/doc-types.js';
import { showRender } from '../../shell/previews.js';
import { tplFacts, tplUsed } from '../../rules/template-library.js';
import { docTypes, langPick, prefLang, previewDocOf, typeHas, typeIn, untranslatedNote } from '../../shell/doc-types.js';
import { S } from '../../state.js';
import { emptyCard, icon, loadingCard, notes } from '../../shell/view-parts.js';

const INTRO = 'A document type is the form a document is made from: its fields, its standard text and its layout. '
  + 'Built-in types stay as they are: Edit in builder opens a copy of your own.';

const thumbId = (t) => `tplthumb-${t.id.replace(/[^\w-]/g, '_')}`;

/** The issuers that use a type: those with documents made from it. */
export const typeUsers = (t) => {
  const ids = new Set(S.documents.filter((d) => d.typeId === t.id).map((d) => d.issuerId));
  return S.issuers.filter((i) => ids.has(i.id));
};

/** A card: the type's name and description in the language shown, its facts, fields and buttons. */
function typeCard(t, lang) {
  const shown = typeIn(t, typeHas(t, lang) ? lang : '');
  const name = shown.type || t.meta?.name || 'Untitled document type';
  const desc = shown.description || t.meta?.description || '';
  const blocks = Object.hasOwn(t.files ?? {}, 'builder.json');
  const b = (act, label, cls = '', title = '') =>
    html`<button type="button" class="btn small ${cls}" data-act="${act}" data-id="${t.id}" ${title ? html`title="${title}"` : ''}>${label}</button>`;
  const fields = shown.fields.map((f) => f.label).join(', ');
  return html`<div class="tcard dtcard" data-tpl="${t.id}">
    <button type="button" class="tthumb" id="${thumbId(t)}" data-act="pv-open" data-id="${t.id}" aria-label="Preview ${name}"></button>
    <h3 title="${name}">${name}</h3>
    <div class="hint">${tplFacts(t)}</div>
    <p class="desc" title="${desc}">${desc}</p>
    <div class="hint dt-fields" title="${fields}">${fields ? `Asks for: ${fields}` : 'Asks for nothing'}</div>
    <div class="hint dt-used">${tplUsed(typeUsers(t))}</div>
    <div class="row acts">
      ${b('pv-open', 'Preview')}
      ${blocks && b('tpl-build-edit', 'Edit in builder', '', t.builtin ? 'Opens a copy of your own in the builder' : '')}
      ${!t.builtin && b('tpl-edit', blocks ? 'Code' : 'Edit')}
      ${b('tpl-fork', 'Fork')}
      ${b('tpl-export', 'Export zip')}
      ${!t.builtin && b('tpl-del', 'Delete', 'danger')}
    </div></div>`;
}

export function viewDocTypes() {
  const buttons = html`<div class="row">
    <button type="button" class="btn" data-act="tpl-import">${icon('upload')}Import zip</button>
    <button type="button" class="btn primary" data-act="doctype-new">${icon('plus')}New document type</button>
    <input type="file" id="tpl-file" accept=".zip,application/zip" hidden></div>`;
  const head = html`<div class="phead"><h1>Document types</h1>${buttons}</div>`;
  if (!S.loaded) return html`${notes()}${head}${loadingCard()}`;
  const lang = prefLang();
  const types = docTypes();
  const { words, sections } = docTypeSections(types, S.tq, { users: typeUsers, shown: (t) => typeIn(t, typeHas(t, lang) ? lang : '') });
  const picker = S.languages.length ? html`<label class="dt-lang">Show them in ${langPick('dt-lang', lang, 'Show them in')}</label>` : '';
  const bar = html`<div class="tkinds">
    <input type="search" id="tpl-q" placeholder="Search document types" aria-label="Search document types" value="${S.tq}">
    ${S.tq && html`<button type="button" class="btn small" data-act="tpl-search-clear">Clear</button>`}${picker}</div>
    <p class="hint">${INTRO}</p>`;
  const note = untranslatedNote(lang, types.filter((t) => !typeHas(t, lang)).length);
  let body;
  if (!sections.length) {
    body = words.length
      ? html`<div class="card empty"><span>No document types match "${S.tq.trim()}"</span><p>Try another word, or <a href="#doctypes" data-act="tpl-search-clear">show them all</a>.</p></div>`
      : emptyCard('No document types yet', 'New document type makes one in the builder; Import zip adds one made elsewhere.');
  } else {
    body = sections.map((s) => html`<section class="tsec" id="dtsec-${s.id}"><h2>${s.title} <small>${s.list.length}</small></h2>
      <div class="tcards">${s.list.map((t) => typeCard(t, lang))}</div></section>`);
  }
  return html`${notes()}${head}${bar}${note}${body}`;
}

let round = 0;

/**
 * After the page is drawn: each card's first page, a made-up document of the type in the
 * language shown, drawn one after another for the first issuer.
 */
export async function drawTypeThumbs() {
  const mine = ++round;
  const lang = prefLang();
  const base = S.issuers[0] ?? E.blankIssuer();
  for (const el of document.querySelectorAll('.dtcard .tthumb')) {
    if (mine !== round) return;
    const t = S.templates.find((x) => x.id === el.dataset.id);
    if (!t || !el.isConnected) continue;
    const doc = previewDocOf(t, base, lang);
    const iss = { ...base, template: { ...(base.template ?? {}), id: t.id } };
    await showRender(el, doc, iss, `${typeIn(t, doc.language).type || t.meta?.name} preview`, { tpl: t, first: true, delay: 0 });
  }
}
