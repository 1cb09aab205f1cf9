// Subject and background looks of a layer: a subject mask kept beside the picture (from the AI
// model or from a cut-out's own transparency), and the look drawn from both: the edge grown or
// softened, the background removed, kept, blurred, greyed, darkened, lightened or replaced, and an
// outline, a glow, a shadow or one flat colour on the subject. The layer's src is the picture, its
// work the drawing; effects are made at mask size and drawn stretched.

import { blurCanvasOf, canvasFilters, canvasOf, copyCanvas, ctxOf, loadImage, newCanvas, pictureOf, scaledCanvas, toCanvas } from '../canvas.js';
import { hasAlpha, opaque, withoutSubject } from '../pixels/alpha.js';
import { greyCanvas } from '../pixels/colour-effects.js';
import { outlineMask } from '../pixels/distance.js';
import { fillGaps } from '../pixels/fill-gaps.js';
import { maskBox, maskCanvas, maskCrop, maskFlip, maskFrom, maskPad, maskRotate, newMask, refineMask } from '../pixels/mask.js';
import { removeColour } from '../pixels/remove-colour.js';
import { fitSize, maskSize, MAX_SIDE } from '../pixels/sizes.js';
import { scalePicture } from '../pixels/resample.js';
import { baseName, boxOf, newLayer, placeLocal, scaleOf, toCanvasPoint, toLayerPoint } from './layers.js';

export const LOOK = Object.freeze({
  grow: 0, soften: 0, bg: 'remove', amount: 40, bgc: '#FFFFFF', bgc2: '#2378D6', image: null, imageId: 0, imageName: '',
  outline: 0, outlineC: '#FFFFFF', shadow: 0, shadowC: '#000000', glow: 0, glowC: '#FDE047', silhouette: '', from: 'ai',
});

export const BG_MODES = Object.freeze([
  ['remove', 'Remove'], ['keep', 'Keep'], ['blur', 'Blur'], ['grey', 'Black and white'], ['darken', 'Darken'],
  ['lighten', 'Lighten'], ['colour', 'Colour'], ['gradient', 'Gradient'], ['image', 'Image'],
]);
export const ALPHA_MODES = Object.freeze(['remove', 'colour', 'gradient', 'image']);

const BLUR_MOST = 1200;
const LIFT_FILL_MOST = 1600;
const FRAME_THRESHOLD = 8;

const esc = (s) => String(s ?? '').replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

/** The effect limit and the edge range of a layer's sliders. */
export function limits(src) {
  const L = Math.max(20, Math.round(Math.min(src.width, src.height) / 8));
  return { L, E: Math.max(10, Math.round(L / 3)) };
}

const kOf = (l) => l.src.width / l.mask.w;
const widenOf = (mask) => Math.max(2, Math.round(Math.max(mask.w, mask.h) / 100));

/** The refined mask and its stencil canvas, kept by mask id, grow and soften. */
function refined(l) {
  const k = kOf(l);
  const [g, s] = [Math.round(l.look.grow / k), Math.round(l.look.soften / k)];
  const key = `${l.mask.id}:${g}:${s}`;
  l.cache ??= {};
  if (l.cache.refinedKey !== key) {
    const mask = refineMask(l.mask, g, s);
    l.cache.refinedKey = key;
    l.cache.refined = mask;
    l.cache.stencil = canvasOf(maskCanvas(mask));
    l.cache.stamps = new Map();
  }
  return l.cache;
}

/** One colour stamp of the subject's shape, blurred by `blur` layer pixels, cached. */
function stamp(l, colour, blur) {
  const c = refined(l);
  const k = kOf(l);
  const key = `${l.look.outline}:${colour}:${blur}`;
  const kept = c.stamps.get(key);
  if (kept) return kept;
  const room = Math.ceil(Math.max(l.look.outline, 1) / k) + 2;
  let shape = maskPad(c.refined, room);
  if (l.look.outline > 0) shape = outlineMask(shape, l.look.outline / k);
  const extra = blur > 0 ? Math.ceil((2 * blur) / k) + 2 : 0;
  if (extra) shape = maskPad(shape, extra);
  let canvas = canvasOf(maskCanvas(shape));
  const ctx = ctxOf(canvas);
  ctx.globalCompositeOperation = 'source-in';
  ctx.fillStyle = colour;
  ctx.fillRect(0, 0, canvas.width, canvas.height);
  if (blur > 0) canvas = blurCanvasOf(canvas, blur / k, false);
  const made = { canvas, off: (room + extra) * k, w: shape.w * k, h: shape.h * k };
  c.stamps.set(key, made);
  return made;
}

function greyOf(src) {
  if (canvasFilters()) {
    const out = newCanvas(src.width, src.height);
    const ctx = ctxOf(out);
    ctx.filter = 'grayscale(1)';
    ctx.drawImage(src, 0, 0);
    return out;
  }
  return canvasOf(greyCanvas(pictureOf(src)));
}

/** The blurred background: the subject cut out, the hole filled from around it, blurred. */
function blurOf(l, quick) {
  const c = refined(l);
  const key = `${l.look.amount}:${c.refinedKey}`;
  if (l.cache.blurKey === key || (quick && l.cache.blurAmount === l.look.amount && l.cache.blur)) return l.cache.blur;
  const { w, h } = fitSize(l.src.width, l.src.height, BLUR_MOST);
  const small = scalePicture(pictureOf(l.src), w, h);
  const cut = withoutSubject(small, c.refined, widenOf(c.refined));
  const filled = canvasOf(fillGaps(cut, BLUR_MOST));
  const r = Math.max(1, ((l.look.amount / 100) * Math.max(filled.width, filled.height)) / 30);
  l.cache.blur = blurCanvasOf(filled, r, true);
  l.cache.blurKey = key;
  l.cache.blurAmount = l.look.amount;
  return l.cache.blur;
}

function drawBackground(ctx, l, x, y, quick) {
  const { src, look } = l;
  const [w, h] = [src.width, src.height];
  ctx.save();
  ctx.beginPath();
  ctx.rect(x, y, w, h);
  ctx.clip();
  const mode = look.bg;
  if (mode === 'keep') ctx.drawImage(src, x, y);
  else if (mode === 'colour') {
    ctx.fillStyle = look.bgc;
    ctx.fillRect(x, y, w, h);
  } else if (mode === 'gradient') {
    const g = ctx.createLinearGradient(0, y, 0, y + h);
    g.addColorStop(0, look.bgc);
    g.addColorStop(1, look.bgc2);
    ctx.fillStyle = g;
    ctx.fillRect(x, y, w, h);
  } else if (mode === 'image' && look.image) {
    const k = Math.max(w / look.image.width, h / look.image.height);
    const [iw, ih] = [look.image.width * k, look.image.height * k];
    ctx.drawImage(look.image, x + (w - iw) / 2, y + (h - ih) / 2, iw, ih);
  } else if (mode === 'grey') {
    l.cache.grey ??= greyOf(src);
    ctx.drawImage(l.cache.grey, x, y);
  } else if (mode === 'darken' || mode === 'lighten') {
    ctx.drawImage(src, x, y);
    ctx.globalAlpha = (look.amount / 100) * 0.85;
    ctx.fillStyle = mode === 'darken' ? '#000' : '#fff';
    ctx.fillRect(x, y, w, h);
  } else if (mode === 'blur') ctx.drawImage(blurOf(l, quick), x, y, w, h);
  ctx.restore();
}

/** Draws the layer's look into its pixels; the picture stays where it lies on the canvas. */
export function compose(ed, l, quick = false) {
  if (!l.mask) return;
  const { src, look } = l;
  const c = refined(l);
  const k = kOf(l);
  const p = look.bg === 'remove' ? Math.ceil(Math.max(look.outline, look.glow * 1.3, look.shadow * 1.7)) : 0;
  const [W, H] = [src.width + 2 * p, src.height + 2 * p];
  // The drawing is reused when no undo step holds it and its size fits.
  const reuse = l.work !== src && l.work.width === W && l.work.height === H && !ed.heldBySnapshot(l.work);
  const out = reuse ? l.work : newCanvas(W, H);
  const ctx = ctxOf(out);
  ctx.clearRect(0, 0, W, H);
  drawBackground(ctx, l, p, p, quick);
  const at = (s, dx = 0, dy = 0) => ctx.drawImage(s.canvas, p - s.off + dx, p - s.off + dy, s.w, s.h);
  if (look.shadow > 0) {
    ctx.globalAlpha = 0.5;
    at(stamp(l, look.shadowC, look.shadow * 0.5), look.shadow * 0.6, look.shadow * 0.6);
    ctx.globalAlpha = 1;
  }
  if (look.glow > 0) {
    const g = stamp(l, look.glowC, look.glow * 0.5);
    at(g);
    at(g);
  }
  if (look.outline > 0) at(stamp(l, look.outlineC, 0));
  const subj = copyCanvas(src);
  const s = ctxOf(subj);
  s.globalCompositeOperation = 'destination-in';
  s.imageSmoothingQuality = 'high';
  s.drawImage(c.stencil, 0, 0, src.width, src.height);
  if (look.silhouette) {
    s.globalCompositeOperation = 'source-in';
    s.fillStyle = look.silhouette;
    s.fillRect(0, 0, src.width, src.height);
  }
  ctx.drawImage(subj, p, p);
  ed.forget(out);
  l.work = out;
  l.pad = p;
  void k;
}

/** Gives a layer a subject mask; a previous look is kept (the subject found again). */
export function setSubject(ed, l, mask, from) {
  l.kind = 'image';
  l.spec = null;
  l.look = { ...LOOK, ...(l.look ?? {}), from };
  if (from === 'alpha' && !ALPHA_MODES.includes(l.look.bg)) l.look.bg = 'remove';
  l.mask = mask;
  l.cache = {};
  compose(ed, l);
}

/** Keeps the layer as it looks now, as plain pixels; Restore then brings the picture back where it lies. */
export function bake(l) {
  if (!l.mask) return;
  const src = newCanvas(l.work.width, l.work.height);
  ctxOf(src).drawImage(l.src, l.pad, l.pad);
  l.src = src;
  l.mask = null;
  l.look = null;
  l.pad = 0;
  l.cache = null;
}

// ---- turning, mirroring and cropping keep picture and mask together --------------------------

export function afterTurn(ed, l, quarter) {
  if (!l.mask) return;
  l.mask = maskRotate(l.mask, quarter);
  l.cache = {};
  compose(ed, l);
}

export function afterFlip(ed, l, across) {
  if (!l.mask) return;
  l.mask = maskFlip(l.mask, across);
  l.cache = {};
  compose(ed, l);
}

/** Crops a subject layer's picture and mask to a rectangle of its drawing; false when nothing is left. */
export function cropSubject(ed, l, r) {
  const x0 = Math.max(0, r.x - l.pad);
  const y0 = Math.max(0, r.y - l.pad);
  const x1 = Math.min(l.src.width, r.x + r.width - l.pad);
  const y1 = Math.min(l.src.height, r.y + r.height - l.pad);
  if (x1 - x0 < 1 || y1 - y0 < 1) {
    ed.msg(`That leaves nothing of ${l.name}.`);
    return false;
  }
  const centre = toCanvasPoint(l, l.pad + (x0 + x1) / 2, l.pad + (y0 + y1) / 2);
  const k = kOf(l);
  const srcPic = pictureOf(l.src);
  const cut = newCanvas(x1 - x0, y1 - y0);
  ctxOf(cut).drawImage(l.src, -x0, -y0);
  void srcPic;
  l.mask = maskCrop(l.mask, x0 / k, y0 / k, x1 / k, y1 / k);
  l.src = cut;
  l.cache = {};
  compose(ed, l);
  Object.assign(l.node, centre);
  return true;
}

// ---- erase and restore on the mask -----------------------------------------------------------

export function maskStrokeStart(ed, l, p, restore) {
  l.mask = newMask(l.mask.w, l.mask.h, l.mask.a.slice());
  const k = kOf(l);
  const r = Math.max(0.5, ed.s.brush / 2 / scaleOf(l) / k);
  const g = { kind: 'mask', layer: l, restore, r, k, last: null };
  maskStrokeTo(ed, g, p);
  return g;
}

export function maskStrokeTo(ed, g, p) {
  const l = g.layer;
  const lp = toLayerPoint(l, p.x, p.y);
  const at = { x: (lp.x - l.pad) / g.k, y: (lp.y - l.pad) / g.k };
  const step = Math.max(0.5, g.r / 3);
  const from = g.last ?? at;
  const n = Math.max(1, Math.ceil(Math.hypot(at.x - from.x, at.y - from.y) / step));
  const { w, h, a } = l.mask;
  for (let i = g.last ? 1 : 0; i <= n; i++) {
    const [cx, cy] = [from.x + ((at.x - from.x) * i) / n, from.y + ((at.y - from.y) * i) / n];
    const reach = g.r + 0.5;
    for (let y = Math.max(0, Math.floor(cy - reach)); y <= Math.min(h - 1, Math.ceil(cy + reach)); y++) {
      for (let x = Math.max(0, Math.floor(cx - reach)); x <= Math.min(w - 1, Math.ceil(cx + reach)); x++) {
        const cover = Math.min(1, Math.max(0, reach - Math.hypot(x + 0.5 - cx, y + 0.5 - cy)));
        if (!cover) continue;
        const v = Math.round(255 * cover);
        const i2 = y * w + x;
        a[i2] = g.restore ? Math.max(a[i2], v) : Math.min(a[i2], 255 - v);
      }
    }
  }
  g.last = at;
  // A new id each dab, so the caches see the change.
  l.mask = { ...l.mask, id: newMask(1, 1).id };
  if (!ed.maskFrame) {
    ed.maskFrame = requestAnimationFrame(() => {
      ed.maskFrame = 0;
      compose(ed, l, true);
      ed.drawStage();
    });
  }
}

export function maskStrokeEnd(ed, g) {
  compose(ed, g.layer);
}

// ---- panel and actions ---------------------------------------------------------------------

export function eraseHelp(ed, l, tool) {
  if (l.mask) {
    if (tool === 'erase') {
      const mode = BG_MODES.find(([m]) => m === l.look.bg);
      return `On this layer Erase changes the subject's outline: what you paint over becomes background (${l.look.bg === 'remove' ? 'removed' : mode[1].toLowerCase()}). Restore makes it subject again. [ and ] change the brush size.`;
    }
    return 'On this layer Restore adds what you paint over to the subject; Erase takes it away.';
  }
  if (tool === 'erase') {
    const kind = l.kind === 'text' ? 'text' : l.kind === 'shape' ? 'shape' : '';
    return `Paint over what should become transparent. Restore brings it back.${kind ? ` Erasing turns this ${kind} into a picture.` : ''} [ and ] change the brush size.`;
  }
  return 'Paint over erased or removed parts to bring them back as they were.';
}

const hex = (rgb) => `#${rgb.map((v) => v.toString(16).padStart(2, '0')).join('')}`;

export function panel(ed, l) {
  if (l.mask) return subjectPanel(ed, l);
  const rb = ed.opt.removeBackground;
  let html = `<h3>Subject and background</h3>`;
  if (rb) {
    html += `<p>${esc(ed.opt.aiLabel || 'The AI model finds the subject and removes the rest.')}</p><p>Then you can blur or change the background, add an outline, a shadow or a glow, lift the subject onto its own layer, or frame it.</p><div class="ie-row"><button type="button" class="ie-btn primary" data-ie="bg:find">Find the subject</button></div>`;
  } else {
    html += `<p>${esc(ed.opt.aiNote || 'The full package of Tarnwick adds an AI model that finds the subject in photos and scans. Here the background is removed by its colour.')}</p>`;
  }
  if (hasAlpha(pictureOf(l.work))) {
    html += `<h3>A cut-out picture</h3><p>${esc(l.name)} has transparent parts. Its outline can take an outline, a shadow, a glow or a new background.</p><div class="ie-row"><button type="button" class="ie-btn" data-ie="bg:outline">Use its outline</button></div>`;
  }
  const c = ed.s.pickColour ?? [255, 255, 255];
  html += `<h3>By colour</h3><p>best for logos and scans on a plain background.</p>
    <div class="ie-row"><span class="ie-sw" style="background:${hex(c)}" title="${hex(c)}"></span><button type="button" class="ie-btn" data-ie="bg:pick">Pick the colour</button></div>
    <label>Tolerance <input type="range" min="0" max="60" data-f="s.tol" value="${ed.s.tol}"></label>
    <label><input type="checkbox" data-f="s.edges"${ed.s.edges ? ' checked' : ''}> Only around the edges (keeps the same colour inside)</label>
    <div class="ie-row"><button type="button" class="ie-btn" data-ie="bg:colour">Remove this colour</button></div><p>Fix the edges with Erase and Restore.</p>`;
  return html;
}

function subjectPanel(ed, l) {
  const look = l.look;
  const { L, E } = limits(l.src);
  const range = (key, label, lo, hi) => `<label>${label} <input type="range" min="${lo}" max="${hi}" data-f="look.${key}" value="${look[key]}"> <span>${look[key]}</span></label>`;
  const colour = (key) => `<input type="color" data-f="look.${key}" value="${esc(/^#[0-9a-f]{6}$/i.test(look[key]) ? look[key] : '#000000')}" aria-label="Colour">`;
  const modes = (look.from === 'alpha' ? BG_MODES.filter(([m]) => ALPHA_MODES.includes(m)) : BG_MODES)
    .map(([m, label]) => `<button type="button" class="ie-btn${look.bg === m ? ' on' : ''}" data-ie="bg:mode" data-v="${m}">${label}</button>`).join('');
  let html = `<h3>Edges</h3>${range('grow', 'Grow or shrink', -E, E)}${range('soften', 'Soften', 0, E)}<p>Touch up with Erase and Restore: on this layer they change the subject's outline.</p>`;
  html += `<h3>Background</h3><div class="ie-row">${modes}</div>`;
  if (look.bg === 'blur') html += range('amount', 'Blur', 1, 100);
  if (look.bg === 'darken' || look.bg === 'lighten') html += range('amount', 'Amount', 1, 100);
  if (look.bg === 'colour') html += `<label>Colour ${colour('bgc')}</label>`;
  if (look.bg === 'gradient') html += `<label>Top ${colour('bgc')}</label><label>Bottom ${colour('bgc2')}</label>`;
  if (look.bg === 'image') html += `<p>${esc(look.imageName || '')}</p>${ed.opt.pick ? `<button type="button" class="ie-btn" data-ie="bg:image">${look.image ? 'Another image' : 'Choose an image'}</button>` : ''}`;
  html += `<h3>Subject</h3>${range('outline', 'Outline', 0, L)}${look.outline ? colour('outlineC') : ''}${range('shadow', 'Shadow', 0, L)}${look.shadow ? colour('shadowC') : ''}${range('glow', 'Glow', 0, L)}${look.glow ? colour('glowC') : ''}`;
  html += `<p>Fill with one colour</p><div class="ie-row">${colour('silhouette')}<button type="button" class="ie-btn${look.silhouette ? '' : ' on'}" data-ie="bg:silhouette" data-v="">None</button></div>`;
  if (look.bg !== 'remove' && (look.outline || look.shadow || look.glow)) html += `<p>The effects reach past the picture's edge when the background is removed.</p>`;
  if (look.from === 'ai') {
    const as = look.bg === 'remove' || look.bg === 'keep' ? '' : ' as it is now';
    html += `<h3>Its own layer</h3><p>Splits ${esc(l.name)} in two: the subject, and below it the background${as}. Then each moves on its own.</p>`;
    if (!as) html += `<label><input type="checkbox" data-f="s.fillGap"${ed.s.fillGap !== false ? ' checked' : ''}> Fill the gap behind the subject with the colours around it</label>`;
    html += '<div class="ie-row"><button type="button" class="ie-btn" data-ie="bg:lift">Lift the subject</button></div>';
  }
  html += `<h3>Framing</h3><label>Margin <input type="range" min="0" max="50" data-f="s.margin" value="${ed.s.margin ?? 10}"> %</label>
    <label><input type="checkbox" data-f="s.square"${ed.s.square ? ' checked' : ''}> Square (for an avatar or an icon)</label>
    <div class="ie-row"><button type="button" class="ie-btn" data-ie="bg:frame">Fit the canvas to the subject</button><button type="button" class="ie-btn" data-ie="bg:centre">Centre it on the canvas</button></div>`;
  if (ed.opt.removeBackground && look.from === 'ai') html += '<div class="ie-row"><button type="button" class="ie-btn" data-ie="bg:find">Find the subject again</button></div>';
  html += '<div class="ie-row"><button type="button" class="ie-btn" data-ie="bg:plain">Keep as a plain picture</button></div><p>A plain picture keeps how it looks now; its edges, background and effects can\'t be changed any more.</p>';
  return html;
}

/** A slider or colour of the look: one undo step per visit, drawn quick while it moves. */
export function field(ed, l, key, el, done) {
  if (!l?.mask) return;
  ed.commitOnce(`look:${key}:${l.id}`);
  l.look[key] = el.type === 'range' || el.type === 'number' ? Number(el.value) : el.value;
  if (done) {
    ed.fieldVisit = null;
    ed.run('Drawing…', async () => compose(ed, l));
    return;
  }
  if (ed.lookFrame) return;
  ed.lookFrame = requestAnimationFrame(() => {
    ed.lookFrame = 0;
    compose(ed, l, true);
    ed.drawStage();
  });
}

/** The subject's box on the canvas (values above 8 of the refined mask), or null. */
function subjectBox(l) {
  const c = refined(l);
  const b = maskBox(c.refined, FRAME_THRESHOLD);
  if (!b) return null;
  const k = kOf(l);
  const widen = l.look.bg === 'remove' ? l.look.outline : 0;
  const [x0, y0, x1, y1] = [b.x * k + l.pad - widen, b.y * k + l.pad - widen, (b.x + b.width) * k + l.pad + widen, (b.y + b.height) * k + l.pad + widen];
  const pts = [[x0, y0], [x1, y0], [x0, y1], [x1, y1]].map(([x, y]) => toCanvasPoint(l, x, y));
  const xs = pts.map((p) => p.x);
  const ys = pts.map((p) => p.y);
  return { x: Math.min(...xs), y: Math.min(...ys), width: Math.max(...xs) - Math.min(...xs), height: Math.max(...ys) - Math.min(...ys) };
}

export function action(ed, arg, v) {
  const l = ed.sel();
  if (!l) return;
  const acts = {
    find: () => ed.run('Finding the subject… This can take a little while.', async () => {
      const picture = l.mask && l.look.from === 'ai' ? l.src : l.work;
      const answer = await ed.opt.removeBackground(picture);
      ed.commit();
      if (l.mask && l.look.from === 'alpha') bake(l);
      if (!l.mask) {
        ed.makePlain(l);
        l.src = l.work;
      }
      const size = maskSize(l.src.width, l.src.height);
      setSubject(ed, l, maskFrom(pictureOf(answer), size.w, size.h, false), 'ai');
    }),
    outline: () => ed.run('Reading the outline…', async () => {
      ed.commit();
      bake(l);
      ed.makePlain(l);
      const pic = pictureOf(l.work);
      const size = maskSize(pic.width, pic.height);
      const mask = maskFrom(pic, size.w, size.h, true);
      l.src = canvasOf(opaque(pic));
      setSubject(ed, l, mask, 'alpha');
    }),
    pick: () => {
      ed.picking = true;
      ed.msg(`Click the colour to remove in ${l.name}.`);
    },
    colour: () => ed.run('Removing the colour…', async () => {
      ed.commit();
      bake(l);
      ed.makePlain(l);
      l.work = canvasOf(removeColour(pictureOf(l.work), ed.s.pickColour ?? [255, 255, 255], ed.s.tol, ed.s.edges));
    }),
    mode: () => {
      if (!l.mask) return;
      if (v === 'image' && !l.look.image) return chooseImage(ed, l);
      ed.run('Drawing the background…', async () => {
        ed.commit();
        l.look.bg = v;
        compose(ed, l);
      });
    },
    image: () => chooseImage(ed, l),
    silhouette: () => {
      ed.commit();
      l.look.silhouette = v ?? '';
      compose(ed, l);
      ed.redraw();
    },
    plain: () => {
      ed.commit();
      bake(l);
      ed.redraw();
    },
    lift: () => lift(ed, l),
    frame: () => frame(ed, l),
    centre: () => {
      const box = l.mask ? subjectBox(l) : null;
      if (!box) return ed.msg('There is no subject to centre.');
      ed.commit();
      l.node.x += ed.s.W / 2 - (box.x + box.width / 2);
      l.node.y += ed.s.H / 2 - (box.y + box.height / 2);
      ed.redraw();
    },
  };
  acts[arg]?.();
  if (arg === 'pick') ed.drawPanel();
}

async function chooseImage(ed, l) {
  if (!ed.opt.pick) return;
  try {
    const picked = await ed.opt.pick();
    if (!picked) return;
    const info = typeof picked === 'string' ? { url: picked } : picked;
    const image = await toCanvas(info.url, info.type);
    ed.commit();
    Object.assign(l.look, { bg: 'image', image, imageId: (l.look.imageId || 0) + 1, imageName: info.name || 'Image' });
    l.cache = {};
    compose(ed, l);
    ed.redraw();
  } catch (e) {
    ed.msg(`Could not use the image: ${e?.message ?? e}`);
  }
}

function lift(ed, l) {
  if (!l.mask) return;
  if (l.look.from === 'alpha') return ed.msg(`${l.name} has no background to lift it from.`);
  const fill = (l.look.bg === 'remove' || l.look.bg === 'keep') && ed.s.fillGap !== false;
  ed.run(fill ? 'Lifting the subject and filling the gap…' : 'Lifting the subject…', async () => {
    ed.commit();
    const src = l.src;
    let back;
    if (l.look.bg === 'remove' || l.look.bg === 'keep') {
      const mask = l.mask;
      const cut = canvasOf(withoutSubject(pictureOf(src), mask, fill ? widenOf(mask) : 0));
      if (fill) {
        back = scaledCanvas(canvasOf(fillGaps(pictureOf(cut), LIFT_FILL_MOST)), src.width, src.height);
        ctxOf(back).drawImage(cut, 0, 0);
      } else back = cut;
    } else {
      back = newCanvas(src.width, src.height);
      drawBackground(ctxOf(back), l, 0, 0, false);
    }
    const base = baseName(l.name);
    const centre = toCanvasPoint(l, l.work.width / 2, l.work.height / 2);
    const layer = newLayer('image', `${base} (background)`, back, centre.x, centre.y);
    Object.assign(layer.node, { ...l.node });
    const at = ed.layers.indexOf(l);
    ed.layers.splice(at, 0, layer);
    l.name = `${base} (subject)`;
    l.look.bg = 'remove';
    compose(ed, l);
  });
}

function frame(ed, l) {
  const box = l.mask ? subjectBox(l) : null;
  if (!box) return ed.msg('There is no subject to frame.');
  ed.commit();
  const margin = Math.max(box.width, box.height) * ((ed.s.margin ?? 10) / 100);
  let [w, h] = [box.width + 2 * margin, box.height + 2 * margin];
  if (ed.s.square) w = h = Math.max(w, h);
  w = Math.min(MAX_SIDE, Math.max(1, Math.round(w)));
  h = Math.min(MAX_SIDE, Math.max(1, Math.round(h)));
  const [dx, dy] = [w / 2 - (box.x + box.width / 2), h / 2 - (box.y + box.height / 2)];
  for (const x of ed.layers) {
    x.node.x += dx;
    x.node.y += dy;
  }
  ed.s.W = w;
  ed.s.H = h;
  ed.fit();
  ed.redraw();
}

export { boxOf, placeLocal, loadImage };
