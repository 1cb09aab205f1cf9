// The canvas-bound half of the pixel operations: loading a picture into a canvas, moving pixels
// between canvases and the pure operations' pictures, drawing texts and shapes from their plans,
// the blur and grey filters (the canvas's own where the web view has them) and encoding to blobs.

import { encodeWithin as decideEncoding } from './pixels/encode.js';
import { loadSize } from './pixels/sizes.js';
import { shapePlan } from './pixels/shape.js';
import { textPlan } from './pixels/text.js';
import { picture } from './pixels/picture.js';
import { gaussian } from './pixels/blur.js';

export const UNREADABLE = 'the image could not be read';

/** A new canvas of w x h (at least 1 x 1). */
export function newCanvas(w, h) {
  const c = document.createElement('canvas');
  c.width = Math.max(1, Math.round(w) || 1);
  c.height = Math.max(1, Math.round(h) || 1);
  return c;
}

export const ctxOf = (c) => c.getContext('2d', { willReadFrequently: true });

/** The pixels of a canvas as a picture ({ data, width, height }). */
export function pictureOf(c) {
  const img = ctxOf(c).getImageData(0, 0, c.width, c.height);
  return picture(img.width, img.height, img.data);
}

/** A new canvas holding a picture's pixels. */
export function canvasOf(p) {
  const c = newCanvas(p.width, p.height);
  ctxOf(c).putImageData(new ImageData(p.data, p.width, p.height), 0, 0);
  return c;
}

/** A copy of a canvas (same size, same pixels). */
export function copyCanvas(src) {
  const c = newCanvas(src.width, src.height);
  ctxOf(c).drawImage(src, 0, 0);
  return c;
}

/** Draws src stretched to w x h with high-quality smoothing. */
export function scaledCanvas(src, w, h) {
  const c = newCanvas(w, h);
  const ctx = ctxOf(c);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  ctx.drawImage(src, 0, 0, c.width, c.height);
  return c;
}

/** Loads an image element from a URL; fails with the unreadable sentence. */
export function loadImage(url) {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.decoding = 'async';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error(UNREADABLE));
    img.src = url;
  });
}

/**
 * The image at url drawn into a canvas at its load size: 600 x 400 when it reports none, an SVG
 * enlarged so it stays sharp, and at most 6000 px on the long side.
 */
export async function toCanvas(url, type) {
  const img = await loadImage(url);
  const [nw, nh] = String(type ?? '').includes('svg') ? await svgSize(url, img) : [img.naturalWidth, img.naturalHeight];
  const { w, h } = loadSize(nw, nh, type);
  const c = newCanvas(w, h);
  const ctx = ctxOf(c);
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  try {
    ctx.drawImage(img, 0, 0, w, h);
  } catch {
    throw new Error(UNREADABLE);
  }
  return c;
}

/**
 * The size an SVG states: its width and height, else its view box; [0, 0] when it states none.
 * The web view answers a sizeless SVG with the default 300 x 150 of any replaced element, which
 * is not the picture's own size.
 */
async function svgSize(url, img) {
  let text;
  try {
    text = await (await fetch(url)).text();
  } catch {
    return [img.naturalWidth, img.naturalHeight];
  }
  const root = /<svg\b[^>]*>/i.exec(text)?.[0] ?? '';
  const attr = (name) => new RegExp(`\\s${name}\\s*=\\s*["']([^"']*)["']`, 'i').exec(root)?.[1];
  const length = (v) => (v && !v.trim().endsWith('%') ? parseFloat(v) : NaN);
  const [w, h] = [length(attr('width')), length(attr('height'))];
  if (w > 0 && h > 0) return [img.naturalWidth || w, img.naturalHeight || h];
  const box = (attr('viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  if (box.length === 4 && box[2] > 0 && box[3] > 0) return [box[2], box[3]];
  return [0, 0];
}

// One canvas for measuring text, made on first use.
let measurer = null;
const measure = (font, line) => {
  measurer ??= ctxOf(newCanvas(1, 1));
  measurer.font = font;
  return measurer.measureText(line).width;
};

/** The drawing of a text layer's settings. */
export function drawText(spec) {
  const plan = textPlan(spec, measure);
  const c = newCanvas(plan.width, plan.height);
  const ctx = ctxOf(c);
  ctx.font = plan.font;
  ctx.fillStyle = plan.colour;
  ctx.textAlign = plan.align;
  ctx.textBaseline = 'middle';
  for (const line of plan.lines) ctx.fillText(line.text, line.x, line.y);
  return c;
}

/** The drawing of a shape layer's settings, with its start point's place in the drawing. */
export function drawShape(spec) {
  const plan = shapePlan(spec);
  const c = newCanvas(plan.width, plan.height);
  const ctx = ctxOf(c);
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = plan.colour;
  ctx.lineWidth = plan.lineWidth;
  ctx.setLineDash(plan.dash);
  ctx.beginPath();
  if (plan.rect) ctx.rect(plan.rect.x, plan.rect.y, plan.rect.w, plan.rect.h);
  else if (plan.ellipse) ctx.ellipse(plan.ellipse.cx, plan.ellipse.cy, plan.ellipse.rx, plan.ellipse.ry, 0, 0, Math.PI * 2);
  else {
    ctx.moveTo(plan.line.from.x, plan.line.from.y);
    ctx.lineTo(plan.line.to.x, plan.line.to.y);
  }
  if (plan.fill) {
    ctx.fillStyle = plan.fill;
    ctx.fill();
  }
  if (plan.stroke) ctx.stroke();
  if (plan.head) {
    ctx.setLineDash([]);
    ctx.fillStyle = plan.colour;
    ctx.beginPath();
    ctx.moveTo(plan.head[0].x, plan.head[0].y);
    ctx.lineTo(plan.head[1].x, plan.head[1].y);
    ctx.lineTo(plan.head[2].x, plan.head[2].y);
    ctx.closePath();
    ctx.fill();
  }
  return { canvas: c, start: plan.start };
}

// Whether the canvas really applies its filters (a web view may accept the property and draw
// without it): a lone white pixel blurred must reach its neighbour. Asked once.
let filtersWork = null;
export function canvasFilters() {
  if (filtersWork !== null) return filtersWork;
  try {
    const src = newCanvas(5, 1);
    const s = ctxOf(src);
    s.fillStyle = '#fff';
    s.fillRect(2, 0, 1, 1);
    const dst = newCanvas(5, 1);
    const d = ctxOf(dst);
    d.filter = 'blur(1px)';
    d.drawImage(src, 0, 0);
    filtersWork = d.filter === 'blur(1px)' && d.getImageData(1, 0, 1, 1).data[3] > 0;
  } catch {
    filtersWork = false;
  }
  return filtersWork;
}

/**
 * The canvas blurred by radius r; with edges, its outermost rows and columns are stretched outward
 * first so the edges do not fade. Without canvas filters the picture is halved repeatedly and
 * drawn back up with high-quality smoothing.
 */
export function blurCanvasOf(src, r, edges) {
  if (!(r >= 0.5)) return copyCanvas(src);
  const [w, h] = [src.width, src.height];
  if (!canvasFilters()) {
    let small = src;
    while (small.width / 2 >= w / Math.max(1, r / 2) && small.width > 2 && small.height > 2) {
      small = scaledCanvas(small, Math.ceil(small.width / 2), Math.ceil(small.height / 2));
    }
    let up = small;
    while (up.width * 2 < w && up.height * 2 < h) up = scaledCanvas(up, up.width * 2, up.height * 2);
    return scaledCanvas(up, w, h);
  }
  const m = edges ? Math.ceil(2 * r) : 0;
  const wide = newCanvas(w + 2 * m, h + 2 * m);
  const x = ctxOf(wide);
  x.drawImage(src, m, m);
  if (m) {
    x.drawImage(src, 0, 0, w, 1, m, 0, w, m);
    x.drawImage(src, 0, h - 1, w, 1, m, m + h, w, m);
    x.drawImage(wide, m, 0, 1, h + 2 * m, 0, 0, m, h + 2 * m);
    x.drawImage(wide, m + w - 1, 0, 1, h + 2 * m, m + w, 0, m, h + 2 * m);
  }
  const out = newCanvas(w, h);
  const o = ctxOf(out);
  o.filter = `blur(${Math.round(r * 10) / 10}px)`;
  o.drawImage(wide, -m, -m);
  return out;
}

/** A precise blur for small pictures (masks, stamps), the same on every web view. */
export const gaussianCanvas = (src, sigma) => canvasOf(gaussian(pictureOf(src), sigma, false));

/** Encodes a canvas; resolves to the blob or null. */
export const toBlob = (c, type, quality) => new Promise((resolve) => c.toBlob((b) => resolve(b), type, quality));

/**
 * Encodes a canvas within max bytes in the usual order of types (see pixels/encode.js);
 * resize: (canvas, w, h) => canvas, high quality.
 */
export function encodeWithin(c, alpha, photo, max, resize) {
  return decideEncoding(c, alpha, photo, max, {
    encode: toBlob,
    resize: async (src, w, h) => (resize ? resize(src, w, h) : scaledCanvas(src, w, h)),
  });
}
