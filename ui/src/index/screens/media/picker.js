// Choosing a library image: the picker dialog that issuers, templates and the image editor use,
// and sharing a private image before it is used where others see it.
import { attr, html } from '../../rules/html.js';
import { errText, today } from '../../rules/helpers.js';
import { MEDIA_ACCEPT, mediaFacts, mediaMatches, mediaOrder, searchWords } from '../../rules/media-rules.js';
import { E } from '../../modules.js';
import {
  NEEDS_APP_UPLOAD, fillMedia, loadMedia, mediaImages, mediaOf, mediaUpload,
} from '../../data/media.js';
import { ask, closeDialog, openDialog, toast } from '../../shell/dom.js';
import { lockedError } from '../../shell/lock.js';
import { may } from '../../shell/rights.js';
import { icon } from '../../shell/view-parts.js';
import { S } from '../../state.js';
import { mediaImg } from './view.js';

function pickGrid(q, chosen) {
  const images = mediaImages();
  const words = searchWords(q);
  const list = images.filter((m) => mediaMatches(m, words)).sort(mediaOrder);
  if (!list.length) {
    return html`<p class="hint">${images.length ? `No images match “${q}”.` : 'The library is empty. Upload an image to use it here and anywhere else.'}</p>`;
  }
  return html`${list.map((m) => html`<button type="button" class="mpick" data-pick="${m.id}" aria-pressed="${m.id === chosen ? 'true' : 'false'}" title="${m.name} · ${mediaFacts(m)}">
    <span class="mimg checker">${mediaImg(m.id, m.name)}</span><span class="mname"><span>${m.name}</span>${m.private && html`<span class="lockdot" aria-label="Private"></span>`}</span></button>`)}`;
}

/**
 * Lets the person choose an image; resolves to a "media:" reference, "" for no image (when
 * options.none), or null when cancelled.
 */
export async function pickMedia({ title = 'Choose an image', hint = '', current = '', none = false } = {}) {
  if (!S.local) {
    toast(NEEDS_APP_UPLOAD);
    return null;
  }
  if (!S.media) await loadMedia();
  let chosen = E.mediaId(current) && mediaOf(E.mediaId(current)) ? E.mediaId(current) : '';
  let q = '';
  return new Promise((resolve) => {
    let done = false;
    const finish = (value) => {
      if (done) return;
      done = true;
      resolve(value);
    };
    const d = openDialog(html`<form method="dialog" class="dform mpicker" data-submit="media-pick">
      <h2>${title}</h2>${hint && html`<p class="hint">${hint}</p>`}
      <div class="lbar"><label class="search">${icon('search')}<input type="search" id="mp-search" placeholder="Search the library" aria-label="Search the library"></label>
        ${may('write') && html`<button type="button" class="btn" id="mp-upload">${icon('upload')}Upload…</button><input type="file" id="mp-file" accept="${MEDIA_ACCEPT}" multiple hidden>`}</div>
      <div class="mpicks" id="mp-grid">${pickGrid(q, chosen)}</div>
      <div class="dacts">${none && html`<button type="button" class="btn" id="mp-none">No image</button>`}
        <button type="button" class="btn" id="mp-cancel">Cancel</button>
        <button type="button" class="btn primary" id="mp-use"${attr('disabled', !chosen)}>Use image</button></div>
    </form>`, { wide: true, onClose: () => finish(null) });
    const grid = d.querySelector('#mp-grid');
    const redraw = () => {
      grid.innerHTML = String(pickGrid(q, chosen));
      d.querySelector('#mp-use').disabled = !chosen;
      fillMedia(grid);
    };
    const close = (value) => {
      finish(value);
      closeDialog();
    };
    fillMedia(grid);
    grid.addEventListener('click', (e) => {
      const b = e.target.closest('[data-pick]');
      if (!b) return;
      chosen = b.dataset.pick;
      for (const x of grid.querySelectorAll('[data-pick]')) x.setAttribute('aria-pressed', String(x === b));
      d.querySelector('#mp-use').disabled = false;
    });
    grid.addEventListener('dblclick', (e) => {
      const b = e.target.closest('[data-pick]');
      if (b) close(E.mediaRef(b.dataset.pick));
    });
    d.querySelector('#mp-search').addEventListener('input', (e) => {
      q = e.target.value;
      redraw();
    });
    d.querySelector('#mp-cancel').addEventListener('click', () => close(null));
    d.querySelector('#mp-none')?.addEventListener('click', () => close(''));
    d.querySelector('#mp-use').addEventListener('click', () => { if (chosen) close(E.mediaRef(chosen)); });
    d.querySelector('#mp-upload')?.addEventListener('click', () => d.querySelector('#mp-file').click());
    d.querySelector('#mp-file')?.addEventListener('change', async (e) => {
      const files = [...e.target.files];
      e.target.value = '';
      const added = await mediaUpload(files, { private: false });
      if (added.length) chosen = added[added.length - 1].id;
      if (!done) redraw();
    });
  });
}

/**
 * The reference to use where others see the image: a shared image as it is, a private one shared
 * first (asked; its id changes), or null.
 */
export async function shareForUse(ref, what) {
  const m = mediaOf(E.mediaId(ref));
  if (!m || !m.private) return ref;
  if (!may('manageMedia')) {
    toast(`${m.name} is private, and sharing it needs the right to change shared images.`);
    return null;
  }
  if (!(await ask(`Share ${m.name}?`, `It is private, and ${what} is seen by everyone who works with this issuer and on its invoices. Sharing it puts it in the shared library.`, 'Share and use'))) return null;
  try {
    const rec = await S.local('media_update', { id: m.id, patch: { private: false }, day: today() });
    await loadMedia();
    return E.mediaRef(rec.id);
  } catch (e) {
    if (!lockedError(e)) toast(`Could not share the image: ${errText(e)}`);
    return null;
  }
}

/** The picker for an issuer's images: "No image" when something is chosen; private picks are shared first. */
export async function pickForIssuer(title, current, what = 'the logo', hint = '') {
  const ref = await pickMedia({ title, hint, current, none: Boolean(current) });
  if (!ref) return ref;
  return shareForUse(ref, what);
}

