// Drawing invoices with their templates for every preview and PDF: the template look-ups, the
// render cache, and filling a preview element with the newest of quickly repeated requests.
import { esc } from '../rules/html.js';
import { E, R, T } from '../modules.js';
import { S } from '../state.js';

let fontsPromise = Promise.resolve(null);

/** Starts the font load of the page once; every render waits for it. */
export function startFonts(load) {
  fontsPromise = load();
  return fontsPromise;
}

export const fontsReady = () => fontsPromise;

/** What previews need from the media library; the media screens give the real ones. */
export const MEDIA = {
  ready: async () => {},
  url: () => '',
};

export const isDocTpl = (t) => Boolean(t && T.isDocument(t.meta));
export const invoiceTpls = () => S.templates.filter((t) => !isDocTpl(t));

/** The template with id, else the classic design, else the first invoice template, else null. */
export function tplOf(id) {
  return S.templates.find((t) => t.id === id)
    ?? S.templates.find((t) => t.id === 'builtin:classic')
    ?? invoiceTpls()[0]
    ?? null;
}

export function tplName(id) {
  const t = tplOf(id);
  if (!t) return 'No template';
  return t.meta?.name || 'Untitled template';
}

const CACHE_MAX = 60;

/**
 * Render results by what they were drawn from. The key is the whole text of the template id,
 * its stamp and the invoice and issuer as JSON: a short hash of it could hand one record's
 * pages to another record's PDF.
 */
export class RenderCache {
  constructor(max = CACHE_MAX) {
    this.max = max;
    this.map = new Map();
  }
  static key(tpl, inv, iss) {
    return `${tpl.id}|${tpl.stamp ?? ''}|${JSON.stringify([inv, iss])}`;
  }
  get(key) {
    return this.map.get(key);
  }
  set(key, result) {
    this.map.set(key, result);
    while (this.map.size > this.max) this.map.delete(this.map.keys().next().value);
  }
  clear() {
    this.map.clear();
  }
  get size() {
    return this.map.size;
  }
}

export const renderCache = new RenderCache();

/** The drawing of an invoice with an issuer: cached by content, so the PDF reuses the preview's pages. */
export async function renderInvoice(inv, iss, tpl) {
  await fontsReady();
  const t = tpl ?? tplOf(E.template(iss).id);
  if (!t) return { pages: [], errors: ['No templates are available.'], warnings: [] };
  const key = RenderCache.key(t, inv, iss);
  const cached = renderCache.get(key);
  if (cached) return cached;
  await MEDIA.ready(iss);
  const result = await R.render(t, inv, iss, { fonts: S.fonts, media: MEDIA.url });
  renderCache.set(key, result);
  return result;
}

/** Markup of a render: its errors in a note, else its pages (only the first with `first`). */
export function pagesHtml(r, label, first) {
  if (r.errors?.length) return `<div class="note">${r.errors.map(esc).join('<br>')}</div>`;
  const pages = first ? r.pages.slice(0, 1) : r.pages;
  return pages.map((p, i) => R.toSvg(p, `${label}, page ${i + 1}`)).join('<div class="pgap" style="height:16px"></div>');
}

const tokens = new Map();

/** Drops the render a target is waiting for, so a slower earlier request never fills it. */
export const dropRender = (target) => tokens.delete(target);
const wait = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * Fills a preview element (an id or the element) with a render, later. Only the newest of
 * quickly repeated calls for one target fills it.
 * Options: tpl, html(result, label), first, keepOnError, delay (ms, default 120), done(result).
 */
export async function showRender(target, inv, iss, label, opts = {}) {
  const token = {};
  tokens.set(target, token);
  const current = () => tokens.get(target) === token;
  await wait(opts.delay ?? 120);
  if (!current()) return;
  const r = await renderInvoice(inv, iss, opts.tpl);
  if (!current()) return;
  tokens.delete(target);
  const el = typeof target === 'string' ? document.getElementById(target) : target;
  if (!el || !el.isConnected) return;
  if (r.errors?.length && opts.keepOnError && el.querySelector('svg')) {
    opts.done?.(r);
    return;
  }
  el.innerHTML = !r.errors?.length && opts.html ? opts.html(r, label) : pagesHtml(r, label, opts.first);
  opts.done?.(r);
}

/** An amount as an editor shows it; one that cannot be computed shows a dash. */
export const amountText = (n, cur) => (Number.isFinite(n) ? E.money(n, cur) : '—');

/** Under a preview: the page count when more than one, and the render's warnings. */
export function previewNotes(r, format = (w) => esc(w)) {
  const parts = [];
  if (r.pages?.length > 1) parts.push(`<p class="hint">${r.pages.length} pages</p>`);
  if (r.warnings?.length) parts.push(`<div class="note">${r.warnings.map(format).join('<br>')}</div>`);
  return parts.join('');
}
