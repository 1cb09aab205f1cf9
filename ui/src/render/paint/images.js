// Pictures prepared once for both drawers: PNG and JPEG bytes as they are, simple SVGs as vector
// paths, everything else rasterised to PNG; pictures that cover a box or repeat in it are cut to
// the box. Prepared pictures live for the page's lifetime, cuts in a cache emptied above 80.
import { decodeDataUrl, pictureKind } from './bytes.js';
import { isMedia, mediaBytes } from './media.js';
import { backgroundSize, containScale, coverCrop, place, repeatOf } from './positions.js';
import { vectorize } from './vectorize.js';

const prepared = new Map();
const loaded = new Map();
const cuts = new Map();
const MAX_CUTS = 80;

/** The bytes and kind behind a source URL, or null. */
function sourceBytes(src, ctx) {
  let found = null;
  if (/^data:/i.test(src)) found = decodeDataUrl(src);
  else if (isMedia(src)) found = mediaBytes(src);
  else if (ctx.urlToPath.has(src)) {
    const path = ctx.urlToPath.get(src);
    const bytes = ctx.files[path];
    if (bytes instanceof Uint8Array) found = { bytes, type: path };
  }
  if (!found?.bytes?.length) return null;
  return { bytes: found.bytes, kind: pictureKind(found.bytes, found.type) };
}

/** A decoded picture element for a URL, shared for the page's lifetime; null when it fails. */
function loadPicture(src) {
  if (!loaded.has(src)) {
    const img = new Image();
    img.decoding = 'async';
    img.src = src;
    loaded.set(src, img.decode().then(() => img, () => null));
  }
  return loaded.get(src);
}

async function canvasBytes(canvas, jpeg) {
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, jpeg ? 'image/jpeg' : 'image/png', 0.92));
  if (!blob) return null;
  return { bytes: new Uint8Array(await blob.arrayBuffer()), href: URL.createObjectURL(blob), kind: jpeg ? 'jpg' : 'png' };
}

function canvasOf(w, h) {
  const c = document.createElement('canvas');
  c.width = Math.max(1, Math.round(w));
  c.height = Math.max(1, Math.round(h));
  return c;
}

async function rasterise(src, box) {
  const img = await loadPicture(src);
  if (!img) return null;
  const nw = img.naturalWidth;
  const nh = img.naturalHeight;
  const scale = nw > 0 && nh > 0 ? 3 * Math.max(box.w / nw, box.h / nh) : 0;
  const canvas = scale ? canvasOf(nw * scale, nh * scale) : canvasOf(3 * box.w, 3 * box.h);
  canvas.getContext('2d').drawImage(img, 0, 0, canvas.width, canvas.height);
  const out = await canvasBytes(canvas, false);
  return out && { ...out, nw: nw || box.w, nh: nh || box.h };
}

/**
 * A prepared picture for a source and box size: {key, kind, bytes, href, nw, nh} or {vector, nw,
 * nh}, or null when it cannot be drawn.
 */
export function preparePicture(src, box, ctx) {
  const id = `${src}|${Math.round(box.w)}x${Math.round(box.h)}`;
  if (!prepared.has(id)) {
    prepared.set(id, prepareNow(src, box, ctx, id).catch(() => null));
  }
  return prepared.get(id);
}

async function prepareNow(src, box, ctx, id) {
  const source = sourceBytes(src, ctx);
  if (!source) return null;
  if (source.kind === 'svg') {
    const vector = vectorize(new TextDecoder().decode(source.bytes));
    if (vector) return { vector, nw: vector.vb[2], nh: vector.vb[3] };
  }
  if (source.kind === 'png' || source.kind === 'jpg') {
    const img = await loadPicture(src);
    if (!img) return null;
    return { key: `img:${src}`, kind: source.kind, bytes: source.bytes, href: src, nw: img.naturalWidth, nh: img.naturalHeight, src };
  }
  const raster = await rasterise(src, box);
  return raster && { key: `img:${id}`, ...raster, src };
}

function remember(key, make) {
  if (!cuts.has(key)) {
    if (cuts.size > MAX_CUTS) cuts.clear();
    cuts.set(key, make().catch(() => null));
  }
  return cuts.get(key);
}

/** The part of a picture that shows when it covers the box, as one image. */
function coverCut(pic, box, pos) {
  const crop = coverCrop(box, pic.nw, pic.nh, pos);
  const key = `img:cover:${pic.src}|${Math.round(box.w)}x${Math.round(box.h)}|${pos[0].f},${pos[1].f}`;
  return remember(key, async () => {
    const img = await loadPicture(pic.src);
    if (!img) return null;
    const w = Math.max(1, Math.min(crop.sw, 3 * box.w));
    const canvas = canvasOf(w, (w * box.h) / box.w);
    canvas.getContext('2d').drawImage(img, crop.sx, crop.sy, crop.sw, crop.sh, 0, 0, canvas.width, canvas.height);
    const out = await canvasBytes(canvas, pic.kind === 'jpg');
    return out && { key, ...out };
  });
}

/** The picture drawn at its place and size (tiled as it repeats), cut to the box, as one image. */
function clipCut(pic, box, at, size, repeat) {
  const key = `img:clip|${pic.src}|${[box.w, box.h, at.x - box.x, at.y - box.y, size.w, size.h].map((v) => Math.round(v * 10) / 10).join(',')}|${+repeat.x}${+repeat.y}`;
  return remember(key, async () => {
    const img = await loadPicture(pic.src);
    if (!img) return null;
    const s = Math.max(1, Math.min(3, 4000 / Math.max(box.w, box.h)));
    const canvas = canvasOf(box.w * s, box.h * s);
    const g = canvas.getContext('2d');
    g.scale(canvas.width / box.w, canvas.height / box.h);
    const rx = at.x - box.x;
    const ry = at.y - box.y;
    const x0 = repeat.x ? rx - Math.ceil(rx / size.w) * size.w : rx;
    const y0 = repeat.y ? ry - Math.ceil(ry / size.h) * size.h : ry;
    for (let y = y0; y < box.h; y += size.h) {
      for (let x = x0; x < box.w; x += size.w) {
        g.drawImage(img, x, y, size.w, size.h);
        if (!repeat.x) break;
      }
      if (!repeat.y) break;
    }
    const out = await canvasBytes(canvas, pic.kind === 'jpg');
    return out && { key, ...out };
  });
}

const measure = (box) => ({ top: box.y, bottom: box.y + box.h });

function imageItem(p, x, y, w, h, opacity, box) {
  const item = { t: 'image', x, y, w, h, key: p.key, href: p.href, ...measure(box) };
  if (opacity < 1) item.a = opacity;
  return item;
}

function vectorItems(vector, x, y, w, opacity, box) {
  const k = w / vector.vb[2];
  return vector.paths.map((s) => {
    const item = { t: 'path', d: s.d, fill: s.fill, x: x - vector.vb[0] * k, y: y - vector.vb[1] * k, k, ...measure(box) };
    const a = s.a * opacity;
    if (a < 1) item.a = a;
    return item;
  });
}

/**
 * The items that draw a picture into a box.
 * @param {string} src
 * @param {{x, y, w, h}} box px
 * @param {{fit: string, opacity: number, position: object[], size?: string, repeat?: string}} how
 *   fit is contain, cover, fill, none, scale-down or "size" (a background with its own size)
 * @param {object} ctx the paint context: files, urlToPath, images, warn, zones
 * @returns {Promise<object[]>}
 */
export async function pictureItems(src, box, how, ctx) {
  if (!(box.w > 0 && box.h > 0)) return [];
  const pic = await preparePicture(src, box, ctx);
  if (!pic) {
    ctx.warn(`An image could not be drawn (${src.slice(0, 40)}…). Use PNG, JPG or SVG.`);
    return [];
  }
  ctx.zones.push([box.y, box.y + box.h]);
  const use = (p) => {
    if (p.key) ctx.images[p.key] = { bytes: p.bytes, kind: p.kind };
    return p;
  };
  if (how.fit === 'cover' && !pic.vector) {
    const cut = await coverCut(pic, box, how.position);
    if (cut) return [imageItem(use(cut), box.x, box.y, box.w, box.h, how.opacity, box)];
  }
  const nw = pic.nw > 0 ? pic.nw : box.w;
  const nh = pic.nh > 0 ? pic.nh : box.h;
  if (how.fit === 'size') {
    const size = backgroundSize(how.size, box, nw, nh);
    if (!(size.w > 0 && size.h > 0)) return [];
    let { w, h } = size;
    if (pic.vector) {
      const k = containScale({ w, h }, nw, nh);
      w = nw * k;
      h = nh * k;
    }
    const at = place(box, w, h, how.position);
    const repeat = repeatOf(how.repeat);
    const sticksOut = at.x < box.x - 0.5 || at.y < box.y - 0.5 || at.x + w > box.x + box.w + 0.5 || at.y + h > box.y + box.h + 0.5;
    if (!pic.vector && (repeat.x || repeat.y || sticksOut)) {
      const cut = await clipCut(pic, box, at, { w, h }, repeat);
      return cut ? [imageItem(use(cut), box.x, box.y, box.w, box.h, how.opacity, box)] : [];
    }
    return pic.vector ? vectorItems(pic.vector, at.x, at.y, w, how.opacity, box) : [imageItem(use(pic), at.x, at.y, w, h, how.opacity, box)];
  }
  if (how.fit === 'contain' || how.fit === 'scale-down' || pic.vector) {
    const k = containScale(box, nw, nh);
    const at = place(box, nw * k, nh * k, how.position);
    return pic.vector
      ? vectorItems(pic.vector, at.x, at.y, nw * k, how.opacity, box)
      : [imageItem(use(pic), at.x, at.y, nw * k, nh * k, how.opacity, box)];
  }
  return [imageItem(use(pic), box.x, box.y, box.w, box.h, how.opacity, box)];
}
