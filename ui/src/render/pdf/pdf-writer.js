// Writes rendered pages into a PDF through pdf-lib. The pdf library and the font library are
// passed in by the caller; this module never loads them. Positions come from the page's own
// layout, so text is only cleaned, measured and placed here, never laid out again.

import { documentFonts } from './document-fonts.js';
import { hasOpacity, pageSize } from './paper.js';
import { cleanPathData } from './path-data.js';
import { rrect } from './rrect.js';
import { asBytes, fin, hasOwn } from './values.js';

const BLACK = [0, 0, 0];

/**
 * Writes all pages into one PDF file. Options: fonts (the font set: fontkit and the four
 * Tarnwick Sans byte arrays), fontFiles ({font key: bytes}), images ({key: {bytes, kind "png"
 * or "jpg"}}), title, author. Resolves to {bytes, lost}; lost is true when a character could
 * not be drawn and became "?". A font file that cannot be read rejects with a sentence.
 */
export async function pdfFromPages(lib, pages, options = {}) {
  const doc = await lib.PDFDocument.create();
  const fonts = documentFonts(lib, doc, options);
  const images = documentImages(doc, options?.images);
  if (options?.title != null) doc.setTitle(String(options.title));
  if (options?.author != null) doc.setAuthor(String(options.author));
  for (const page of Array.isArray(pages) ? pages : []) await drawPage({ lib, doc, fonts, images }, page);
  const bytes = await doc.save();
  return { bytes, lost: fonts.lost() };
}

async function drawPage(shared, page) {
  const [w, h] = pageSize(page);
  const ctx = { ...shared, h, page: shared.doc.addPage([w, h]), fontNames: new Map(), states: new Map() };
  for (const list of [page?.bg, page?.fg]) {
    if (!Array.isArray(list)) continue;
    for (const item of list) {
      if (item && hasOwn(DRAW, item.t)) await DRAW[item.t](ctx, item);
    }
  }
}

const DRAW = {
  rect(ctx, it) {
    const fill = colour(ctx.lib, it.fill);
    const stroke = colour(ctx.lib, it.stroke);
    if (!fill && !stroke) return;
    // Only the keys that apply: pdf-lib strokes in black when neither colour key is present.
    const opts = { x: 0, y: ctx.h };
    if (fill) opts.color = fill;
    if (stroke) {
      opts.borderColor = stroke;
      opts.borderWidth = fin(it.sw) || 0.75;
    }
    if (hasOpacity(it.a)) opts.opacity = opts.borderOpacity = clamp01(it.a);
    ctx.page.drawSvgPath(rrect(fin(it.x), fin(it.y), fin(it.w), fin(it.h), it.r), opts);
  },

  line(ctx, it) {
    const opts = {
      start: { x: fin(it.x1), y: ctx.h - fin(it.y1) },
      end: { x: fin(it.x2), y: ctx.h - fin(it.y2) },
      thickness: fin(it.w) || 0.7,
      color: colour(ctx.lib, it.color) ?? ctx.lib.rgb(...BLACK),
    };
    const dash = Array.isArray(it.dash) ? [fin(it.dash[0]), fin(it.dash[1])] : null;
    if (dash && dash[0] >= 0 && dash[1] >= 0 && dash[0] + dash[1] > 0) opts.dashArray = dash;
    if (hasOpacity(it.a)) opts.opacity = clamp01(it.a);
    ctx.page.drawLine(opts);
  },

  async text(ctx, it) {
    const key = typeof it.fk === 'string' && it.fk ? it.fk : it.bold ? 'IS-700' : 'IS-400';
    const font = await ctx.fonts.get(key);
    const { text, width, count } = font.prepare(it.s);
    if (!text) return;
    const size = fin(it.size);
    const ls = fin(it.ls);
    // Character spacing follows every glyph, the last included, so the visible text ends
    // (count - 1) spacings after its start plus the glyphs' advances.
    const total = width * size + ls * (count - 1);
    let x = fin(it.x);
    if (it.align === 'right') x -= total;
    else if (it.align === 'center') x -= total / 2;
    const { lib } = ctx;
    const ops = [lib.pushGraphicsState()];
    if (hasOpacity(it.a)) ops.push(lib.setGraphicsState(opacityState(ctx, clamp01(it.a))));
    if (ls) ops.push(lib.setCharacterSpacing(ls));
    ops.push(
      lib.beginText(),
      lib.setFillingColor(colour(lib, it.color) ?? lib.rgb(...BLACK)),
      lib.setFontAndSize(fontName(ctx, font.pdfFont), size),
      lib.setTextMatrix(1, 0, 0, 1, x, ctx.h - fin(it.y)),
      lib.showText(font.pdfFont.encodeText(text)),
      lib.endText(),
    );
    if (ls) ops.push(lib.setCharacterSpacing(0));
    ops.push(lib.popGraphicsState());
    ctx.page.pushOperators(...ops);
  },

  async image(ctx, it) {
    const image = await ctx.images(it.key);
    if (!image) return;
    const box = it.fit === 'contain' ? contained(image, it) : { x: fin(it.x), y: fin(it.y), w: fin(it.w), h: fin(it.h) };
    const opts = { x: box.x, y: ctx.h - box.y - box.h, width: box.w, height: box.h };
    if (hasOpacity(it.a)) opts.opacity = clamp01(it.a);
    ctx.page.drawImage(image, opts);
  },

  path(ctx, it) {
    const fill = colour(ctx.lib, it.fill);
    const d = typeof it.d === 'string' ? cleanPathData(it.d) : '';
    if (!fill || !d) return;
    const opts = { x: fin(it.x), y: ctx.h - fin(it.y), scale: fin(it.k, 1), color: fill };
    if (hasOpacity(it.a)) opts.opacity = clamp01(it.a);
    ctx.page.drawSvgPath(d, opts);
  },
};

const clamp01 = (a) => Math.min(1, Math.max(0, a));

/** The box of a picture kept in its proportion inside the item's box, centred. */
function contained(image, it) {
  const [x, y, w, h] = [fin(it.x), fin(it.y), fin(it.w), fin(it.h)];
  if (!(image.width > 0 && image.height > 0)) return { x, y, w, h };
  const s = Math.min(w / image.width, h / image.height);
  return { x: x + (w - image.width * s) / 2, y: y + (h - image.height * s) / 2, w: image.width * s, h: image.height * s };
}

/** The page's resource name of a font, one per font and page. */
function fontName(ctx, pdfFont) {
  let name = ctx.fontNames.get(pdfFont);
  if (!name) ctx.fontNames.set(pdfFont, (name = ctx.page.node.newFontDictionary(pdfFont.name, pdfFont.ref)));
  return name;
}

/** The page's graphics state for one opacity, shared by every text item with that opacity. */
function opacityState(ctx, a) {
  let name = ctx.states.get(a);
  if (!name) {
    const state = ctx.doc.context.obj({ Type: 'ExtGState', ca: a, CA: a });
    ctx.states.set(a, (name = ctx.page.node.newExtGState('GS', state)));
  }
  return name;
}

/** Images of one document by key, embedded once on first use; a missing or broken one is null. */
function documentImages(doc, images) {
  const made = new Map();
  return (key) => {
    if (!made.has(key)) made.set(key, embedImage(doc, hasOwn(images, key) ? images[key] : null));
    return made.get(key);
  };
}

async function embedImage(doc, entry) {
  const bytes = asBytes(entry?.bytes);
  if (!bytes) return null;
  try {
    return entry.kind === 'jpg' ? await doc.embedJpg(bytes) : await doc.embedPng(bytes);
  } catch {
    return null;
  }
}

const COLOURS = new Map();

/** "#RRGGBB" (or "#RGB") as a pdf-lib colour; anything else is null. */
function colour(lib, text) {
  if (typeof text !== 'string') return null;
  let rgb = COLOURS.get(text);
  if (rgb === undefined) {
    rgb = parseHex(text);
    if (COLOURS.size < 1000) COLOURS.set(text, rgb);
  }
  return rgb && lib.rgb(rgb[0], rgb[1], rgb[2]);
}

function parseHex(text) {
  let m = /^#([0-9a-f]{6})$/i.exec(text.trim());
  let hex = m?.[1];
  if (!hex && (m = /^#([0-9a-f]{3})$/i.exec(text.trim()))) hex = m[1].replace(/./g, '$&$&');
  if (!hex) return null;
  return [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255);
}
