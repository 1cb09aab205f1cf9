// The numbering of a document type for one issuer: the issuer's own format (an empty one means
// no numbers), or the type's when the issuer has none.
import { put, saveError } from '../../data/saving.js';
import { html } from '../../rules/html.js';
import { docFormat } from '../../rules/doc-rules.js';
import { E } from '../../modules.js';
import { closeDialog, openDialog, toast } from '../../shell/dom.js';
import { issuerOf } from '../../shell/scope.js';
import { render } from '../../shell/screen.js';
import { S } from '../../state.js';
import { docMeta, docTypeName } from './types.js';

const MAX_FORMAT = 60;

const nextLine = (iss, d, fmt) =>
  (fmt ? `The next one: ${E.nextDocNumber(S.documents, iss, d.typeId, fmt, d.date, d.id || undefined)}` : 'No numbers.');

/**
 * Asks for the issuer's number format of the draft's type and stores it in the issuer.
 * renumber(d) numbers the draft again; saved(issuer) lets the issuer's open tab follow.
 */
export function docNumberDialog(d, renumber, saved) {
  const iss = issuerOf(d.issuerId);
  if (!iss) return;
  const typeFmt = String(docMeta(d)?.numberFormat ?? '');
  const hasOwn = Boolean(iss.docNumbers && Object.hasOwn(iss.docNumbers, d.typeId));
  const start = docFormat(iss, d.typeId, docMeta(d));
  const dlg = openDialog(html`<form method="dialog" class="dform">
    <h2>Numbers of ${docTypeName(d)}</h2>
    <p class="hint">For ${iss.name}. {n} is the running number, {yyyy}, {yy} and {mm} the year and month.</p>
    <label for="dn-fmt">Number format<input id="dn-fmt" maxlength="${MAX_FORMAT}" value="${start}" autocomplete="off"></label>
    <p class="hint" id="dn-next">${nextLine(iss, d, start)}</p>
    <div class="dacts">
      <button type="button" class="btn" id="dn-type"${hasOwn ? '' : ' disabled'}>Use the type's${typeFmt && ` (${typeFmt})`}</button>
      <button type="button" class="btn" data-act="dlg-cancel">Cancel</button>
      <button type="submit" class="btn primary" value="ok">Save</button></div>
  </form>`, {
    onClose: (value) => {
      if (value === 'ok') store(dlg.querySelector('#dn-fmt')?.value ?? '');
    },
  });
  const input = dlg.querySelector('#dn-fmt');
  input?.addEventListener('input', () => {
    dlg.querySelector('#dn-next').textContent = nextLine(iss, d, input.value.trim());
  });
  dlg.querySelector('#dn-type')?.addEventListener('click', () => {
    closeDialog('');
    store(null);
  });

  // null removes the issuer's own entry, so the type's format applies again.
  async function store(fmt) {
    const cur = issuerOf(iss.id);
    if (!cur) return;
    const docNumbers = { ...(cur.docNumbers ?? {}) };
    if (fmt === null) delete docNumbers[d.typeId];
    else docNumbers[d.typeId] = fmt.trim().slice(0, MAX_FORMAT);
    const next = { ...cur, docNumbers };
    try {
      await put('issuers', cur.id, next);
    } catch (e) {
      saveError(e);
      return;
    }
    saved(next);
    renumber(d);
    toast(`Saved for ${cur.name}.`);
    render();
  }
}
