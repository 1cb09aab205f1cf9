// The Media page's actions and what it gives the rest of the page: the library loader, pictures
// for previews and PDFs, the logo picker of the issuer page, forgetting private pictures on lock,
// and uploads by file input, drop and paste.
import { E } from '../../modules.js';
import {
  fillMedia, forgetMedia, loadMedia, mediaReady, mediaUpload, mediaUrl,
} from '../../data/media.js';
import { addSamples } from '../../data/extras.js';
import { LOADERS } from '../../data/load.js';
import { pastedName } from '../../rules/media-rules.js';
import { onChange, onInput, registerActions, registerSubmits } from '../../shell/actions.js';
import { $, appEl } from '../../shell/dom.js';
import { keepCaret } from '../../shell/events.js';
import { dialogOpen } from '../../shell/keyboard.js';
import { LOCK_HOOKS } from '../../shell/lock.js';
import { registerOpeners } from '../../shell/navigate.js';
import { MEDIA } from '../../shell/previews.js';
import { applyRights } from '../../shell/rights.js';
import { RENDER_STEPS, go, render } from '../../shell/screen.js';
import { registerView } from '../../shell/views.js';
import { S } from '../../state.js';
import { batchBackgrounds } from './batch.js';
import { mediaDelete, mediaDialog, mediaSave, moveLogos } from './details.js';
import { editMedia } from './edit.js';
import { pickForIssuer, pickMedia } from './picker.js';
import {
  MEDIA_VIEW_HOOKS, mediaPrivateNow, moreCards, resetCards, viewMedia,
} from './view.js';

const { NO_NEED } = E;

LOADERS.media = loadMedia;
MEDIA.ready = mediaReady;
MEDIA.url = mediaUrl;
LOCK_HOOKS.forgetMedia = forgetMedia;
MEDIA_VIEW_HOOKS.batch = true;
// The Media page shown without a library (after a lock forgot it) reads it and draws again.
let reading = null;
RENDER_STEPS.before.push(() => {
  if (S.view !== 'media' || !S.loaded || S.media || reading) return;
  reading = loadMedia().finally(() => {
    reading = null;
    if (S.view === 'media' && S.media) render();
  });
});
RENDER_STEPS.after.push((root) => {
  fillMedia(root);
  watchMore();
});

/** Adds the next cards to the grid. */
function showMore() {
  const grid = $('m-grid');
  if (!grid || S.view !== 'media') return;
  const { markup, more } = moreCards();
  const at = grid.lastElementChild;
  grid.insertAdjacentHTML('beforeend', String(markup));
  for (let el = at ? at.nextElementSibling : grid.firstElementChild; el; el = el.nextElementSibling) {
    applyRights(el);
    fillMedia(el);
  }
  if (!more) $('m-more')?.remove();
}

let moreWatcher = null;
/** Adds more cards by themselves once the end of the grid comes near the window. */
function watchMore() {
  const end = $('m-more');
  if (!end || typeof IntersectionObserver !== 'function') return;
  moreWatcher?.disconnect();
  moreWatcher = new IntersectionObserver((entries) => {
    if (entries.some((e) => e.isIntersecting)) showMore();
  }, { rootMargin: '600px' });
  moreWatcher.observe(end);
}

registerView('media', viewMedia);
registerOpeners({ 'media-pick': pickMedia, 'issuer-logo-pick': pickForIssuer, 'media-details': mediaDialog });

/** Opens the file input of the Media page, or goes there first. */
function addImages() {
  const input = document.getElementById('m-file');
  if (S.view === 'media' && input) input.click();
  else go('media');
}

const upload = (files) => mediaUpload(files, { private: mediaPrivateNow() }).then(() => { if (S.view === 'media') render(); });

registerActions('media', {
  'media-add': { need: 'write', run: addImages },
  'media-edit': { need: NO_NEED, run: ({ v }) => mediaDialog(v) },
  'media-del': { need: 'write', run: ({ v }) => mediaDelete(v) },
  'media-open-editor': { need: 'write', run: ({ v }) => editMedia(v) },
  'media-filter': { need: NO_NEED, run: ({ v }) => { S.mfilter = v; resetCards(); render(); } },
  'media-tag': { need: NO_NEED, run: ({ v }) => { S.mq = v; resetCards(); render(); } },
  'media-more': { need: NO_NEED, run: () => showMore() },
  'media-clear': {
    need: NO_NEED,
    run: ({ event }) => {
      event?.preventDefault();
      S.mq = '';
      S.mfilter = 'all';
      resetCards();
      render();
    },
  },
  'media-samples': { need: 'manageMedia', run: () => addSamples() },
  'media-batch-bg': { need: 'write', run: () => batchBackgrounds() },
  'logos-move': { need: 'manageIssuers', run: () => moveLogos() },
});

registerSubmits({ media: () => mediaSave() });

onChange((el) => el.id === 'm-file', (el) => upload([...el.files]));
onChange((el) => el.id === 'm-private', (el) => { S.mprivate = el.checked; });
onInput((el) => el.id === 'm-search', (el) => {
  S.mq = el.value;
  resetCards();
  keepCaret(el, render);
});

// Dropping and pasting pictures while the Media page shows and no dialog is open.
const mediaShown = () => S.view === 'media' && S.loaded && !dialogOpen() && !document.body.classList.contains('locked');
const hasFiles = (e) => [...(e.dataTransfer?.types ?? [])].includes('Files');

function watchDrops() {
  document.addEventListener('dragover', (e) => {
    if (!mediaShown() || !hasFiles(e)) return;
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
    appEl()?.classList.add('dropping');
  });
  document.addEventListener('dragleave', (e) => {
    if (!e.relatedTarget) appEl()?.classList.remove('dropping');
  });
  document.addEventListener('drop', (e) => {
    appEl()?.classList.remove('dropping');
    if (!mediaShown()) return;
    const files = [...(e.dataTransfer?.files ?? [])];
    if (!files.length) return;
    e.preventDefault();
    upload(files);
  });
  document.addEventListener('paste', (e) => {
    if (!mediaShown() || e.target?.closest?.('input, textarea, [contenteditable="true"]')) return;
    const files = [...(e.clipboardData?.files ?? [])].filter((f) => f.type.startsWith('image/') || !f.type);
    if (!files.length) return;
    e.preventDefault();
    upload(files.map((f, i) => new File([f], pastedName(f.name, f.type, i + 1), { type: f.type })));
  });
}

// The page's document; node's tests import the screens without one.
if (globalThis.document) watchDrops();
