// How signature and stamp spots look: their list in the editor ("Signatures and stamp") and the
// preview's pages with the spots over them. Each page is wrapped with its size in points and
// every spot is placed in percent of it, so the boxes follow the preview at any width.
import { attr, esc, html } from '../../rules/html.js';
import { markName, markPageIndex, markPercent, markWhat, pageSizeOf } from '../../rules/mark-rules.js';
import { E, R } from '../../modules.js';
import { icon } from '../../shell/view-parts.js';

const marksOf = (d) => (Array.isArray(d?.marks) ? d.marks : []);

/** A spot's picture: a library image (filled in later), a drawn signature, or null. */
function markPicture(m, alt, thumb) {
  if (E.mediaId(m.src)) return html`<img data-media="${m.src}"${attr('data-thumb', thumb)} alt="${alt}" draggable="false">`;
  if (m.src) return html`<img src="${m.src}" alt="${alt}" draggable="false">`;
  return null;
}

function markRow(marks, m) {
  const name = markName(marks, m);
  const what = `Page ${m.page + 1}${markWhat(m)}`;
  return html`<div class="mrow" data-mark-row="${m.id}">
    <span class="mimg checker">${markPicture(m, name, true) ?? icon(m.kind)}</span>
    <span class="mtext"><span>${name}</span><span class="hint">${what}</span></span>
    <span class="acts">
      ${m.kind === 'signature' && html`<button type="button" class="btn small" data-act="doc-mark-draw" data-v="${m.id}">Draw…</button>`}
      <button type="button" class="btn small" data-act="doc-mark-image" data-v="${m.id}">Image…</button>
      <button type="button" class="btn small danger" data-act="doc-mark-del" data-v="${m.id}" aria-label="Remove ${name}">Remove</button>
    </span></div>`;
}

/** The editor's section of spots: one row per spot, or "None yet.", and the buttons that add them. */
export function marksList(d) {
  const marks = marksOf(d);
  return html`<section class="box" id="doc-marks"><h2>Signatures and stamp</h2>
    <div class="marks" id="doc-mark-list">${marks.length ? marks.map((m) => markRow(marks, m)) : html`<p class="hint">None yet.</p>`}</div>
    <div class="row">
      <button type="button" class="btn small" data-act="doc-mark-add" data-v="signature">${icon('signature')}Add a signature</button>
      <button type="button" class="btn small" data-act="doc-mark-add" data-v="stamp">${icon('stamp')}Add a stamp</button>
    </div>
    <p class="hint">Drag a spot on the preview to move it, and pull its corner to size it. A signature can be drawn or be an image from the library; a stamp is an image.</p>
  </section>`;
}

/** One spot's box on its page: its picture or its name, and a corner handle when it can move. */
export function markBox(marks, m, page, editable) {
  const p = markPercent(m, page);
  const name = markName(marks, m);
  const style = `left:${p.left};top:${p.top};width:${p.width};height:${p.height}`;
  return html`<div class="mk${m.src ? ' filled' : ''}" data-mark="${m.id}" style="${style}" title="${name}">
    ${markPicture(m, name, false) ?? html`<span class="mk-lbl">${name}</span>`}
    ${editable && html`<span class="mk-h" data-mark-corner="${m.id}" aria-hidden="true"></span>`}</div>`;
}

/**
 * The preview's pages of a render with the draft's spots over them; a spot whose page is past
 * the end sits on the last page. Read-only pages carry no handles and do not start drags.
 */
export function docPagesHtml(r, label, d, editable) {
  if (r.errors?.length) return `<div class="note">${r.errors.map(esc).join('<br>')}</div>`;
  const marks = marksOf(d);
  return r.pages.map((page, i) => {
    const size = pageSizeOf(page);
    const spots = marks.filter((m) => markPageIndex(m, r.pages.length) === i);
    return `<div class="pgw${editable ? '' : ' ro'}" data-dpage="${i}" data-pw="${size.w}" data-ph="${size.h}">${R.toSvg(page, `${label}, page ${i + 1}`)}${spots.map((m) => String(markBox(marks, m, size, editable))).join('')}</div>`;
  }).join('<div class="pgap" style="height:16px"></div>');
}
