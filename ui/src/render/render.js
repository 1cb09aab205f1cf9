// One render: a template entry filled for an invoice or document, laid out in the hidden frame,
// painted, broken into pages and placed on them. Renders run one after another, because the
// page has a single layout frame.
import { faceUrl } from './fonts/load-faces.js';
import { renderFaces } from './fonts/render-faces.js';
import { frameDocument } from './layout/frame-doc.js';
import { loadFrame } from './layout/frame.js';
import { sanitize } from './layout/sanitize.js';
import { templateUrls } from './layout/template-urls.js';
import { makeResolver, rewriteCss } from './layout/urls.js';
import { isMedia } from './paint/media.js';
import { paint } from './paint/index.js';
import { MAX_ROUNDS, headAt, hotSpots, paginate, placePages, roomPerPage } from './paginate.js';
import { T } from './templates-ref.js';

export const NO_ROOM = 'The header, footer and margins leave no room for content on the page.';
export const CAPPED = `The content is longer than ${MAX_ROUNDS} pages: the rest is drawn past the end of the last page and cannot be seen.`;
export const HEAD_TOO_TALL = 'A table head is too tall to repeat on the following pages, so it is drawn only once.';
export const runsOff = (pages) =>
  `Content on page ${pages.map((p) => p + 1).join(', ')} is taller than the room on a page and runs off its bottom edge.`;

let queue = Promise.resolve();

/**
 * Renders a template entry for an invoice or a document.
 * @param {{meta: object, files: object}} entry
 * @param {object} record the invoice or document
 * @param {object} issuer the issuer to draw with
 * @param {{fonts?: object|null, media?: (ref: string) => string}} [options]
 * @returns {Promise<object>} RenderResult
 */
export function render(entry, record, issuer, options = {}) {
  const run = queue.then(() => renderNow(entry, record, issuer, options ?? {}));
  queue = run.catch(() => {});
  return run;
}

const failed = (errors, warnings) => ({ pages: [], fonts: {}, images: {}, errors, warnings });

async function renderNow(entry, record, issuer, options) {
  const warnings = [];
  const warn = (text) => {
    if (!warnings.includes(text)) warnings.push(text);
  };
  try {
    return await renderSteps(entry, record, issuer, options, warn, warnings);
  } catch (e) {
    return failed([`The template could not be drawn: ${String(e?.message ?? e).replace(/\.?$/, '.')}`], warnings);
  }
}

function prepare(entry, record, issuer, options, warn) {
  const t = T();
  const meta = entry?.meta ?? t.normMeta({});
  const files = entry?.files ?? {};
  const sizeName = meta.page?.size === 'Letter' ? 'Letter' : 'A4';
  const written = typeof meta.entry === 'string' && meta.entry ? meta.entry : 'invoice.html';
  const path = t.normPath(written);
  const raw = path !== null && Object.hasOwn(files, path) ? files[path] : '';
  const page = raw instanceof Uint8Array ? new TextDecoder().decode(raw) : String(raw ?? '');
  if (!page) return { errors: [`The template has no "${written}".`] };
  const isDoc = meta.kind === 'document' && typeof t.docContext === 'function';
  const data = isDoc ? t.docContext(record, issuer, meta, options.media) : t.context(record, issuer, meta, options.media);
  const marked = typeof t.markEditable === 'function' ? t.markEditable(page) : page;
  const filled = t.fill(marked, data);
  filled.warnings.forEach(warn);
  if (filled.errors.length) return { errors: filled.errors.map((e) => `${path}, ${e}`) };
  let css = isDoc && typeof t.DOC_BODY_CSS === 'string' ? `${t.DOC_BODY_CSS}\n` : '';
  for (const s of Array.isArray(meta.styles) ? meta.styles : ['style.css']) {
    const p = t.normPath(s);
    if (p !== null && typeof files[p] === 'string') css += `${files[p]}\n`;
    else warn(`The style sheet "${p ?? s}" listed in template.json is missing.`);
  }
  const size = { w: t.PAGES[sizeName].w, h: t.PAGES[sizeName].h };
  return { meta, files, sizeName, size, margins: t.margins(meta.page?.margin ?? ''), page, data, html: filled.html, css };
}

async function renderSteps(entry, record, issuer, options, warn, warnings) {
  const p = prepare(entry, record, issuer, options, warn);
  if (p.errors) return failed(p.errors, warnings);
  const { doc, parts, fonts, urls } = await layOut(p, entry, options, warn);
  const ctx = {
    faces: fonts.faces, files: p.files, urlToPath: urls.byUrl, images: {}, usedFonts: new Map(), warn,
    unsupported: new Set(), baselines: new Map(),
  };
  const rect = (el) => el.getBoundingClientRect();
  const headerH = rect(parts.h).height;
  const footerH = rect(parts.f).height;
  const content = await paint(doc, parts.c, rect(parts.c), ctx);
  const room = roomPerPage(p.size, p.margins, headerH, footerH);
  if (room < 40) return failed([NO_ROOM], warnings);

  const flow = breakPages(rect(parts.c).height, room, content, warn);
  const { headers, footers } = await paintFurniture(doc, parts, flow.starts.length, ctx);
  const headFor = (start) => (flow.headless.includes(start) ? null : headAt(content.heads, start));
  const layout = { size: p.size, margins: p.margins, headerH, footerH };
  const placed = placePages({ ...layout, content: content.items, starts: flow.starts, headFor, headers, footers });
  if (placed.overflow.length) warn(runsOff(placed.overflow));
  const hot = hotSpots({ ...layout, offsets: placed.offsets }, spotsOf(parts));
  if (ctx.unsupported.size) warn(`Not drawn in the PDF: ${[...ctx.unsupported].join(', ')}.`);
  return {
    pages: placed.pages, fonts: Object.fromEntries(ctx.usedFonts), images: ctx.images, errors: [], warnings,
    size: p.sizeName, hot,
  };
}

/** The filled page in the layout frame, with its header and footer moved to their own parts. */
async function layOut(p, entry, options, warn) {
  const t = T();
  const urls = templateUrls(entry ?? {});
  const resolve = makeResolver({ fileUrl: (path) => urls.byPath.get(path) ?? null, isMedia, warn });
  const fonts = await renderFaces({
    css: p.css, page: p.page, settings: p.data.settings, template: entry, urls: (path) => urls.byPath.get(path) ?? '',
    fontSet: options.fonts ?? null, warn, urlOf: faceUrl,
  });
  const varsCss = `${t.cssVars(p.data.colors ?? t.colors())}\n${t.settingsCss(p.meta, p.data.settings ?? {})}`;
  const source = frameDocument({
    size: p.size, margins: p.margins, fontRules: fonts.rules, varsCss, css: rewriteCss(p.css, resolve), html: sanitize(p.html, resolve, warn),
  });
  const doc = await loadFrame(source, p.size.w);
  const parts = { h: doc.getElementById('__h'), c: doc.getElementById('__c'), f: doc.getElementById('__f') };
  const header = parts.c.querySelector('[data-page="header"]');
  if (header) parts.h.appendChild(header);
  const footer = parts.c.querySelector('[data-page="footer"]');
  if (footer) parts.f.appendChild(footer);
  return { doc, parts, fonts, urls };
}

/** Page starts for the painted content, with the warnings of an unusual end. */
function breakPages(height, room, content, warn) {
  const reserve = (start) => {
    const head = headAt(content.heads, start);
    return head ? head.bottom - head.top : 0;
  };
  const flow = paginate(height, room, content.zones, content.forced, reserve);
  if (flow.capped) warn(CAPPED);
  if (flow.headless.length) warn(HEAD_TOO_TALL);
  return flow;
}

/**
 * Page numbers and counts filled in, then header and footer painted for every page; painted once
 * when they show no page number.
 */
async function paintFurniture(doc, parts, count, ctx) {
  const rect = (el) => el.getBoundingClientRect();
  if (count === 1) hideOnSinglePage(doc);
  for (const el of doc.querySelectorAll('[data-page-count]')) el.textContent = String(count);
  const headers = [];
  const footers = [];
  const numbered = [parts.h, parts.f].some((el) => el.querySelector('[data-page-number]'));
  for (let i = 0; i < count; i++) {
    for (const el of doc.querySelectorAll('[data-page-number]')) el.textContent = String(i + 1);
    if (i === 0 || numbered) {
      headers.push((await paint(doc, parts.h, rect(parts.h), ctx)).items);
      footers.push((await paint(doc, parts.f, rect(parts.f), ctx)).items);
    } else {
      headers.push(headers[0]);
      footers.push(footers[0]);
    }
  }
  return { headers, footers };
}

/** With one page, page furniture marked for longer invoices goes, with a block left empty by it. */
function hideOnSinglePage(doc) {
  for (const el of doc.querySelectorAll('[data-hide-single-page]')) {
    el.style.display = 'none';
    const parent = el.parentElement;
    if (parent?.classList.contains('blk') && [...parent.children].every((c) => c.style.display === 'none')) {
      parent.style.display = 'none';
    }
  }
}

function spotsOf(parts) {
  const spots = [];
  for (const [part, el] of [['header', parts.h], ['content', parts.c], ['footer', parts.f]]) {
    const origin = el.getBoundingClientRect();
    for (const s of el.querySelectorAll('[data-ed],[data-setting]')) {
      const r = s.getBoundingClientRect();
      spots.push({
        part, x: r.left - origin.left, y: r.top - origin.top, w: r.width, h: r.height,
        ed: s.getAttribute('data-ed') ?? '', set: s.getAttribute('data-setting') ?? '',
      });
    }
  }
  return spots;
}
