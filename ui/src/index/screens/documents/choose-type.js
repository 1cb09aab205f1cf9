// The "New document" dialog: the document types as buttons, those with text in the chosen
// language first, with a search and, when languages are added, the language of the document.
import { html } from '../../rules/html.js';
import { matchesWords } from '../../rules/doc-rules.js';
import { E } from '../../modules.js';
import { closeDialog, openDialog, toast } from '../../shell/dom.js';
import { untranslatedNote } from '../../shell/doc-types.js';
import { docTypes, prefLang, setDocLang, typeHas, typeIn } from './types.js';

const NO_TYPES = 'There are no document types yet: add one on the Templates page.';

function typeButtons(lang, q) {
  const list = docTypes().filter((t) => {
    const m = typeIn(t, lang);
    return matchesWords(q, [m?.type, t.meta?.name, t.meta?.description, m?.description]);
  });
  const button = (t, off) => {
    const m = typeIn(t, lang);
    return html`<button type="button" class="dtype${off ? ' off' : ''}" data-type="${t.id}"><b>${m?.type || t.meta?.name}</b>${!t.builtin && html`<small>yours</small>`}<span class="hint">${m?.description || t.meta?.description || ''}</span></button>`;
  };
  const ready = list.filter((t) => typeHas(t, lang));
  const rest = list.filter((t) => !typeHas(t, lang));
  return html`${ready.map((t) => button(t, false))}
    ${rest.length > 0 && html`<div class="dtypes-sep">Not in ${E.langName(lang)} yet</div><div style="grid-column: 1 / -1">${untranslatedNote(lang, rest.length)}</div>${rest.map((t) => button(t, true))}`}`;
}

/** Asks for a document type; resolves {id, lang} or null. */
export function chooseDocType() {
  if (!docTypes().length) {
    toast(NO_TYPES);
    return Promise.resolve(null);
  }
  return new Promise((resolve) => {
    let lang = prefLang();
    let q = '';
    let chosen = null;
    const packs = E.packs();
    const d = openDialog(html`<form method="dialog" class="dform">
      <h2>New document</h2>
      <div class="grid2"><label for="dt-q">Search<input type="search" id="dt-q" placeholder="Search document types"></label>
      ${packs.length > 0 && html`<label for="dt-lang">The document's language<select id="dt-lang"><option value="en">English</option>${packs.map((p) => html`<option value="${p.code}"${p.code === lang ? ' selected' : ''}>${p.name}</option>`)}</select></label>`}</div>
      <div class="dtypes" id="dt-list">${typeButtons(lang, q)}</div>
      <div class="dacts"><button type="button" class="btn" data-act="dlg-cancel">Cancel</button></div>
    </form>`, { wide: true, onClose: () => resolve(chosen) });
    const redraw = () => {
      const box = d.querySelector('#dt-list');
      if (box) box.innerHTML = String(typeButtons(lang, q));
    };
    d.querySelector('#dt-q')?.addEventListener('input', (e) => {
      q = e.target.value;
      redraw();
    });
    d.querySelector('#dt-lang')?.addEventListener('change', (e) => {
      lang = setDocLang(e.target.value);
      redraw();
    });
    // On the form, which is new with every showing: the dialog element itself is shared.
    d.querySelector('form')?.addEventListener('click', (e) => {
      const b = e.target.closest?.('[data-type]');
      if (!b) return;
      chosen = { id: b.dataset.type, lang };
      closeDialog('ok');
    });
    d.querySelector('#dt-q')?.focus();
  });
}
