// Signature and stamp spots in the document editor: adding, drawing, choosing a library image,
// removing, and moving or sizing a spot by dragging it on the live preview. A spot's box follows
// the pointer at once; the draft changes only when the pointer is let go. Joins the editor
// through registerDocMarks (doc-marks.js): its section, its preview pages and its PDF.
import {
  A4, dataUrlBytes, heightForRatio, markPercent, movedMark, newMark, resizedMark, settledMark,
} from '../../rules/mark-rules.js';
import { errText, today } from '../../rules/helpers.js';
import { canPrivate, fillMedia, loadMedia, mediaAddBytes, mediaOf } from '../../data/media.js';
import { E } from '../../modules.js';
import { registerActions } from '../../shell/actions.js';
import { $, toast } from '../../shell/dom.js';
import { lockedError } from '../../shell/lock.js';
import { hasOpener, openScreen } from '../../shell/navigate.js';
import { applyRights, may } from '../../shell/rights.js';
import { syncDirty } from '../../shell/screen.js';
import { S } from '../../state.js';
import { editNeed } from './actions.js';
import { registerDocMarks } from './doc-marks.js';
import { refreshDoc } from './editor-view.js';
import { withMarks } from './marks-pdf.js';
import { docPagesHtml, markBox, marksList } from './marks-view.js';
import { drawSignature } from './signature-pad.js';

export const TOO_MANY = 'A document holds at most 20 signatures and stamps.';
const MAX_MARKS = 20;

/** Whether the person may change the open document's spots: what changing the document needs. */
const editable = () => Boolean(S.ddraft) && may(editNeed());

const marksOf = (d) => {
  if (!Array.isArray(d.marks)) d.marks = [];
  return d.marks;
};
const markOf = (id) => (Array.isArray(S.ddraft?.marks) ? S.ddraft.marks.find((m) => m.id === id) : undefined);

/** The pages of the preview as it stands, in points: where a new spot goes. */
function previewPages() {
  return [...document.querySelectorAll('#doc-sheet [data-dpage]')].map((el) => ({ w: Number(el.dataset.pw), h: Number(el.dataset.ph) }));
}

/** Draws the spots' section and their boxes on the preview again, without drawing the pages. */
function redrawMarks() {
  const d = S.ddraft;
  if (!d || S.view !== 'doc') return;
  const section = $('doc-marks');
  if (section) {
    section.outerHTML = String(marksList(d));
    const fresh = $('doc-marks');
    applyRights(fresh);
    fillMedia(fresh);
  }
  const pages = [...document.querySelectorAll('#doc-sheet [data-dpage]')];
  if (!pages.length) {
    refreshDoc();
    return;
  }
  const canMove = editable();
  for (const el of pages) for (const box of el.querySelectorAll('[data-mark]')) box.remove();
  for (const m of d.marks ?? []) {
    const el = pages[Math.min(m.page, pages.length - 1)];
    el.insertAdjacentHTML('beforeend', String(markBox(d.marks, m, { w: Number(el.dataset.pw), h: Number(el.dataset.ph) }, canMove)));
  }
  fillMedia($('doc-sheet'));
}

function changed() {
  S.ddirty = true;
  redrawMarks();
  syncDirty();
}

/** Adds a spot of kind to the open draft; a new stamp asks for its image at once. */
export async function addMark(kind) {
  const d = S.ddraft;
  if (!d || !E.MARK_KINDS.includes(kind)) return null;
  const marks = marksOf(d);
  if (marks.length >= MAX_MARKS) {
    toast(TOO_MANY);
    return null;
  }
  const m = newMark(marks, kind, previewPages());
  marks.push(m);
  changed();
  if (kind === 'stamp') await markImage(m.id);
  return m;
}

/** Keeps a drawn signature in the media library too. */
async function keepSignature(url) {
  try {
    await mediaAddBytes(dataUrlBytes(url), { name: `Signature ${today()}`, private: canPrivate(), tags: ['signature'] });
    await loadMedia();
    toast('Kept in the media library too.');
  } catch (e) {
    if (!lockedError(e)) toast(`Could not keep it in the library: ${errText(e)}`);
  }
}

/** Lets the person draw a signature for the spot. */
export async function markDraw(id) {
  const d = S.ddraft;
  if (!markOf(id)) return;
  if (S.local && !S.media) await loadMedia();
  const drawn = await drawSignature();
  const m = markOf(id);
  if (!drawn || S.ddraft !== d || !m) return;
  m.src = drawn.url;
  m.h = heightForRatio(m.w, drawn.ratio);
  changed();
  if (drawn.keep) await keepSignature(drawn.url);
}

/** Lets the person choose the spot's image from the library; Cancel leaves it as it was. */
export async function markImage(id) {
  const d = S.ddraft;
  const start = markOf(id);
  if (!start || !hasOpener('issuer-logo-pick')) return;
  const what = start.kind === 'stamp' ? 'the stamp' : 'the signature';
  const ref = await openScreen('issuer-logo-pick', `Choose ${what}`, start.src, what);
  const m = markOf(id);
  if (ref == null || S.ddraft !== d || !m) return;
  m.src = ref;
  const img = mediaOf(E.mediaId(ref));
  if (img?.w > 0 && img?.h > 0) m.h = E.round2((m.w * img.h) / img.w);
  changed();
}

function delMark(id) {
  const d = S.ddraft;
  if (!d || !Array.isArray(d.marks)) return;
  const at = d.marks.findIndex((m) => m.id === id);
  if (at < 0) return;
  d.marks.splice(at, 1);
  changed();
}

// Dragging on the preview: a press on a spot moves it, a press on its corner sizes it.
function startDrag(e) {
  if (e.button !== 0) return;
  const box = e.target.closest?.('#doc-sheet [data-mark]');
  const pageEl = box?.closest('[data-dpage]');
  if (!box || !pageEl || pageEl.classList.contains('ro') || !editable()) return;
  const m = markOf(box.dataset.mark);
  if (!m) return;
  e.preventDefault();
  const page = { w: Number(pageEl.dataset.pw) || A4.w, h: Number(pageEl.dataset.ph) || A4.h };
  const k = page.w / pageEl.getBoundingClientRect().width;
  const drag = { m, box, page, k, start: { ...m }, now: { ...m }, x0: e.clientX, y0: e.clientY, resize: Boolean(e.target.closest('[data-mark-corner]')) };
  box.setPointerCapture?.(e.pointerId);
  const move = (ev) => {
    const dx = ev.clientX - drag.x0;
    const dy = ev.clientY - drag.y0;
    const next = drag.resize ? resizedMark(drag.start, dx, dy, k, page, ev.shiftKey) : movedMark(drag.start, dx, dy, k, page);
    drag.now = { ...drag.now, ...next };
    const p = markPercent(drag.now, page);
    Object.assign(box.style, p);
  };
  const end = () => {
    box.removeEventListener('pointermove', move);
    box.removeEventListener('pointerup', end);
    box.removeEventListener('pointercancel', end);
    const { start, now } = drag;
    // The height counts too: with Shift a spot can be made taller without getting wider.
    if (['x', 'y', 'w', 'h'].every((key) => now[key] === start[key])) return;
    Object.assign(m, settledMark(now));
    S.ddirty = true;
    syncDirty();
  };
  box.addEventListener('pointermove', move);
  box.addEventListener('pointerup', end);
  box.addEventListener('pointercancel', end);
}

if (typeof document !== 'undefined') document.addEventListener('pointerdown', startDrag);

registerActions('documents', {
  'doc-mark-add': { need: editNeed, run: ({ v }) => addMark(v) },
  'doc-mark-draw': { need: editNeed, run: ({ v }) => markDraw(v) },
  'doc-mark-image': { need: editNeed, run: ({ v }) => markImage(v) },
  'doc-mark-del': { need: editNeed, run: ({ v }) => delMark(v) },
});

registerDocMarks({
  section: (d) => marksList(d),
  pages: (r, doc, label) => {
    queueMicrotask(() => fillMedia($('doc-sheet') ?? undefined));
    return docPagesHtml(r, label, S.ddraft ?? doc, editable());
  },
  withMarks,
});
