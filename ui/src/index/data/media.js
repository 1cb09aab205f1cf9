// The media library on the page: reading the list, loading pictures and thumbnails once per id
// (as blob URLs, so an SVG is only ever shown through img elements and never as markup), making
// thumbnails the native side keeps, adding pictures, and where each image is used.
import { errText, today } from '../rules/helpers.js';
import {
  MEDIA_MAX, fileTitle, mbText, showWhole, sniffImage, thumbSize, uploadText, useText,
} from '../rules/media-rules.js';
import { docMediaIds } from '../rules/mark-rules.js';
import { E, R } from '../modules.js';
import { toast } from '../shell/dom.js';
import { lockedError } from '../shell/lock.js';
import { may, who } from '../shell/rights.js';
import { S } from '../state.js';

export const NEEDS_APP = 'The media library needs the app.';
export const NEEDS_APP_UPLOAD = 'The media library needs the app: images are kept in the data folder.';

const mediaUrls = new Map();
const mediaLoads = new Map();
const thumbUrls = new Map();
const thumbLoads = new Map();

const call = () => S.local;

/** The library as the native side lists it, or the stand-in outside the application. */
export async function loadMedia() {
  const c = call();
  if (!c) {
    S.media = { images: [], canPrivate: false, max: MEDIA_MAX, off: true };
    return;
  }
  try {
    const answer = await c('media_list', {});
    S.media = { images: Array.isArray(answer?.images) ? answer.images : [], canPrivate: answer?.canPrivate === true, max: Number(answer?.max) || MEDIA_MAX };
  } catch (e) {
    if (lockedError(e)) return;
    S.media = { images: [], canPrivate: false, max: MEDIA_MAX, error: `The media library could not be read: ${errText(e)}` };
  }
}

export const mediaImages = () => (Array.isArray(S.media?.images) ? S.media.images : []);
export const mediaOf = (id) => mediaImages().find((m) => m.id === id) ?? null;
export const mediaMax = () => Number(S.media?.max) || MEDIA_MAX;

const asBytes = (answer) => (answer instanceof Uint8Array ? answer : new Uint8Array(answer ?? []));

/** The blob URL of the whole picture, loaded once per id and given to the renderer for PDFs. */
export function mediaLoad(id) {
  if (mediaUrls.has(id)) return Promise.resolve(mediaUrls.get(id));
  if (mediaLoads.has(id)) return mediaLoads.get(id);
  const c = call();
  if (!c) return Promise.reject(new Error(NEEDS_APP));
  const load = (async () => {
    const bytes = asBytes(await c('media_read', { id }));
    const type = mediaOf(id)?.type || sniffImage(bytes);
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    R.addMedia(url, bytes, type);
    mediaUrls.set(id, url);
    return url;
  })();
  mediaLoads.set(id, load);
  load.catch(() => {}).finally(() => mediaLoads.delete(id));
  return load;
}

/** Loads a URL into an image element; resolves to it once decoded. */
export function loadImage(url) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('the picture could not be read'));
    img.src = url;
  });
}

let webpWrites = null;
/** Whether the web view can encode WebP (asked once). */
function canWriteWebp() {
  if (webpWrites === null) {
    const c = document.createElement('canvas');
    c.width = 1;
    c.height = 1;
    webpWrites = c.toDataURL('image/webp').startsWith('data:image/webp');
  }
  return webpWrites;
}

const canvasBlob = (canvas, type, quality) => new Promise((resolve) => canvas.toBlob(resolve, type, quality));

/** A small copy of a picture (the long side at most 400 px), as WebP where possible, else PNG; null on failure. */
export async function makeThumb(url) {
  try {
    const img = await loadImage(url);
    const { w, h } = thumbSize(img.naturalWidth, img.naturalHeight);
    const canvas = document.createElement('canvas');
    canvas.width = w;
    canvas.height = h;
    const g = canvas.getContext('2d');
    g.imageSmoothingEnabled = true;
    g.imageSmoothingQuality = 'high';
    g.drawImage(img, 0, 0, w, h);
    const blob = canWriteWebp() ? await canvasBlob(canvas, 'image/webp', 0.85) : await canvasBlob(canvas, 'image/png');
    return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
  } catch {
    return null;
  }
}

async function thumbOf(id, m, c) {
  try {
    const stored = asBytes(await c('media_thumb', { id }));
    if (stored.length) return stored;
  } catch (e) {
    if (errText(e).startsWith('locked:')) throw e;
  }
  const whole = await mediaLoad(id);
  const made = await makeThumb(whole);
  if (!made) return whole;
  // A refusal (a viewer may not store) only means the thumbnail is made again next time.
  c('media_thumb_put', made, { headers: { 'x-id': id } }).catch(() => {});
  return made;
}

/** A URL of a small picture of the image: the whole picture when it is small enough, else a thumbnail. */
export function mediaThumb(id) {
  const m = mediaOf(id);
  const c = call();
  if (!m || !c || showWhole(m)) return mediaLoad(id);
  if (thumbUrls.has(id)) return Promise.resolve(thumbUrls.get(id));
  if (thumbLoads.has(id)) return thumbLoads.get(id);
  const load = (async () => {
    const got = await thumbOf(id, m, c);
    if (typeof got === 'string') return got;
    const url = URL.createObjectURL(new Blob([got], { type: sniffImage(got) || 'image/png' }));
    thumbUrls.set(id, url);
    return url;
  })();
  thumbLoads.set(id, load);
  // Only a thumbnail of its own stays; a whole picture's URL is revoked on lock and must not be kept here.
  load.then((url) => { if (thumbUrls.get(id) !== url) thumbLoads.delete(id); }, () => thumbLoads.delete(id));
  return load;
}

/**
 * Revokes the loaded pictures of private images and of images no longer listed, or of all with
 * all (then S.media is dropped too); private records leave S.media otherwise.
 */
export function forgetMedia(all) {
  const keep = (id) => {
    if (all) return false;
    const m = mediaOf(id);
    return Boolean(m && !m.private);
  };
  for (const [id, url] of mediaUrls) {
    if (keep(id)) continue;
    URL.revokeObjectURL(url);
    R.dropMedia(url);
    mediaUrls.delete(id);
  }
  for (const [id, url] of thumbUrls) {
    if (keep(id)) continue;
    URL.revokeObjectURL(url);
    thumbUrls.delete(id);
    thumbLoads.delete(id);
  }
  if (all) {
    mediaLoads.clear();
    thumbLoads.clear();
    S.media = null;
  } else if (S.media) {
    S.media = { ...S.media, images: mediaImages().filter((m) => !m.private) };
  }
}

/** Drops one image's loaded pictures (after it was deleted). */
export function dropLoaded(id) {
  const url = mediaUrls.get(id);
  if (url) {
    URL.revokeObjectURL(url);
    R.dropMedia(url);
  }
  const thumb = thumbUrls.get(id);
  if (thumb) URL.revokeObjectURL(thumb);
  mediaUrls.delete(id);
  thumbUrls.delete(id);
  thumbLoads.delete(id);
}

/** Loads every image an issuer uses; failures are left to the renderer's missing-image box. */
export async function mediaReady(issuer) {
  await Promise.all(E.mediaRefs(issuer).map((id) => mediaLoad(id).catch(() => null)));
}

/** The loaded URL of a "media:" reference, else "". */
export const mediaUrl = (ref) => mediaUrls.get(E.mediaId(ref)) ?? '';

function fillOne(img) {
  const id = E.mediaId(img.dataset.media);
  img.dataset.filling = '1';
  (img.hasAttribute('data-thumb') ? mediaThumb(id) : mediaLoad(id)).then(
    (url) => { img.src = url; },
    () => {
      img.alt = 'Missing image';
      img.classList.add('missing');
    },
  );
}

let watcher = null;
/** Loads each picture as it comes near the screen, so a library of thousands draws its first screen at once. */
function watch(img) {
  if (typeof IntersectionObserver !== 'function') {
    fillOne(img);
    return;
  }
  watcher ??= new IntersectionObserver((entries) => {
    for (const e of entries) {
      if (!e.isIntersecting) continue;
      watcher.unobserve(e.target);
      fillOne(e.target);
    }
  }, { rootMargin: '400px' });
  watcher.observe(img);
}

/** Thumbnails loaded at once under a root: about a first screen of them; the rest wait to come into view. */
const FIRST_THUMBS = 24;

/** Gives every unfilled img[data-media] under root its picture: thumbnails (data-thumb) as they come into view. */
export function fillMedia(root = document) {
  let thumbs = 0;
  for (const img of root.querySelectorAll('img[data-media]:not([src]):not([data-filling])')) {
    if (img.hasAttribute('data-thumb') && ++thumbs > FIRST_THUMBS) {
      img.dataset.filling = '1';
      watch(img);
    } else fillOne(img);
  }
}

/** The size of a picture as the browser measures it; {0, 0} when it cannot. */
export async function imageSize(blob) {
  const url = URL.createObjectURL(blob);
  try {
    const img = await loadImage(url);
    return { w: img.naturalWidth || 0, h: img.naturalHeight || 0 };
  } catch {
    return { w: 0, h: 0 };
  } finally {
    URL.revokeObjectURL(url);
  }
}

const tooLarge = () => new Error(`it is larger than ${mbText(mediaMax())} MB`);

/** Adds picture bytes to the library; resolves to the record (with existed when it was there). */
export async function mediaAddBytes(bytes, info) {
  const type = sniffImage(bytes);
  if (!type) throw new Error('that is not an image the app can use. Use PNG, JPG, SVG, WebP or GIF');
  if (bytes.length > mediaMax()) throw tooLarge();
  const size = await imageSize(new Blob([bytes], { type }));
  const c = call();
  if (!c) throw new Error(NEEDS_APP);
  return c('media_add', bytes, {
    headers: { 'x-info': JSON.stringify({ ...size, ...info }), 'x-day': today() },
  });
}

/** Whether a person may change this image: private ones need write, shared ones manageMedia. */
export const mediaMay = (m) => may(m?.private ? 'write' : 'manageMedia');

/** Whether new images can be private here. */
export const canPrivate = () => S.media?.canPrivate === true;

/**
 * Uploads files one after another; resolves to the added records. Private only where the folder
 * allows it; someone without the right to change shared images uploads private ones there.
 */
export async function mediaUpload(files, { private: priv = false, tags = [], quiet = false } = {}) {
  if (!call()) {
    toast(NEEDS_APP_UPLOAD);
    return [];
  }
  if (!S.media) await loadMedia();
  let keepPrivate = Boolean(priv && canPrivate());
  if (!may('write')) {
    toast(E.whyNot(who(), 'write'));
    return [];
  }
  if (!keepPrivate && !may('manageMedia')) {
    if (!canPrivate()) {
      toast(E.whyNot(who(), 'manageMedia'));
      return [];
    }
    keepPrivate = true;
  }
  const added = [];
  let existed = 0;
  const problems = [];
  for (const file of files) {
    try {
      // A file over the limit is refused before it is read into memory.
      if (file.size > mediaMax()) throw tooLarge();
      const bytes = new Uint8Array(await file.arrayBuffer());
      const rec = await mediaAddBytes(bytes, { name: fileTitle(file?.name), private: keepPrivate, tags });
      if (rec?.existed) existed += 1;
      added.push(rec);
    } catch (e) {
      if (lockedError(e)) break;
      problems.push(`Could not add ${file.name || 'the image'}: ${errText(e).replace(/\.$/, '')}.`);
    }
  }
  await loadMedia();
  const summary = quiet ? '' : uploadText(added.length - existed, existed, keepPrivate);
  const shown = [...problems, summary].filter(Boolean).join(' ');
  if (shown) toast(shown);
  return added;
}

/** The images each unsaved draft uses: issuers open or parked in tabs, and documents likewise. */
function openDraftIds() {
  const lists = [];
  if (S.idirty && S.idraft) lists.push(E.mediaRefs(S.idraft));
  if (S.ddirty && S.ddraft) lists.push(docMediaIds(S.ddraft));
  for (const t of S.tabs ?? []) {
    if (t.kind === 'issuer' && t.park?.idirty && t.park.idraft) lists.push(E.mediaRefs(t.park.idraft));
    if (t.kind === 'doc' && t.park?.ddirty && t.park.ddraft) lists.push(docMediaIds(t.park.ddraft));
  }
  return lists;
}

/** Where an image is used: {issuers, invoices, documents, open, any}. */
export function mediaUses(id) {
  const u = E.mediaUse(id, S.issuers, S.invoices);
  // A document's signature or stamp from the library is a use too: deleting it would leave the
  // document printing without it.
  const documents = (S.documents ?? []).filter((d) => docMediaIds(d).includes(id)).length;
  const open = openDraftIds().some((ids) => ids.includes(id));
  return { ...u, documents, open, any: u.issuers.length > 0 || u.invoices > 0 || documents > 0 || open };
}

export const mediaUseText = (id) => useText(mediaUses(id));

/**
 * Where every image is used, in one pass over the issuers and invoices (the Media page asks for
 * all of them at once): id → {issuers, invoices, documents, open, any}.
 */
export function mediaUsesAll() {
  const map = new Map();
  const entry = (id) => {
    if (!map.has(id)) map.set(id, { issuers: [], invoices: 0, documents: 0, open: false, any: true });
    return map.get(id);
  };
  for (const iss of S.issuers) for (const id of E.mediaRefs(iss)) entry(id).issuers.push(iss);
  for (const inv of S.invoices) for (const id of E.mediaRefs(inv?.issuer)) entry(id).invoices += 1;
  for (const doc of S.documents ?? []) for (const id of docMediaIds(doc)) entry(id).documents += 1;
  for (const ids of openDraftIds()) for (const id of ids) entry(id).open = true;
  const none = Object.freeze({ issuers: [], invoices: 0, documents: 0, open: false, any: false });
  return { get: (id) => map.get(id) ?? none };
}
