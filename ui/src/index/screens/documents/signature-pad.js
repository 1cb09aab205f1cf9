// The pad a signature is drawn on with the pointer (dialog "Draw a signature"): round strokes in
// black or blue, smoothed through the midpoints of the pointer's path, cut to the ink and given
// back as a PNG data URL with its width-to-height ratio.
import { attr, html } from '../../rules/html.js';
import { inkBox } from '../../rules/mark-rules.js';
import { canPrivate } from '../../data/media.js';
import { closeDialog, openDialog, toast } from '../../shell/dom.js';
import { S } from '../../state.js';

export const DRAW_FIRST = 'Draw the signature first.';
const COLOURS = Object.freeze([['Black', '#111827'], ['Blue', '#1E3A8A']]);
const LINE = 2.6;
/** Pad pixels per CSS pixel of margin kept around the ink. */
const MARGIN = 6;

function padMarkup() {
  const keep = S.local
    ? html`<label class="check"><input type="checkbox" id="sp-keep"> Keep in the media library${canPrivate() ? ' (private)' : ''}</label>`
    : '';
  return html`<form method="dialog" class="dform">
    <h2>Draw a signature</h2>
    <canvas id="sp-pad" class="sigpad" aria-label="Signature pad"></canvas>
    <div class="row" role="group" aria-label="Ink">
      ${COLOURS.map(([name, hex], i) => html`<button type="button" class="sig-sw" data-ink="${hex}" style="background:${hex}" aria-label="${name}" title="${name}" aria-pressed="${i === 1 ? 'true' : 'false'}"></button>`)}
      <button type="button" class="btn small" id="sp-clear">Clear</button>
    </div>
    ${keep}
    <div class="dacts"><button type="button" class="btn" id="sp-cancel">Cancel</button>
      <button type="button" class="btn primary" id="sp-use">Use this signature</button></div>
  </form>`;
}

/** Strokes on a canvas: a dot where the pointer goes down, then curves through the midpoints. */
function padPen(canvas, scale, size) {
  const g = canvas.getContext('2d');
  g.scale(scale, scale);
  g.lineWidth = LINE;
  g.lineCap = 'round';
  g.lineJoin = 'round';
  const pen = { ink: COLOURS[1][1], drawn: false, last: null, mid: null };
  const at = (e) => {
    const r = canvas.getBoundingClientRect();
    return { x: ((e.clientX - r.left) * size.w) / r.width, y: ((e.clientY - r.top) * size.h) / r.height };
  };
  canvas.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    canvas.setPointerCapture?.(e.pointerId);
    const p = at(e);
    g.fillStyle = pen.ink;
    g.beginPath();
    g.arc(p.x, p.y, LINE / 2, 0, Math.PI * 2);
    g.fill();
    pen.drawn = true;
    pen.last = p;
    pen.mid = p;
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!pen.last) return;
    const p = at(e);
    const mid = { x: (pen.last.x + p.x) / 2, y: (pen.last.y + p.y) / 2 };
    g.strokeStyle = pen.ink;
    g.beginPath();
    g.moveTo(pen.mid.x, pen.mid.y);
    g.quadraticCurveTo(pen.last.x, pen.last.y, mid.x, mid.y);
    g.stroke();
    pen.last = p;
    pen.mid = mid;
  });
  const up = () => {
    pen.last = null;
  };
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);
  pen.clear = () => {
    g.clearRect(0, 0, size.w, size.h);
    pen.drawn = false;
  };
  return pen;
}

/** The drawing cut to its ink (alpha above 10) with a margin, as {url, ratio}; null when empty. */
function cutDrawing(canvas, scale) {
  const { width, height } = canvas;
  const data = canvas.getContext('2d').getImageData(0, 0, width, height).data;
  const box = inkBox(data, width, height, MARGIN * scale, 4);
  if (!box) return null;
  const out = document.createElement('canvas');
  out.width = box.w;
  out.height = box.h;
  out.getContext('2d').drawImage(canvas, box.x, box.y, box.w, box.h, 0, 0, box.w, box.h);
  return { url: out.toDataURL('image/png'), ratio: box.w / box.h };
}

/**
 * Opens the pad; resolves to {url, keep, ratio} for "Use this signature", or null for Cancel or
 * closing. keep is whether the person asked to keep it in the media library too.
 */
export function drawSignature() {
  return new Promise((resolve) => {
    let done = false;
    const finish = (value) => {
      if (done) return;
      done = true;
      resolve(value);
    };
    const d = openDialog(padMarkup(), { wide: true, onClose: () => finish(null) });
    const canvas = d.querySelector('#sp-pad');
    const scale = Math.max(2, globalThis.devicePixelRatio || 1);
    const box = canvas.getBoundingClientRect();
    const size = { w: Math.max(1, box.width), h: Math.max(1, box.height) };
    canvas.width = Math.round(size.w * scale);
    canvas.height = Math.round(size.h * scale);
    const pen = padPen(canvas, scale, size);
    for (const b of d.querySelectorAll('[data-ink]')) {
      b.addEventListener('click', () => {
        pen.ink = b.dataset.ink;
        for (const x of d.querySelectorAll('[data-ink]')) x.setAttribute('aria-pressed', String(x === b));
      });
    }
    d.querySelector('#sp-clear').addEventListener('click', () => pen.clear());
    d.querySelector('#sp-cancel').addEventListener('click', () => {
      finish(null);
      closeDialog();
    });
    d.querySelector('#sp-use').addEventListener('click', () => {
      const cut = pen.drawn ? cutDrawing(canvas, scale) : null;
      if (!cut) {
        toast(DRAW_FIRST);
        return;
      }
      finish({ ...cut, keep: Boolean(d.querySelector('#sp-keep')?.checked) });
      closeDialog();
    });
  });
}
