// The Media page: its header with the private box and the add and batch buttons, the notes, the
// filter chips and search, the drop hint, and the grid of image cards. Pictures are img elements
// with data-media, filled once loaded (fillMedia), so nothing of an SVG is ever put in as markup.
import { attr, html } from '../../rules/html.js';
import { aiReady, extrasOn } from '../../rules/extras-rules.js';
import {
  MEDIA_ACCEPT, MEDIA_FILTERS, countText, mbText, mediaFacts, mediaMatches, mediaOrder, searchWords, useText,
} from '../../rules/media-rules.js';
import { E } from '../../modules.js';
import { canPrivate, mediaImages, mediaMax, mediaMay, mediaUsesAll } from '../../data/media.js';
import { may } from '../../shell/rights.js';
import { emptyCard, icon, loadingCard, notes } from '../../shell/view-parts.js';
import { S } from '../../state.js';

/** A picture of the library: an img filled later from its "media:" reference; thumb for a small copy. */
export function mediaImg(id, alt, thumb = true) {
  return html`<img data-media="${E.mediaRef(id)}"${attr('data-thumb', thumb)} alt="${alt}">`;
}

const lockMark = () => html`<span class="lockdot" title="Private: only you see this image" aria-label="Private: only you see this image"></span>`;

/** Whether the keep-private box shows, and its state. */
export function privateBox() {
  const shown = canPrivate() && may('write');
  const checked = S.mprivate || !may('manageMedia');
  return { shown, checked };
}

/** Whether new images go in private now: the box's state, or S.mprivate when it is not shown. */
export function mediaPrivateNow() {
  const box = document.getElementById('m-private');
  return box ? box.checked : S.mprivate;
}

/** The issuers that keep their logo inside the record rather than in the library. */
export const inlineLogoIssuers = () => S.issuers.filter((i) => typeof i?.logo === 'string' && i.logo && !E.mediaId(i.logo));

function logosNote() {
  const list = inlineLogoIssuers();
  if (!list.length || !may('manageIssuers') || !may('manageMedia')) return '';
  const one = list.length === 1;
  const who = one ? `${list[0].name || 'An issuer'} keeps its logo inside the issuer.` : `${countText(list.length, 'issuer')} keep their logo inside the issuer.`;
  const it = one ? 'it' : 'them';
  return html`<div class="note info">${icon('info')}<span>${who} Move ${it} into the library to reuse ${it}, and so that each invoice you save keeps the logo it was made with.</span><button type="button" class="btn small" data-act="logos-move">Move into the library</button></div>`;
}

/** The filters shown: Private only where private images can be or are. */
function filtersShown(images) {
  const anyPrivate = images.some((m) => m.private);
  return MEDIA_FILTERS.filter(([v]) => v !== 'private' || canPrivate() || anyPrivate);
}

/** The images the page shows: filtered and searched, in library order; with the filter in force. */
export function shownImages() {
  const images = mediaImages();
  const uses = mediaUsesAll();
  const filters = filtersShown(images);
  const filter = filters.find(([v]) => v === S.mfilter) ?? filters[0];
  const words = searchWords(S.mq);
  const useOf = (m) => uses.get(m.id);
  const list = images.filter((m) => filter[2](m, useOf(m).any) && mediaMatches(m, words, useText(useOf(m))))
    .sort(mediaOrder);
  return { images, list, uses, filters, filter: filter[0] };
}

/** One image's card. */
export function mediaCard(m, uses) {
  const edit = may('write');
  const del = mediaMay(m) && !uses.any;
  const buttons = html`${edit && html`<button type="button" class="ibtn" data-act="media-open-editor" data-v="${m.id}" title="Edit a copy" aria-label="Edit a copy">${icon('pencil')}</button>`}
    <button type="button" class="ibtn" data-act="media-edit" data-v="${m.id}" title="Details" aria-label="Details">${icon('info')}</button>
    ${del && html`<button type="button" class="ibtn danger" data-act="media-del" data-v="${m.id}" title="Delete" aria-label="Delete">${icon('trash-2')}</button>`}`;
  return html`<div class="mcard" data-media-id="${m.id}">
    <div class="mwrap"><button type="button" class="mthumb checker" data-act="media-edit" data-v="${m.id}" aria-label="Details of ${m.name}">${mediaImg(m.id, m.name)}</button>
      <div class="mfloat">${buttons}</div></div>
    <div class="mbody">
      <div class="mname"><span title="${m.name}">${m.name}</span>${m.private && lockMark()}</div>
      <span class="hint">${mediaFacts(m)}</span>
      <span class="hint muse">${useText(uses)}</span>
      ${m.tags?.length > 0 && html`<div class="mtags">${m.tags.map((t) => html`<button type="button" class="mtag" data-act="media-tag" data-v="${t}">${t}</button>`)}</div>`}
    </div>
  </div>`;
}

function header(hasImages, hooks) {
  const box = privateBox();
  const ai = aiReady(S.extras);
  const inApp = Boolean(S.local);
  return html`<div class="phead"><h1>Media</h1><div class="acts">
    ${inApp && box.shown && html`<label class="check"><input type="checkbox" id="m-private"${attr('checked', box.checked)}${attr('disabled', !may('manageMedia'))}>Keep new images private</label>`}
    ${hasImages && may('write') && ai?.ok && hooks.batch && html`<button type="button" class="btn" data-act="media-batch-bg">${icon('wand-sparkles')}Remove backgrounds…</button>`}
    <button type="button" class="btn primary" data-act="media-add">${icon('image-plus')}Add images…</button>
    <input type="file" id="m-file" accept="${MEDIA_ACCEPT}" multiple hidden>
  </div></div>`;
}

/**
 * Cards drawn at first and added at a time as the grid's end comes into view: a library of
 * thousands draws its first screen without laying out every card.
 */
export const CARD_STEP = 40;
let cardsShown = CARD_STEP;

/** Back to the first cards (a new search or filter starts at the top). */
export const resetCards = () => { cardsShown = CARD_STEP; };

/** The markup of the next cards, and whether more are left after them; advances the count. */
export function moreCards() {
  const { list, uses } = shownImages();
  const next = list.slice(cardsShown, cardsShown + CARD_STEP);
  cardsShown += next.length;
  return { markup: html`${next.map((m) => mediaCard(m, uses.get(m.id)))}`, more: cardsShown < list.length };
}

/** What other screens add to the page: whether batch removal is there. */
export const MEDIA_VIEW_HOOKS = { batch: false };

/** The Media page. */
export function viewMedia() {
  const head = header(mediaImages().length > 0, MEDIA_VIEW_HOOKS);
  if (!S.loaded || !S.media) return html`${notes()}${head}${loadingCard()}`;
  if (S.media.off) {
    return html`${notes()}${head}${emptyCard('The media library is part of the app', 'Images are kept in the data folder, beside the invoices, so open Tarnwick to use it.')}`;
  }
  const { images, list, uses, filters, filter } = shownImages();
  const counts = (f) => images.filter((m) => f[2](m, uses.get(m.id).any)).length;
  const chips = html`<div class="lbar">
    <div class="chips" role="group" aria-label="Show images">${filters.map((f) => html`<button type="button" class="chip" data-act="media-filter" data-v="${f[0]}" aria-pressed="${filter === f[0] ? 'true' : 'false'}">${f[1]} <span class="count">${counts(f)}</span></button>`)}</div>
    <label class="search">${icon('search')}<input type="search" id="m-search" placeholder="Search images" aria-label="Search images" value="${S.mq}"></label>
  </div>`;
  const hint = html`<p class="hint mhint">Drop or paste images here (PNG, JPG, SVG, WebP or GIF, up to ${mbText(mediaMax())} MB). Pick them as a logo on the issuer page, or for a template's images in Customise.${canPrivate() ? ' A private image is seen only by you, until you share it.' : ''}</p>`;
  let body;
  if (!images.length) {
    const samples = extrasOn(S.extras) && Array.isArray(S.extras.manifest.samples) && S.extras.manifest.samples.length > 0 && may('manageMedia');
    body = html`<div class="card empty"><span>No images yet</span><p>Add your logos, signatures and stamps once, and use them in every design.</p>
      <div class="acts"><button type="button" class="btn primary" data-act="media-add">${icon('image-plus')}Add images…</button>
      ${samples && html`<button type="button" class="btn" data-act="media-samples">Add the sample images</button>`}</div></div>`;
  } else if (!list.length) {
    body = html`<div class="card empty"><span>No images match${S.mq && ` “${S.mq}”`}</span><p><a href="#media" data-act="media-clear">Show all images</a></p></div>`;
  } else {
    const first = list.slice(0, Math.max(cardsShown, CARD_STEP));
    cardsShown = first.length;
    body = html`<div class="mgrid" id="m-grid">${first.map((m) => mediaCard(m, uses.get(m.id)))}</div>
      ${first.length < list.length && html`<div class="mmore" id="m-more"><button type="button" class="btn" data-act="media-more">Show more images</button></div>`}`;
  }
  return html`${notes()}${head}${S.media.error && html`<div class="note" role="alert">${icon('triangle-alert')}<span>${S.media.error}</span></div>`}${logosNote()}${chips}${hint}${body}`;
}
