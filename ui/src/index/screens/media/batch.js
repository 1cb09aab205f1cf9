// Removing the backgrounds of several library images in one go: the choice, the run one image at a
// time with its progress and a stop that lets the current image finish, and the summary. Each
// result is a new image; the originals are never changed, and a stopped run keeps what it made.
import { attr, html } from '../../rules/html.js';
import { errText } from '../../rules/helpers.js';
import { AI_MISSING, aiReady, batchStartLabel, batchSummary } from '../../rules/extras-rules.js';
import { mbText, mediaMatches, mediaOrder, searchWords } from '../../rules/media-rules.js';
import { E } from '../../modules.js';
import {
  canPrivate, fillMedia, loadImage, loadMedia, mediaAddBytes, mediaImages, mediaLoad, mediaMax,
} from '../../data/media.js';
import { closeDialog, openDialog, toast } from '../../shell/dom.js';
import { lockedError } from '../../shell/lock.js';
import { may, who } from '../../shell/rights.js';
import { render } from '../../shell/screen.js';
import { icon } from '../../shell/view-parts.js';
import { S } from '../../state.js';
import { aiMask, loadScript } from '../../data/extras.js';

/** The side an SVG without a size of its own is drawn at. */
const SVG_SIDE = 1024;

/** The picture of a loaded image as a canvas at its own size. */
async function toCanvas(url, type) {
  const img = await loadImage(url);
  let w = img.naturalWidth;
  let h = img.naturalHeight;
  if (!w || !h || String(type).includes('svg')) {
    const k = SVG_SIDE / Math.max(w || 1, h || 1);
    w = Math.max(1, Math.round((w || SVG_SIDE) * (w ? k : 1)));
    h = Math.max(1, Math.round((h || SVG_SIDE) * (h ? k : 1)));
  }
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const g = canvas.getContext('2d', { willReadFrequently: true });
  g.imageSmoothingQuality = 'high';
  g.drawImage(img, 0, 0, w, h);
  return canvas;
}

const pixelsOf = (canvas) => canvas.getContext('2d', { willReadFrequently: true }).getImageData(0, 0, canvas.width, canvas.height);

function canvasOf(p) {
  const canvas = document.createElement('canvas');
  canvas.width = p.width;
  canvas.height = p.height;
  canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(p.data), p.width, p.height), 0, 0);
  return canvas;
}

// How the encoder writes and shrinks canvases in this web view.
const io = {
  encode: (canvas, type, quality) => new Promise((resolve) => canvas.toBlob(resolve, type, quality)),
  resize: async (canvas, w, h) => {
    const out = document.createElement('canvas');
    out.width = w;
    out.height = h;
    const g = out.getContext('2d');
    g.imageSmoothingQuality = 'high';
    g.drawImage(canvas, 0, 0, w, h);
    return out;
  },
};

/** One image without its background, as bytes to add; throws a sentence part on failure. */
async function removeOne(ops, m, trim) {
  const canvas = await toCanvas(await mediaLoad(m.id), m.type);
  const maskCanvas = await aiMask(canvas);
  let p = ops.applyMask(pixelsOf(canvas), pixelsOf(maskCanvas));
  if (trim) {
    const box = ops.opaqueBox(p);
    if (!box) throw new Error('the model found no subject in it');
    p = ops.crop(p, box);
  }
  const max = mediaMax();
  const done = await ops.encodeWithin(canvasOf(p), true, false, max, io);
  if (!done) throw new Error(`the result could not be saved within ${mbText(max)} MB`);
  return new Uint8Array(await done.blob.arrayBuffer());
}

function chooserMarkup(ai, list, chosen, q) {
  const n = chosen.size;
  return html`<div class="dform mbatch">
    <h2>Remove backgrounds</h2>
    <p class="hint">${ai.label}</p>
    <p>Pick the images. Each becomes a new image without its background, named “… (no background)”; the originals stay as they are.</p>
    <div class="lbar"><label class="search">${icon('search')}<input type="search" id="bb-search" placeholder="Search the library" aria-label="Search the library" value="${q}"></label>
      <button type="button" class="btn small" id="bb-all">Pick all shown</button><button type="button" class="btn small" id="bb-none">Pick none</button></div>
    <div class="mpicks" id="bb-grid">${list.map((m) => html`<button type="button" class="mpick" data-pick="${m.id}" aria-pressed="${chosen.has(m.id) ? 'true' : 'false'}" title="${m.name}">
      <span class="mimg checker"><img data-media="${E.mediaRef(m.id)}" data-thumb alt="${m.name}"></span><span class="mname"><span>${m.name}</span></span></button>`)}</div>
    <label class="check"><input type="checkbox" id="bb-trim" checked>Trim the empty edges around the subject</label>
    <div class="dacts"><button type="button" class="btn" id="bb-cancel">Cancel</button>
      <button type="button" class="btn primary" id="bb-go"${attr('disabled', !n)}>${n ? batchStartLabel(n) : batchStartLabel(1)}</button></div>
  </div>`;
}

/** The choice of images; resolves to {ids, trim} or null. */
function choose(ai) {
  const chosen = new Set();
  let q = '';
  const shown = () => mediaImages().filter((m) => mediaMatches(m, searchWords(q))).sort(mediaOrder);
  return new Promise((resolve) => {
    let done = false;
    const finish = (v) => {
      if (!done) {
        done = true;
        resolve(v);
      }
    };
    const d = openDialog(chooserMarkup(ai, shown(), chosen, q), { wide: true, onClose: () => finish(null) });
    const sync = () => {
      for (const b of d.querySelectorAll('[data-pick]')) b.setAttribute('aria-pressed', String(chosen.has(b.dataset.pick)));
      const go = d.querySelector('#bb-go');
      go.disabled = chosen.size === 0;
      go.textContent = batchStartLabel(Math.max(1, chosen.size));
    };
    const redrawGrid = () => {
      const grid = d.querySelector('#bb-grid');
      const fresh = document.createElement('div');
      fresh.innerHTML = String(chooserMarkup(ai, shown(), chosen, q));
      grid.replaceWith(fresh.querySelector('#bb-grid'));
      fillMedia(d);
    };
    fillMedia(d);
    // On the dialog's own content: the shared dialog element outlives this showing.
    d.querySelector('.mbatch').addEventListener('click', (e) => {
      const b = e.target.closest('[data-pick]');
      if (b) {
        if (chosen.has(b.dataset.pick)) chosen.delete(b.dataset.pick);
        else chosen.add(b.dataset.pick);
      } else if (e.target.closest('#bb-all')) for (const m of shown()) chosen.add(m.id);
      else if (e.target.closest('#bb-none')) chosen.clear();
      else if (e.target.closest('#bb-cancel')) {
        finish(null);
        closeDialog();
        return;
      } else if (e.target.closest('#bb-go')) {
        const ids = mediaImages().filter((m) => chosen.has(m.id)).sort(mediaOrder).map((m) => m.id);
        finish(ids.length ? { ids, trim: d.querySelector('#bb-trim').checked } : null);
        return;
      } else return;
      sync();
    });
    d.querySelector('#bb-search').addEventListener('input', (e) => {
      q = e.target.value;
      redrawGrid();
      sync();
    });
  });
}

function progressMarkup(total) {
  return html`<div class="dform mbatch" id="bb-run">
    <h2>Removing backgrounds</h2>
    <p id="bb-status" role="status">Starting…</p>
    <progress id="bb-bar" max="${total}" value="0"></progress>
    <div class="dacts"><button type="button" class="btn" id="bb-stop">Stop after this one</button></div>
  </div>`;
}

function summaryMarkup(sum) {
  return html`<div class="dform mbatch" id="bb-done">
    <h2>${sum.title}</h2>
    ${sum.result && html`<p id="bb-result">${sum.result}</p>`}
    ${sum.failures.length > 0 && html`<p>${sum.failHead}</p><ul id="bb-fails">${sum.failures.map((f) => html`<li>${f}</li>`)}</ul>`}
    ${sum.stopped && html`<p id="bb-stopped">${sum.stopped}</p>`}
    <div class="dacts"><button type="button" class="btn primary" data-act="dlg-close">Done</button></div>
  </div>`;
}

/** Removes the backgrounds of the images the person picks, one at a time. */
export async function batchBackgrounds() {
  const ai = aiReady(S.extras);
  if (!ai?.ok) {
    toast(ai?.why || AI_MISSING);
    return;
  }
  if (!may('write')) {
    toast(E.whyNot(who(), 'write'));
    return;
  }
  if (!mediaImages().length) return;
  const picked = await choose(ai);
  if (!picked) {
    closeDialog();
    return;
  }
  const { ids, trim } = picked;
  let stop = false;
  const d = openDialog(progressMarkup(ids.length), { wide: true, onClose: () => { stop = true; } });
  const stopButton = d.querySelector('#bb-stop');
  stopButton.addEventListener('click', () => {
    stop = true;
    stopButton.textContent = 'Stopping…';
    stopButton.disabled = true;
  });
  let ops;
  try {
    await loadScript('imgedit.js');
    ops = globalThis.TarnwickImageEditor?.ops;
    if (!ops) throw new Error('the picture operations are missing');
  } catch (e) {
    d.querySelector('#bb-status').textContent = `Could not start: ${errText(e)}`;
    stopButton.remove();
    return;
  }
  const run = { made: 0, existed: 0, failures: [], left: 0 };
  const sources = ids.map((id) => mediaImages().find((m) => m.id === id)).filter(Boolean);
  for (let i = 0; i < sources.length; i++) {
    if (stop) {
      run.left = sources.length - i;
      break;
    }
    const m = sources[i];
    const status = d.querySelector('#bb-status');
    if (status) status.textContent = `Image ${i + 1} of ${sources.length}: ${m.name}…`;
    try {
      const bytes = await removeOne(ops, m, trim);
      const priv = canPrivate() && (Boolean(m.private) || !may('manageMedia'));
      const rec = await mediaAddBytes(bytes, { name: `${m.name} (no background)`, private: priv, tags: m.tags ?? [], from: m.id });
      if (rec?.existed) run.existed += 1;
      else run.made += 1;
    } catch (e) {
      if (lockedError(e)) {
        run.left = sources.length - i - 1;
        break;
      }
      run.failures.push(`${m.name}: ${errText(e)}`);
    }
    const bar = d.querySelector('#bb-bar');
    if (bar) bar.value = i + 1;
  }
  await loadMedia();
  render();
  const sum = batchSummary(run);
  // Closing the dialog meanwhile stopped the run; the summary still shows what was done.
  openDialog(summaryMarkup(sum), { wide: true });
}
