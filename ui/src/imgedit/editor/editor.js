// The image editor dialog: one picture built from layers on a canvas, shown on a Konva stage,
// with the tool rail, the side panel of the current tool above the layer list, and the foot that
// saves the canvas as a new encoded image. One editor is open at a time; everything it holds is
// dropped when it closes.

import { PATHS } from 'tarnwick:editor-icon-paths';
import {
  UNREADABLE, canvasOf, copyCanvas, ctxOf, drawShape, drawText, encodeWithin, loadImage, newCanvas, pictureOf,
  scaledCanvas, toCanvas,
} from '../canvas.js';
import { adjust, autoLevels, isAdjusted, ADJ } from '../pixels/adjust.js';
import { hasAlpha, opaqueBox } from '../pixels/alpha.js';
import { borderColour } from '../pixels/border-colour.js';
import { encodeNote } from '../pixels/encode.js';
import { removeColour } from '../pixels/remove-colour.js';
import { fitSize, MAX_SIDE } from '../pixels/sizes.js';
import { crop as cropPicture, flip as flipPicture, rotate as rotatePicture } from '../pixels/transform.js';
import { makeHistory } from './history.js';
import { escapeStep, keyCommand } from './keys.js';
import { boxOf, drawingName, inside, layerMeta, newLayer, placeLocal, scaleOf, snapLayer, toCanvasPoint, toLayerPoint } from './layers.js';
import { EDITOR_CSS } from './styles.js';
import * as subject from './subject.js';

export const TOOLS = Object.freeze([
  { id: 'move', icon: 'mouse-pointer-2', tip: 'Select and move', key: 'V' },
  { id: 'hand', icon: 'hand', tip: 'Pan', key: 'H' },
  { id: 'crop', icon: 'crop', tip: 'Crop', key: 'C' },
  { id: 'canvas', icon: 'frame', tip: 'Canvas: size and background' },
  null,
  { id: 'text', icon: 'type', tip: 'Text', key: 'T' },
  { id: 'paint', icon: 'paintbrush', tip: 'Brush', key: 'B' },
  { id: 'shape', icon: 'shapes', tip: 'Lines and shapes', key: 'U' },
  null,
  { id: 'bg', icon: 'wand-sparkles', tip: 'Subject and background' },
  { id: 'adjust', icon: 'sliders-horizontal', tip: 'Adjust: light, colour, sharpness', key: 'A' },
  { id: 'erase', icon: 'eraser', tip: 'Erase', key: 'E' },
  { id: 'restore', icon: 'history', tip: 'Restore', key: 'R' },
  null,
  { id: 'add', icon: 'image-plus', tip: 'Add an image from the library' },
]);

export const SWATCHES = Object.freeze(['#000000', '#FFFFFF', '#16233B', '#D92D20', '#F79009', '#FDE047', '#12B76A', '#2378D6', '#7A5AF8']);

const MIN_ZOOM = 0.02;
const MAX_ZOOM = 16;
const FIT_ROOM = 24;
const DRAG_START = 2;
const SHAPE_START = 3;
const GHOST_OPACITY = 0.3;
const CHECKER = 8;
const HANDLE_BLUE = '#2378D6';
const CANVAS_CHOICE = '#16233b';
const SMALL_DRAW = 0.7;
const WAIT_DRAWN_MS = 30;
const NAME_MOST = 120;
// Pictures above this many pixels get small display copies when shown at under half their size.
const SMALL_VIEW_PIXELS = 1000000;
const MOST_HALVINGS = 6;

export const TEXTS = Object.freeze({
  noLibs: 'The image editor did not load.',
  noName: 'Give the new image a name.',
  empty: 'The canvas is empty: show or add a layer first.',
  notSaved: 'The picture could not be saved.',
  discard: 'Discard your changes to this image?',
  chooseLayer: 'Choose a layer to paint on, in the list of layers.',
  textNoMirror: 'Text is not mirrored; turn it instead.',
  sizeRange: `Use a size from 1 to ${MAX_SIDE} px.`,
  nothingOnCanvas: 'There is nothing on the canvas.',
  alreadyFits: 'The canvas already fits the picture.',
  scaleNote: 'Smaller images make smaller PDFs. A logo rarely needs more than 1200 px.',
  noLayers: 'No layers. Add an image from the library.',
});

const esc = (s) => String(s ?? '').replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
const icon = (name) => (PATHS[name] ? `<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${PATHS[name]}"/></svg>` : '');
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const nextFrame = () => new Promise((r) => requestAnimationFrame(() => r()));
const wait = (ms) => new Promise((r) => setTimeout(r, ms));

let stylesAdded = false;
const fontCssAdded = new Set();

function addStyles(libs, fontCss) {
  if (!stylesAdded) {
    const style = document.createElement('style');
    style.textContent = `${libs.cropperCss ?? ''}\n${EDITOR_CSS}`;
    document.head.append(style);
    stylesAdded = true;
  }
  if (fontCss && !fontCssAdded.has(fontCss)) {
    const style = document.createElement('style');
    style.textContent = fontCss;
    document.head.append(style);
    fontCssAdded.add(fontCss);
  }
}

async function loadFonts(families) {
  if (!document.fonts?.load) return;
  const faces = [];
  for (const f of families) for (const w of ['400', '700']) for (const s of ['', 'italic ']) faces.push(`${s}${w} 16px "${f}"`);
  await Promise.all(faces.map((face) => document.fonts.load(face).catch(() => null)));
}

/** The webview's own confirmation, replaced by the media page with its own question. */
let confirmFn = (text) => Promise.resolve(globalThis.confirm ? globalThis.confirm(text) : true);
export const confirm = (text) => confirmFn(text);
export function setConfirm(fn) {
  confirmFn = typeof fn === 'function' ? fn : confirmFn;
}

let current = null;

/** The open editor's state, for end-to-end tests only. */
export const openEditor = () => current;

/**
 * Opens the editor on one image; resolves to { blob, type, name, w, h, note } or null when the
 * person cancels. Rejects when the libraries are missing or the image does not load.
 */
export async function open(options = {}) {
  const libs = globalThis.TarnwickImageLibs;
  if (!libs?.Konva) throw new Error(TEXTS.noLibs);
  if (current) current.close(null);
  addStyles(libs, options.fontCss);
  const first = await toCanvas(options.url, options.type);
  const families = [...new Set([...(options.families?.length ? options.families : ['Arial']), 'Georgia', 'Courier New'])];
  await loadFonts(families);
  return new Promise((resolve) => {
    current = new Editor(libs, options, first, families, resolve);
  });
}

class Editor {
  constructor(libs, options, first, families, resolve) {
    this.libs = libs;
    this.K = libs.Konva;
    this.opt = options;
    this.resolve = resolve;
    this.families = families;
    const short = Math.min(first.width, first.height);
    this.s = {
      W: first.width,
      H: first.height,
      bg: '',
      layers: [],
      sel: null,
      canvasSel: false,
      tool: 'move',
      brush: 40,
      tol: 12,
      edges: true,
      pickColour: null,
      keepRatio: true,
      sizeMode: 'space',
      anchor: 4,
      paint: { colour: '#D92D20', size: Math.max(4, Math.round(short / 80)), opacity: 100 },
      shape: { type: 'arrow', colour: '#D92D20', width: Math.max(2, Math.round(short / 150)), fill: '', dash: false },
      text: { family: families[0], size: Math.max(16, Math.round(short / 10)), bold: true, italic: false, colour: '#16233B', align: 'left' },
      changed: false,
    };
    this.history = makeHistory();
    this.picking = false;
    this.cropper = null;
    this.busy = false;
    this.zoom = 1;
    this.fieldVisit = null;
    this.nudging = false;
    this.spaceHeld = false;
    this.thumbs = new WeakMap();
    this.views = new WeakMap();
    this.smalls = new WeakMap();
    const layer = newLayer('image', options.name || 'Image', first, first.width / 2, first.height / 2);
    this.s.layers.push(layer);
    this.s.sel = layer.id;
    this.s.pickColour = borderColour(pictureOf(first));
    this.build();
    this.fit();
    requestAnimationFrame(() => this.fit());
  }

  // ---- the dialog --------------------------------------------------------------------------

  build() {
    const d = document.createElement('dialog');
    d.className = 'ie';
    d.setAttribute('aria-label', 'Edit image');
    d.tabIndex = -1;
    const rail = TOOLS.map((t) => (t ? `<button type="button" class="ie-ib" data-tool="${t.id}" title="${esc(t.tip)}${t.key ? ` (${t.key})` : ''}" aria-label="${esc(t.tip)}">${icon(t.icon)}</button>` : '<hr>')).join('');
    d.innerHTML = `
      <div class="ie-head"><h2>${esc(`Edit ${this.opt.name ?? ''}`)}</h2>
        <button type="button" class="ie-ib" data-ie="undo" title="Undo (Ctrl+Z)" aria-label="Undo">${icon('undo-2')}</button>
        <button type="button" class="ie-ib" data-ie="redo" title="Redo (Ctrl+Y)" aria-label="Redo">${icon('redo-2')}</button>
        <button type="button" class="ie-ib" data-ie="zoom-out" title="Zoom out (-)" aria-label="Zoom out">${icon('zoom-out')}</button>
        <span class="ie-zoom"></span>
        <button type="button" class="ie-ib" data-ie="zoom-in" title="Zoom in (+)" aria-label="Zoom in">${icon('zoom-in')}</button>
        <button type="button" class="ie-ib" data-ie="fit" title="Fit the canvas in view (Ctrl+0)" aria-label="Fit the canvas in view">${icon('maximize')}</button>
      </div>
      <div class="ie-body">
        <div class="ie-rail">${rail}</div>
        <div class="ie-stagewrap"><div class="ie-stage"></div><div class="ie-cropbox" hidden></div><div class="ie-busy" hidden><span></span></div></div>
        <div class="ie-side"><div class="ie-panel"></div><div class="ie-layers"></div></div>
      </div>
      <div class="ie-foot">
        <label>Save as <input type="text" class="ie-name" maxlength="${NAME_MOST}"></label>
        <span class="ie-msg" role="status"></span><span class="ie-size"></span>
        <button type="button" class="ie-btn" data-ie="cancel">Cancel</button>
        <button type="button" class="ie-btn primary" data-ie="save">Save as new image</button>
      </div>`;
    document.body.append(d);
    this.d = d;
    this.q = (css) => d.querySelector(css);
    this.q('.ie-name').value = `${this.opt.name || 'Image'} (edited)`;
    // Escape is the dialog's cancel: the key handler decides what it ends, never the dialog.
    d.addEventListener('cancel', (e) => e.preventDefault());
    d.addEventListener('click', (e) => this.onClick(e));
    // A row of the layer list is chosen as it is pressed: leaving a field may redraw the list
    // before the click would arrive.
    d.addEventListener('pointerdown', (e) => this.onRowPress(e));
    d.addEventListener('change', (e) => this.onField(e, true));
    d.addEventListener('input', (e) => this.onField(e, false));
    d.addEventListener('focusout', (e) => {
      if (e.target?.dataset?.f) this.fieldVisit = null;
    });
    d.addEventListener('keydown', (e) => this.onKey(e));
    d.addEventListener('keyup', (e) => {
      if (e.key === ' ') this.spaceHeld = false;
      if (e.key.startsWith('Arrow')) this.nudging = false;
    });
    d.showModal();
    this.buildStage();
    this.redraw();
    d.focus();
  }

  buildStage() {
    const K = this.K;
    const box = this.q('.ie-stage');
    this.stage = new K.Stage({ container: box, width: box.clientWidth || 800, height: box.clientHeight || 600 });
    this.base = new K.Layer();
    this.ghosts = new K.Group({ opacity: GHOST_OPACITY, listening: false });
    this.board = new K.Rect({ x: 0, y: 0, listening: false });
    this.content = new K.Group({ listening: false });
    this.frame = new K.Rect({ stroke: '#667085', strokeWidth: 1, strokeScaleEnabled: false, listening: false });
    this.base.add(this.ghosts, this.board, this.content, this.frame);
    this.top = new K.Layer();
    this.canvasBox = new K.Rect({ x: 0, y: 0, fill: 'rgba(0,0,0,0)', listening: true });
    this.tr = new K.Transformer({
      rotationSnaps: [0, 90, 180, 270],
      rotationSnapTolerance: 4,
      anchorSize: 9,
      anchorStroke: HANDLE_BLUE,
      borderStroke: HANDLE_BLUE,
      anchorFill: '#fff',
      ignoreStroke: true,
    });
    this.cursor = new K.Circle({ stroke: '#16233b', strokeWidth: 1, dash: [4, 3], strokeScaleEnabled: false, listening: false, visible: false });
    this.proxy = new K.Rect({ fill: 'rgba(0,0,0,0)' });
    this.top.add(this.proxy, this.canvasBox, this.tr, this.cursor);
    this.stage.add(this.base, this.top);
    this.tr.on('transformstart', () => this.commit());
    this.tr.on('transformend', () => this.endTransform());
    this.stage.on('pointerdown', (e) => this.pointerDown(e));
    this.stage.on('dblclick dbltap', () => this.doubleClick());
    this.stage.on('wheel', (e) => this.wheel(e));
    this.onMove = (e) => this.pointerMove(e);
    this.onUp = (e) => this.pointerUp(e);
    window.addEventListener('pointermove', this.onMove);
    window.addEventListener('pointerup', this.onUp);
    this.stage.container().addEventListener('pointerleave', () => {
      this.cursor.visible(false);
      this.top.batchDraw();
    });
    this.resizer = new ResizeObserver(() => {
      this.stage.size({ width: box.clientWidth, height: box.clientHeight });
      this.drawStage();
    });
    this.resizer.observe(box);
    // The checkerboard under a transparent canvas: squares of CHECKER screen pixels at any zoom.
    const tile = newCanvas(CHECKER * 2, CHECKER * 2);
    const t = ctxOf(tile);
    t.fillStyle = '#fff';
    t.fillRect(0, 0, CHECKER * 2, CHECKER * 2);
    t.fillStyle = '#E9EDF3';
    t.fillRect(CHECKER, 0, CHECKER, CHECKER);
    t.fillRect(0, CHECKER, CHECKER, CHECKER);
    this.checker = tile;
  }

  // ---- state helpers -----------------------------------------------------------------------

  get layers() {
    return this.s.layers;
  }

  sel() {
    return this.layers.find((l) => l.id === this.s.sel) ?? null;
  }

  msg(text) {
    this.q('.ie-msg').textContent = text ?? '';
  }

  typing() {
    const a = document.activeElement;
    return !!a && this.d.contains(a) && (a.tagName === 'TEXTAREA' || (a.tagName === 'INPUT' && !['checkbox', 'radio', 'range', 'color', 'button'].includes(a.type)) || a.tagName === 'SELECT');
  }

  snapshot() {
    const s = this.s;
    return { W: s.W, H: s.H, bg: s.bg, sel: s.sel, canvasSel: s.canvasSel, layers: s.layers.map(snapLayer) };
  }

  restoreSnap(snap) {
    Object.assign(this.s, { W: snap.W, H: snap.H, bg: snap.bg, sel: snap.sel, canvasSel: snap.canvasSel, layers: snap.layers.map(snapLayer) });
  }

  /** Whether an undo or redo step holds this pixel canvas (then it is never drawn over). */
  heldBySnapshot(canvas) {
    return this.history.some((snap) => snap.layers.some((l) => l.work === canvas || l.src === canvas));
  }

  /** Keeps the state before a change. */
  commit() {
    this.history.commit(this.snapshot());
    this.s.changed = true;
    this.msg('');
  }

  /** One undo step per visit of a field that changes continuously. */
  commitOnce(key) {
    if (this.fieldVisit === key) return;
    this.fieldVisit = key;
    this.commit();
  }

  undo() {
    if (this.busy) return;
    this.endCrop();
    const snap = this.history.undo(this.snapshot());
    if (!snap) return;
    this.restoreSnap(snap);
    this.fieldVisit = null;
    this.redraw();
  }

  redo() {
    if (this.busy) return;
    this.endCrop();
    const snap = this.history.redo(this.snapshot());
    if (!snap) return;
    this.restoreSnap(snap);
    this.fieldVisit = null;
    this.redraw();
  }

  /** Runs a long operation under a dimmed label; its error goes to the message line. */
  async run(label, work) {
    if (this.busy) return;
    this.busy = true;
    const cover = this.q('.ie-busy');
    cover.querySelector('span').textContent = label;
    cover.hidden = false;
    await wait(WAIT_DRAWN_MS);
    try {
      await work();
    } catch (e) {
      this.msg(String(e?.message ?? e));
    } finally {
      cover.hidden = true;
      this.busy = false;
      this.redraw();
      this.d.focus();
    }
  }

  // ---- view of a layer: its pixels with its adjustments ----------------------------------------

  viewOf(l, quick) {
    if (!l.adj || !isAdjusted(l.adj)) return l.work;
    const key = JSON.stringify(l.adj) + (quick ? 'q' : '');
    const kept = this.views.get(l.work);
    if (kept?.key === key) return kept.canvas;
    if (!quick && kept?.key === `${JSON.stringify(l.adj)}q`) this.views.delete(l.work);
    let srcCanvas = l.work;
    if (quick) {
      const { w, h } = fitSize(l.work.width, l.work.height, 800);
      srcCanvas = scaledCanvas(l.work, w, h);
    }
    const canvas = canvasOf(adjust(pictureOf(srcCanvas), l.adj));
    this.views.set(l.work, { key, canvas });
    return canvas;
  }

  /**
   * What the stage draws for a large picture shown small: a copy halved as often as it stays at
   * least as large as on screen, made once per zoom level. Drawing 12 megapixels scaled down on
   * every frame would stall brushes and panning.
   */
  displayOf(l, view) {
    const k = this.zoom * Math.max(Math.abs(l.node.scaleX), Math.abs(l.node.scaleY));
    if (k >= 0.5 || view.width * view.height < SMALL_VIEW_PIXELS) return view;
    const f = 2 ** Math.min(MOST_HALVINGS, Math.floor(Math.log2(1 / k)));
    const kept = this.smalls.get(view);
    if (kept?.f === f) return kept.canvas;
    const canvas = scaledCanvas(view, view.width / f, view.height / f);
    this.smalls.set(view, { f, canvas });
    return canvas;
  }

  /** Brings a changed region of a layer's pixels into its small display copy. */
  touchDisplay(l, x0, y0, x1, y1) {
    const kept = this.smalls.get(l.work);
    if (!kept) return;
    const f = kept.f;
    const [sx0, sy0] = [Math.max(0, Math.floor(x0 / f) - 1), Math.max(0, Math.floor(y0 / f) - 1)];
    const [sx1, sy1] = [Math.min(kept.canvas.width, Math.ceil(x1 / f) + 1), Math.min(kept.canvas.height, Math.ceil(y1 / f) + 1)];
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const c = ctxOf(kept.canvas);
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = 'high';
    c.clearRect(sx0, sy0, sx1 - sx0, sy1 - sy0);
    c.drawImage(l.work, sx0 * f, sy0 * f, (sx1 - sx0) * f, (sy1 - sy0) * f, sx0, sy0, sx1 - sx0, sy1 - sy0);
  }

  /** Drops what was derived from a canvas that is drawn over in place. */
  forget(canvas) {
    this.views.delete(canvas);
    this.thumbs.delete(canvas);
    this.smalls.delete(canvas);
  }

  // ---- drawing the stage -------------------------------------------------------------------

  redraw() {
    this.drawStage();
    this.drawPanel();
    this.drawLayers();
    this.drawHead();
  }

  drawHead() {
    this.q('[data-ie=undo]').disabled = !this.history.canUndo;
    this.q('[data-ie=redo]').disabled = !this.history.canRedo;
    this.q('.ie-zoom').textContent = `${Math.round(this.zoom * 100)} %`;
    this.q('.ie-size').textContent = `${this.s.W} × ${this.s.H} px`;
    for (const b of this.d.querySelectorAll('[data-tool]')) {
      b.classList.toggle('on', b.dataset.tool === this.s.tool);
      if (b.dataset.tool === 'add') b.hidden = !this.opt.pick;
    }
  }

  nodeAttrs(l, view) {
    const n = l.node;
    return {
      image: view,
      x: n.x,
      y: n.y,
      width: l.work.width,
      height: l.work.height,
      offsetX: l.work.width / 2,
      offsetY: l.work.height / 2,
      scaleX: n.scaleX,
      scaleY: n.scaleY,
      rotation: n.rotation,
      opacity: n.opacity,
      visible: n.visible,
    };
  }

  drawStage(quick) {
    const K = this.K;
    const { W, H } = this.s;
    this.content.clipFunc((ctx) => ctx.rect(0, 0, W, H));
    this.content.destroyChildren();
    this.ghosts.destroyChildren();
    this.nodes = new Map();
    for (const l of this.layers) {
      const view = this.displayOf(l, this.viewOf(l, quick));
      const node = new K.Image(this.nodeAttrs(l, view));
      this.nodes.set(l.id, node);
      this.content.add(node);
      // Past the canvas edge layers show faintly; one wholly inside needs no faint copy.
      const b = boxOf(l);
      if (b.x < 0 || b.y < 0 || b.x + b.width > W || b.y + b.height > H) this.ghosts.add(new K.Image(this.nodeAttrs(l, view)));
    }
    this.board.size({ width: W, height: H });
    if (this.s.bg) {
      this.board.fillPatternImage(null);
      this.board.fill(this.s.bg);
    } else {
      this.board.fill(null);
      this.board.fillPatternImage(this.checker);
      this.board.fillPatternScale({ x: 1 / this.zoom, y: 1 / this.zoom });
      this.board.fillPatternRepeat('repeat');
    }
    this.frame.size({ width: W, height: H });
    this.canvasBox.size({ width: W, height: H });
    this.placeHandles();
    this.base.batchDraw();
    this.top.batchDraw();
  }

  handlesFor(l) {
    if (!l || !l.node.visible || l.locked) return false;
    const t = this.s.tool;
    return t === 'move' || (t === 'text' && l.kind === 'text') || (t === 'shape' && l.kind === 'shape');
  }

  placeHandles() {
    const l = this.sel();
    this.proxy.visible(false);
    if (this.s.canvasSel && this.s.tool === 'move' && !this.cropper) {
      this.canvasBox.setAttrs({ x: 0, y: 0, scaleX: 1, scaleY: 1, width: this.s.W, height: this.s.H });
      this.tr.setAttrs({ rotateEnabled: false, keepRatio: this.s.sizeMode === 'scale', enabledAnchors: ['top-left', 'top-center', 'top-right', 'middle-right', 'middle-left', 'bottom-left', 'bottom-center', 'bottom-right'], flipEnabled: false });
      this.tr.nodes([this.canvasBox]);
      this.trTarget = 'canvas';
    } else if (this.handlesFor(l) && !this.cropper) {
      // Handles work on a stand-in of the layer on the top stage layer, so the picture itself
      // stays cut at the canvas edge.
      this.proxy.setAttrs({ ...this.nodeAttrs(l, null), image: undefined, visible: true });
      this.proxy.visible(true);
      const text = l.kind === 'text';
      this.tr.setAttrs({
        rotateEnabled: true,
        keepRatio: l.kind !== 'shape',
        shiftBehavior: l.kind === 'shape' ? 'default' : 'inverted',
        enabledAnchors: text ? ['top-left', 'top-right', 'bottom-left', 'bottom-right'] : ['top-left', 'top-center', 'top-right', 'middle-right', 'middle-left', 'bottom-left', 'bottom-center', 'bottom-right'],
        flipEnabled: !text,
      });
      this.tr.nodes([this.proxy]);
      this.trTarget = l.id;
    } else {
      this.tr.nodes([]);
      this.trTarget = null;
    }
  }

  endTransform() {
    if (this.trTarget === 'canvas') {
      const b = this.canvasBox;
      const w = clamp(Math.round(b.width() * b.scaleX()), 1, MAX_SIDE);
      const h = clamp(Math.round(b.height() * b.scaleY()), 1, MAX_SIDE);
      this.resizeCanvas(w, h, { x: b.x(), y: b.y() });
      this.redraw();
      return;
    }
    const l = this.sel();
    if (!l) return;
    const p = this.proxy;
    Object.assign(l.node, { x: p.x(), y: p.y(), scaleX: p.scaleX(), scaleY: p.scaleY(), rotation: p.rotation() });
    this.sharpen(l);
    this.redraw();
  }

  /** A text or shape scaled by handles or sizes is drawn again sharp at scale 1. */
  sharpen(l) {
    const { scaleX, scaleY } = l.node;
    if (l.kind !== 'text' && l.kind !== 'shape') return;
    if (Math.abs(Math.abs(scaleX) - 1) < 1e-9 && Math.abs(Math.abs(scaleY) - 1) < 1e-9) return;
    if (l.kind === 'text') {
      l.spec.size = Math.max(4, Math.round(l.spec.size * Math.sqrt(Math.abs(scaleX * scaleY)) * 10) / 10);
    } else {
      l.spec.dx *= Math.abs(scaleX);
      l.spec.dy *= Math.abs(scaleY);
    }
    const centre = { x: l.node.x, y: l.node.y };
    l.node.scaleX = Math.sign(scaleX) || 1;
    l.node.scaleY = Math.sign(scaleY) || 1;
    this.redrawSpec(l, centre);
  }

  /** Draws a text or shape layer again from its settings; a shape keeps its start point. */
  redrawSpec(l, centre) {
    if (l.kind === 'text') {
      const at = centre ?? toCanvasPoint(l, 0, l.work.height / 2);
      l.work = drawText(l.spec);
      l.src = l.work;
      if (centre) Object.assign(l.node, centre);
      else placeLocal(l, 0, l.work.height / 2, at);
    } else if (l.kind === 'shape') {
      const at = centre ? null : toCanvasPoint(l, l.start.x, l.start.y);
      const { canvas, start } = drawShape(l.spec);
      l.work = canvas;
      l.src = canvas;
      l.start = start;
      if (centre) Object.assign(l.node, centre);
      else placeLocal(l, start.x, start.y, at);
    }
  }

  // ---- zoom and view -------------------------------------------------------------------------

  setZoom(z, around) {
    const old = this.zoom;
    const zoom = clamp(z, MIN_ZOOM, MAX_ZOOM);
    const p = around ?? { x: this.stage.width() / 2, y: this.stage.height() / 2 };
    const at = { x: (p.x - this.stage.x()) / old, y: (p.y - this.stage.y()) / old };
    this.zoom = zoom;
    this.stage.scale({ x: zoom, y: zoom });
    this.stage.position({ x: p.x - at.x * zoom, y: p.y - at.y * zoom });
    this.drawStage();
    this.drawHead();
  }

  fit() {
    const { W, H } = this.s;
    const [sw, sh] = [this.stage.width(), this.stage.height()];
    const zoom = clamp(Math.min(1, (sw - 2 * FIT_ROOM) / W, (sh - 2 * FIT_ROOM) / H), MIN_ZOOM, MAX_ZOOM);
    this.zoom = zoom;
    this.stage.scale({ x: zoom, y: zoom });
    this.stage.position({ x: (sw - W * zoom) / 2, y: (sh - H * zoom) / 2 });
    this.drawStage();
    this.drawHead();
  }

  wheel(e) {
    e.evt.preventDefault();
    this.setZoom(this.zoom * (e.evt.deltaY > 0 ? 0.9 : 1.1), this.stage.getPointerPosition());
  }

  canvasPoint(evt) {
    const r = this.stage.container().getBoundingClientRect();
    return { x: (evt.clientX - r.left - this.stage.x()) / this.zoom, y: (evt.clientY - r.top - this.stage.y()) / this.zoom };
  }

  // ---- pointer on the stage ------------------------------------------------------------------

  layerAt(p) {
    for (let i = this.layers.length - 1; i >= 0; i--) {
      const l = this.layers[i];
      if (!l.node.visible || l.locked || !inside(l, p.x, p.y)) continue;
      if (l.kind === 'text' || l.kind === 'shape') return l;
      const lp = toLayerPoint(l, p.x, p.y);
      const a = ctxOf(l.work).getImageData(Math.floor(lp.x), Math.floor(lp.y), 1, 1).data[3];
      if (a > 10) return l;
    }
    const s = this.sel();
    return s && s.node.visible && !s.locked && inside(s, p.x, p.y) ? s : null;
  }

  onCanvas(p) {
    return p.x >= 0 && p.y >= 0 && p.x < this.s.W && p.y < this.s.H;
  }

  pointerDown(e) {
    if (this.busy || this.cropper) return;
    if (e.target?.getParent?.() === this.tr) return;
    const evt = e.evt;
    if (evt.button === 2) return;
    const p = this.canvasPoint(evt);
    const screen = { x: evt.clientX, y: evt.clientY };
    const tool = this.s.tool;
    if (this.picking) {
      const l = this.sel();
      if (l && inside(l, p.x, p.y)) {
        const lp = toLayerPoint(l, p.x, p.y);
        const px = ctxOf(l.work).getImageData(Math.floor(lp.x), Math.floor(lp.y), 1, 1).data;
        this.s.pickColour = [px[0], px[1], px[2]];
      }
      this.picking = false;
      this.msg('');
      this.drawPanel();
      return;
    }
    if (this.spaceHeld || tool === 'hand' || evt.button === 1) return this.startPan(screen);
    if (tool === 'move' || tool === 'bg') {
      const hit = this.layerAt(p);
      if (hit) {
        this.select(hit.id);
        this.gesture = { kind: 'drag', layer: hit, screen, from: { ...hit.node }, p, started: false };
        return;
      }
      if (tool === 'move' && this.onCanvas(p)) {
        this.s.sel = null;
        this.s.canvasSel = true;
        this.redraw();
        return;
      }
      if (tool === 'move') {
        this.s.sel = null;
        this.s.canvasSel = false;
        this.redraw();
      }
      return this.startPan(screen);
    }
    if (tool === 'text') return this.textDown(p, screen);
    if (tool === 'shape') return this.shapeDown(p, screen);
    if (tool === 'paint') return this.paintDown(p);
    if (tool === 'erase' || tool === 'restore') return this.eraseDown(p, tool === 'restore');
    return this.startPan(screen);
  }

  startPan(screen) {
    this.gesture = { kind: 'pan', screen, from: this.stage.position() };
  }

  pointerMove(evt) {
    const g = this.gesture;
    if (this.stage && ['erase', 'restore', 'paint'].includes(this.s.tool) && evt.target instanceof Node && this.stage.container().contains(evt.target)) {
      const p = this.canvasPoint(evt);
      const size = this.s.tool === 'paint' ? this.s.paint.size : this.s.brush;
      this.cursor.setAttrs({ x: p.x, y: p.y, radius: size / 2, visible: true });
      this.top.batchDraw();
    }
    if (!g) return;
    const p = this.canvasPoint(evt);
    const screen = { x: evt.clientX, y: evt.clientY };
    const travel = Math.hypot(screen.x - g.screen.x, screen.y - g.screen.y);
    if (g.kind === 'pan') {
      this.stage.position({ x: g.from.x + screen.x - g.screen.x, y: g.from.y + screen.y - g.screen.y });
      this.drawStage();
    } else if (g.kind === 'drag') {
      if (!g.started && travel < DRAG_START) return;
      if (!g.started) {
        this.commit();
        g.started = true;
      }
      Object.assign(g.layer.node, { x: g.from.x + p.x - g.p.x, y: g.from.y + p.y - g.p.y });
      this.drawStage();
    } else if (g.kind === 'shape') {
      if (!g.layer && travel < SHAPE_START) return;
      this.shapeMove(g, p, evt.shiftKey);
    } else if (g.kind === 'paint' || g.kind === 'erase') {
      this.strokeTo(g, p);
    }
  }

  pointerUp() {
    const g = this.gesture;
    this.gesture = null;
    if (!g) return;
    if (g.kind === 'drag' && g.started) this.redraw();
    else if (g.kind === 'mask') {
      subject.maskStrokeEnd(this, g);
      this.redraw();
    } else if (g.kind === 'paint' || g.kind === 'erase' || g.kind === 'shape') this.redraw();
  }

  doubleClick() {
    const l = this.sel();
    if (this.s.tool === 'move' && l?.kind === 'text') this.editText();
  }

  select(id) {
    this.s.sel = id;
    this.s.canvasSel = false;
    this.redraw();
  }

  // ---- text ------------------------------------------------------------------------------------

  textDown(p, screen) {
    const hit = this.layerAt(p);
    if (hit?.kind === 'text') {
      this.select(hit.id);
      this.gesture = { kind: 'drag', layer: hit, screen, from: { ...hit.node }, p, started: false };
      this.editText(false);
      return;
    }
    this.commit();
    const spec = { ...this.s.text, text: 'Your text' };
    const work = drawText(spec);
    const l = newLayer('text', 'Your text', work, 0, 0, { spec });
    placeLocal(l, 0, work.height / 2, p);
    this.insertAbove(l);
    this.select(l.id);
    this.editText(true);
  }

  /**
   * Puts the cursor into the text field. From a pointer press it waits a turn: the press's own
   * default would otherwise take the focus back to the dialog.
   */
  editText(selectAll = true) {
    setTimeout(() => {
      const field = this.q('[data-f=text]');
      if (!field) return;
      field.focus();
      if (selectAll) field.select();
    }, 0);
  }

  // ---- shapes ------------------------------------------------------------------------------

  shapeDown(p, screen) {
    const l = this.sel();
    if (l?.kind === 'shape' && !l.locked && l.node.visible && inside(l, p.x, p.y)) {
      this.gesture = { kind: 'drag', layer: l, screen, from: { ...l.node }, p, started: false };
      return;
    }
    this.gesture = { kind: 'shape', screen, p, layer: null };
  }

  shapeMove(g, p, shift) {
    let [dx, dy] = [p.x - g.p.x, p.y - g.p.y];
    const type = this.s.shape.type;
    if (shift && (type === 'line' || type === 'arrow')) {
      const len = Math.hypot(dx, dy);
      const a = Math.round(Math.atan2(dy, dx) / (Math.PI / 4)) * (Math.PI / 4);
      [dx, dy] = [len * Math.cos(a), len * Math.sin(a)];
    } else if (shift) {
      const m = Math.max(Math.abs(dx), Math.abs(dy));
      [dx, dy] = [Math.sign(dx || 1) * m, Math.sign(dy || 1) * m];
    }
    if (!g.layer) {
      this.commit();
      const spec = { ...this.s.shape, dx, dy };
      const { canvas, start } = drawShape(spec);
      g.layer = newLayer('shape', this.shapeName(type), canvas, 0, 0, { spec, start });
      placeLocal(g.layer, start.x, start.y, g.p);
      this.insertAbove(g.layer);
      this.s.sel = g.layer.id;
      this.s.canvasSel = false;
    } else {
      Object.assign(g.layer.spec, { dx, dy });
      this.redrawSpec(g.layer);
    }
    this.drawStage();
  }

  shapeName(type) {
    return { line: 'Line', arrow: 'Arrow', rect: 'Rectangle', ellipse: 'Ellipse' }[type] ?? 'Shape';
  }

  insertAbove(l) {
    const at = this.layers.findIndex((x) => x.id === this.s.sel);
    if (at < 0) this.layers.push(l);
    else this.layers.splice(at + 1, 0, l);
  }

  // ---- brush, erase and restore ------------------------------------------------------------

  paintDown(p) {
    let l = this.sel();
    this.commit();
    if (!(l && l.kind === 'paint' && l.node.visible && !l.locked)) {
      const count = this.layers.filter((x) => x.kind === 'paint').length + 1;
      l = newLayer('paint', drawingName(count), newCanvas(this.s.W, this.s.H), this.s.W / 2, this.s.H / 2);
      this.insertAbove(l);
      this.s.sel = l.id;
      this.s.canvasSel = false;
    }
    const base = l.work;
    l.work = copyCanvas(base);
    const stroke = newCanvas(base.width, base.height);
    const g = { kind: 'paint', layer: l, base, stroke, last: null, width: this.s.paint.size / scaleOf(l) };
    this.gesture = g;
    this.showPlain(l);
    this.strokeTo(g, p);
  }

  eraseDown(p, restore) {
    const l = this.sel();
    if (!l) return this.msg(TEXTS.chooseLayer);
    if (!l.node.visible) return this.msg(`${l.name} is hidden. Show it to paint on it.`);
    this.commit();
    if (l.mask) {
      this.gesture = subject.maskStrokeStart(this, l, p, restore);
      return;
    }
    this.makePlain(l);
    l.work = copyCanvas(l.work);
    const r = this.s.brush / 2 / scaleOf(l);
    const g = { kind: 'erase', layer: l, restore, r, last: null };
    this.gesture = g;
    this.showPlain(l);
    this.strokeTo(g, p);
  }

  /**
   * While a brush moves the stage shows the layer's own pixels (its adjustments come back when
   * the stroke ends), and each dab only asks the stage to draw again.
   */
  showPlain(l) {
    this.drawStage();
    this.nodes.get(l.id)?.image(this.displayOf(l, l.work));
    this.base.batchDraw();
  }

  /** A text or shape becomes a plain picture before any pixel tool. */
  makePlain(l) {
    if (l.kind === 'text' || l.kind === 'shape') {
      l.kind = 'image';
      l.spec = null;
      l.src = l.work;
    }
  }

  strokeTo(g, p) {
    if (g.kind === 'mask') return subject.maskStrokeTo(this, g, p);
    const l = g.layer;
    const lp = toLayerPoint(l, p.x, p.y);
    if (g.kind === 'paint') {
      const s = ctxOf(g.stroke);
      s.lineCap = 'round';
      s.lineJoin = 'round';
      s.strokeStyle = this.s.paint.colour;
      s.fillStyle = this.s.paint.colour;
      s.lineWidth = g.width;
      const from = g.last ?? lp;
      if (!g.last) {
        s.beginPath();
        s.arc(lp.x, lp.y, g.width / 2, 0, Math.PI * 2);
        s.fill();
      } else {
        s.beginPath();
        s.moveTo(from.x, from.y);
        s.lineTo(lp.x, lp.y);
        s.stroke();
      }
      g.last = lp;
      // Only the part the dab touched is laid again: the stroke over the layer as it was, at the
      // brush opacity, so a stroke never darkens itself where it crosses.
      const m = g.width / 2 + 2;
      const x0 = Math.max(0, Math.floor(Math.min(from.x, lp.x) - m));
      const y0 = Math.max(0, Math.floor(Math.min(from.y, lp.y) - m));
      const x1 = Math.min(l.work.width, Math.ceil(Math.max(from.x, lp.x) + m));
      const y1 = Math.min(l.work.height, Math.ceil(Math.max(from.y, lp.y) + m));
      if (x1 > x0 && y1 > y0) {
        const w = ctxOf(l.work);
        w.clearRect(x0, y0, x1 - x0, y1 - y0);
        w.globalAlpha = 1;
        w.drawImage(g.base, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
        w.globalAlpha = this.s.paint.opacity / 100;
        w.drawImage(g.stroke, x0, y0, x1 - x0, y1 - y0, x0, y0, x1 - x0, y1 - y0);
        w.globalAlpha = 1;
        this.touchDisplay(l, x0, y0, x1, y1);
      }
    } else {
      const w = ctxOf(l.work);
      const step = Math.max(0.5, g.r / 3);
      const from = g.last ?? lp;
      const n = Math.max(1, Math.ceil(Math.hypot(lp.x - from.x, lp.y - from.y) / step));
      for (let i = g.last ? 1 : 0; i <= n; i++) {
        const [x, y] = [from.x + ((lp.x - from.x) * i) / n, from.y + ((lp.y - from.y) * i) / n];
        w.save();
        w.beginPath();
        w.arc(x, y, g.r, 0, Math.PI * 2);
        if (g.restore) {
          w.clip();
          w.clearRect(x - g.r - 1, y - g.r - 1, 2 * g.r + 2, 2 * g.r + 2);
          w.drawImage(l.src, 0, 0);
        } else {
          w.globalCompositeOperation = 'destination-out';
          w.fill();
        }
        w.restore();
      }
      const m = g.r + 2;
      this.touchDisplay(l, Math.min(from.x, lp.x) - m, Math.min(from.y, lp.y) - m, Math.max(from.x, lp.x) + m, Math.max(from.y, lp.y) + m);
      g.last = lp;
    }
    this.base.batchDraw();
  }

  // ---- keys ----------------------------------------------------------------------------------

  onKey(e) {
    if (this.busy) return;
    const l = this.sel();
    const cmd = keyCommand({ key: e.key, ctrl: e.ctrlKey || e.metaKey, shift: e.shiftKey, repeat: e.repeat }, { typing: this.typing(), cropping: !!this.cropper, textLayer: l?.kind === 'text' });
    if (!cmd) return;
    e.preventDefault();
    if (cmd === 'leave-field') {
      this.d.focus();
      return;
    }
    if (cmd === 'escape') return this.escape();
    if (cmd.startsWith('tool:')) return this.setTool(cmd.slice(5));
    if (cmd.startsWith('nudge:')) {
      if (!l || l.locked) return;
      if (!this.nudging) this.commit();
      this.nudging = true;
      const [dx, dy] = cmd.slice(6).split(',').map(Number);
      l.node.x += dx;
      l.node.y += dy;
      this.redraw();
      return;
    }
    const table = {
      undo: () => this.undo(),
      redo: () => this.redo(),
      fit: () => this.fit(),
      duplicate: () => this.layerOp('duplicate'),
      delete: () => this.layerOp('delete'),
      'brush-smaller': () => this.brushBy(0.8),
      'brush-larger': () => this.brushBy(1.25),
      'zoom-in': () => this.setZoom(this.zoom * 1.25),
      'zoom-out': () => this.setZoom(this.zoom / 1.25),
      'edit-text': () => this.editText(),
      'pan-hold': () => {
        this.spaceHeld = true;
      },
    };
    table[cmd]?.();
  }

  brushBy(k) {
    if (this.s.tool === 'paint') this.s.paint.size = clamp(Math.round(this.s.paint.size * k), 1, 200);
    else this.s.brush = clamp(Math.round(this.s.brush * k), 2, 300);
    this.drawPanel();
  }

  async escape() {
    const step = escapeStep({ picking: this.picking, cropping: !!this.cropper, selected: this.s.sel !== null || this.s.canvasSel });
    if (step === 'stop-picking') {
      this.picking = false;
      this.msg('');
    } else if (step === 'end-crop') this.endCrop();
    else if (step === 'clear-selection') {
      this.s.sel = null;
      this.s.canvasSel = false;
    } else return this.cancel();
    this.redraw();
  }

  async cancel() {
    if (this.busy) return;
    if (this.s.changed && !(await confirm(TEXTS.discard))) return;
    this.close(null);
  }

  close(result) {
    if (this.closed) return;
    this.closed = true;
    this.endCrop();
    window.removeEventListener('pointermove', this.onMove);
    window.removeEventListener('pointerup', this.onUp);
    this.resizer?.disconnect();
    this.stage?.destroy();
    this.d.close();
    this.d.remove();
    if (current === this) current = null;
    this.resolve(result);
  }

  // ---- tools and clicks ----------------------------------------------------------------------

  setTool(tool) {
    if (tool === 'add') return this.addImage();
    if (this.cropper && tool !== 'crop') this.endCrop();
    this.picking = false;
    this.s.tool = tool;
    const cls = this.q('.ie-stage').classList;
    cls.toggle('pan', tool === 'hand');
    cls.toggle('texting', tool === 'text');
    cls.toggle('cross', tool === 'shape');
    cls.toggle('brush', ['paint', 'erase', 'restore'].includes(tool));
    this.cursor.visible(false);
    if (tool === 'canvas') {
      this.s.sel = null;
      this.s.canvasSel = true;
    }
    this.redraw();
    if (tool === 'crop') this.startCrop();
  }

  onClick(e) {
    const b = e.target.closest('button,[data-layer]');
    if (!b || !this.d.contains(b)) return;
    if (this.busy && b.dataset.ie !== 'cancel') return;
    if (b.dataset.tool) return this.setTool(b.dataset.tool);
    const act = b.dataset.ie;
    if (!act) return;
    const [name, arg] = act.split(':');
    const acts = {
      undo: () => this.undo(),
      redo: () => this.redo(),
      'zoom-in': () => this.setZoom(this.zoom * 1.25),
      'zoom-out': () => this.setZoom(this.zoom / 1.25),
      fit: () => this.fit(),
      cancel: () => this.cancel(),
      save: () => this.save(),
      layer: () => this.layerOp(arg, Number(b.dataset.id)),
      crop: () => this.cropAction(arg),
      canvas: () => this.canvasAction(arg),
      set: () => this.setOption(arg, b.dataset.v),
      adjust: () => this.adjustAction(arg),
      bg: () => subject.action(this, arg, b.dataset.v),
    };
    acts[name]?.();
    if (!this.closed && name !== 'cancel' && name !== 'save') this.d.focus();
  }

  onRowPress(e) {
    const row = e.target.closest?.('[data-layer]');
    if (!row || e.target.closest('button') || this.busy || e.button !== 0) return;
    if (row.dataset.layer === 'canvas') return this.canvasAction('select');
    const l = this.layers.find((x) => x.id === Number(row.dataset.layer));
    if (!l) return;
    const keep = { text: l.kind === 'text', shape: l.kind === 'shape', paint: l.kind === 'paint', erase: true, restore: true, bg: true, adjust: true }[this.s.tool];
    if (!keep) this.s.tool = 'move';
    this.select(l.id);
  }

  setOption(key, v) {
    const [group, field] = key.split('.');
    const l = this.sel();
    const value = v === 'true' ? true : v === 'false' ? false : v;
    if (group === 'text' || group === 'shape') {
      this.s[group][field] = value;
      if (l?.kind === group) {
        this.commit();
        l.spec[field] = value;
        this.redrawSpec(l);
      }
    } else if (group === 'paint') this.s.paint[field] = value;
    else if (group === 's') this.s[field] = field === 'anchor' ? Number(value) : value;
    this.redraw();
  }

  onField(e, done) {
    const f = e.target?.dataset?.f;
    if (!f) return;
    const el = e.target;
    const l = this.sel();
    const num = Number(el.value);
    const [group, field] = f.split('.');
    if (f === 'text') {
      if (l?.kind !== 'text') return;
      this.commitOnce(`text:${l.id}`);
      l.spec.text = el.value;
      l.name = el.value.split('\n')[0].slice(0, 40) || 'Text';
      this.redrawSpec(l);
      this.drawStage();
      if (!done) this.drawLayers();
      return;
    }
    if (group === 'pos') {
      if (!done || !l) return;
      return this.positionField(l, field, num);
    }
    if (group === 'text' || group === 'shape') {
      const value = el.type === 'checkbox' ? el.checked : el.type === 'number' || el.type === 'range' ? num : el.value;
      this.s[group][field] = value;
      if (l?.kind === group) {
        this.commitOnce(`${f}:${l.id}`);
        l.spec[field] = value;
        this.redrawSpec(l);
        this.drawStage();
      }
      if (done) this.drawPanel();
      return;
    }
    if (group === 'paint') {
      this.s.paint[field] = el.type === 'color' ? el.value : num;
      return;
    }
    if (group === 'adj') return this.adjustField(l, field, num, done);
    if (group === 'look') return subject.field(this, l, field, el, done);
    if (group === 's') {
      this.s[field] = el.type === 'checkbox' ? el.checked : el.type === 'number' || el.type === 'range' ? num : el.value;
      if (field === 'bgColour') this.canvasAction('colour', true);
      if (field === 'cw' || field === 'ch') this.keepRatioField(field);
      if (done && field === 'brush') this.drawPanel();
    }
  }

  positionField(l, field, v) {
    if (!Number.isFinite(v)) return this.drawPanel();
    this.commit();
    const box = boxOf(l);
    if (field === 'x') l.node.x += v - box.x;
    else if (field === 'y') l.node.y += v - box.y;
    else if (field === 'w' || field === 'h') {
      const k = Math.max(1, v) / (field === 'w' ? box.width : box.height);
      const both = this.s.keepRatio || l.kind === 'text';
      if (field === 'w' || both) l.node.scaleX *= k;
      if (field === 'h' || both) l.node.scaleY *= k;
      this.sharpen(l);
    } else if (field === 'turn') l.node.rotation = ((((v + 180) % 360) + 360) % 360) - 180;
    else if (field === 'opacity') l.node.opacity = clamp(v, 0, 100) / 100;
    this.redraw();
  }

  // ---- layer operations ---------------------------------------------------------------------

  layerOp(op, id) {
    const l = id ? this.layers.find((x) => x.id === id) : this.sel();
    if (this.cropper && op === 'delete') return;
    if (!l) return;
    const at = this.layers.indexOf(l);
    const ops = {
      duplicate: () => {
        this.commit();
        const copy = newLayer(l.kind, l.kind === 'text' || l.kind === 'shape' ? l.name : `${l.name} (copy)`, l.work, 0, 0);
        Object.assign(copy, snapLayer(l), { id: copy.id, name: copy.name });
        copy.node.x += 24 / this.zoom;
        copy.node.y += 24 / this.zoom;
        this.layers.splice(at + 1, 0, copy);
        this.s.sel = copy.id;
      },
      delete: () => {
        this.commit();
        this.layers.splice(at, 1);
        this.s.sel = (this.layers[at] ?? this.layers[this.layers.length - 1])?.id ?? null;
      },
      forward: () => {
        if (at >= this.layers.length - 1) return;
        this.commit();
        this.layers.splice(at, 1);
        this.layers.splice(at + 1, 0, l);
      },
      backward: () => {
        if (at <= 0) return;
        this.commit();
        this.layers.splice(at, 1);
        this.layers.splice(at - 1, 0, l);
      },
      visible: () => {
        this.commit();
        l.node.visible = !l.node.visible;
      },
      lock: () => {
        this.commit();
        l.locked = !l.locked;
      },
      'rotate-left': () => this.rotateLayer(l, 3),
      'rotate-right': () => this.rotateLayer(l, 1),
      'flip-x': () => this.flipLayer(l, true),
      'flip-y': () => this.flipLayer(l, false),
      trim: () => this.trimLayer(l),
      fit: () => {
        this.commit();
        const k = Math.min(this.s.W / l.work.width, this.s.H / l.work.height);
        Object.assign(l.node, { x: this.s.W / 2, y: this.s.H / 2, rotation: 0, scaleX: Math.sign(l.node.scaleX) * k, scaleY: Math.sign(l.node.scaleY) * k });
        this.sharpen(l);
      },
    };
    ops[op]?.();
    this.redraw();
  }

  rotateLayer(l, quarter) {
    this.commit();
    if (l.kind === 'text' || l.kind === 'shape') {
      l.node.rotation = ((l.node.rotation + quarter * 90 + 180) % 360 + 360) % 360 - 180;
      return;
    }
    const box = boxOf(l);
    const full = Math.abs(box.x) < 1.5 && Math.abs(box.y) < 1.5 && Math.abs(box.width - this.s.W) < 1.5 && Math.abs(box.height - this.s.H) < 1.5;
    l.work = canvasOf(rotatePicture(pictureOf(l.work), quarter));
    l.src = l.src === l.work ? l.work : canvasOf(rotatePicture(pictureOf(l.src), quarter));
    [l.node.scaleX, l.node.scaleY] = [l.node.scaleY, l.node.scaleX];
    subject.afterTurn(this, l, quarter);
    if (full && this.s.W !== this.s.H) {
      [this.s.W, this.s.H] = [this.s.H, this.s.W];
      l.node.x = this.s.W / 2;
      l.node.y = this.s.H / 2;
      requestAnimationFrame(() => this.fit());
    }
  }

  flipLayer(l, across) {
    if (l.kind === 'text') return this.msg(TEXTS.textNoMirror);
    this.commit();
    if (l.kind === 'shape') {
      if (across) l.node.scaleX *= -1;
      else l.node.scaleY *= -1;
      return;
    }
    const srcSame = l.src === l.work;
    l.work = canvasOf(flipPicture(pictureOf(l.work), across));
    l.src = srcSame ? l.work : canvasOf(flipPicture(pictureOf(l.src), across));
    subject.afterFlip(this, l, across);
  }

  trimLayer(l) {
    const box = opaqueBox(pictureOf(l.work));
    if (!box) return this.msg(`${l.name} is empty.`);
    if (box.x === 0 && box.y === 0 && box.width === l.work.width && box.height === l.work.height) return this.msg(`${l.name} has no transparent edges to trim.`);
    this.commit();
    this.cropLayerTo(l, box);
  }

  /** Cuts a layer's pixels (and its src and mask) to a rectangle of its own; it keeps its place. */
  cropLayerTo(l, r) {
    this.makePlain(l);
    if (l.mask) return subject.cropSubject(this, l, r);
    const centre = toCanvasPoint(l, r.x + r.width / 2, r.y + r.height / 2);
    const srcSame = l.src === l.work;
    l.work = canvasOf(cropPicture(pictureOf(l.work), r));
    l.src = srcSame ? l.work : canvasOf(cropPicture(pictureOf(l.src), r));
    Object.assign(l.node, centre);
    return true;
  }

  async addImage() {
    if (!this.opt.pick) return;
    try {
      const picked = await this.opt.pick();
      if (!picked) return;
      const info = typeof picked === 'string' ? { url: picked } : picked;
      const c = await toCanvas(info.url, info.type);
      this.commit();
      const l = newLayer('image', info.name || 'Image', c, this.s.W / 2, this.s.H / 2);
      const k = Math.min(1, this.s.W / 2 / c.width, this.s.H / 2 / c.height);
      l.node.scaleX = k;
      l.node.scaleY = k;
      this.layers.push(l);
      this.s.sel = l.id;
      this.s.canvasSel = false;
      this.s.tool = 'move';
      this.redraw();
    } catch (e) {
      this.msg(`Could not add the image: ${e?.message ?? e}`);
    }
  }

  // ---- the canvas ----------------------------------------------------------------------------

  keepRatioField(field) {
    if (!this.s.keepRatio) return;
    const ratio = this.s.W / this.s.H;
    const other = field === 'cw' ? '[data-f="s.ch"]' : '[data-f="s.cw"]';
    const v = Number(this.q(field === 'cw' ? '[data-f="s.cw"]' : '[data-f="s.ch"]').value);
    if (v > 0) this.q(other).value = String(Math.round(field === 'cw' ? v / ratio : v * ratio));
  }

  /**
   * Gives the canvas w x h: in space mode the picture stays where the anchor (or the pulled
   * edge's offset) says; in scale mode every layer scales with it.
   */
  resizeCanvas(w, h, offset) {
    const { W, H } = this.s;
    if (w === W && h === H && !offset) return;
    this.commit();
    if (this.s.sizeMode === 'scale') {
      const [kx, ky] = [w / W, h / H];
      for (const l of this.layers) {
        l.node.x *= kx;
        l.node.y *= ky;
        l.node.scaleX *= kx;
        l.node.scaleY *= ky;
        this.sharpen(l);
      }
    } else {
      const [ax, ay] = [this.s.anchor % 3, Math.floor(this.s.anchor / 3)];
      const dx = offset ? -offset.x : ((w - W) * ax) / 2;
      const dy = offset ? -offset.y : ((h - H) * ay) / 2;
      for (const l of this.layers) {
        l.node.x += dx;
        l.node.y += dy;
      }
      if (offset) this.stage.position({ x: this.stage.x() - dx * this.zoom, y: this.stage.y() - dy * this.zoom });
    }
    this.s.W = w;
    this.s.H = h;
  }

  canvasAction(arg, fromPicker = false) {
    if (arg === 'select') {
      this.s.sel = null;
      this.s.canvasSel = true;
      if (this.s.tool !== 'canvas') this.s.tool = 'move';
    } else if (arg === 'apply') {
      const w = Number(this.q('[data-f="s.cw"]').value);
      const h = Number(this.q('[data-f="s.ch"]').value);
      if (!(Number.isInteger(w) && Number.isInteger(h) && w >= 1 && h >= 1 && w <= MAX_SIDE && h <= MAX_SIDE)) return this.msg(TEXTS.sizeRange);
      this.resizeCanvas(w, h);
      this.fit();
    } else if (arg === 'fit') {
      const box = this.visibleBox();
      if (!box) return this.msg(TEXTS.nothingOnCanvas);
      if (box.x === 0 && box.y === 0 && box.width === this.s.W && box.height === this.s.H) return this.msg(TEXTS.alreadyFits);
      this.commit();
      for (const l of this.layers) {
        l.node.x -= box.x;
        l.node.y -= box.y;
      }
      this.s.W = box.width;
      this.s.H = box.height;
      this.fit();
    } else if (arg === 'transparent' || arg === 'white' || arg === 'colour') {
      if (fromPicker) this.commitOnce('canvas-bg');
      else this.commit();
      this.s.bg = arg === 'transparent' ? '' : arg === 'white' ? '#ffffff' : this.s.bgColour || CANVAS_CHOICE;
    }
    this.redraw();
  }

  /** The box of everything visible that is not transparent, in whole canvas pixels. */
  visibleBox() {
    let box = null;
    for (const l of this.layers) {
      if (!l.node.visible) continue;
      const b = opaqueBox(pictureOf(l.work));
      if (!b) continue;
      const pts = [[b.x, b.y], [b.x + b.width, b.y], [b.x, b.y + b.height], [b.x + b.width, b.y + b.height]].map(([x, y]) => toCanvasPoint(l, x, y));
      const xs = pts.map((p) => p.x);
      const ys = pts.map((p) => p.y);
      const r = { x0: Math.min(...xs), y0: Math.min(...ys), x1: Math.max(...xs), y1: Math.max(...ys) };
      box = box ? { x0: Math.min(box.x0, r.x0), y0: Math.min(box.y0, r.y0), x1: Math.max(box.x1, r.x1), y1: Math.max(box.y1, r.y1) } : r;
    }
    if (!box) return null;
    const [x, y] = [Math.floor(box.x0 + 1e-6), Math.floor(box.y0 + 1e-6)];
    return { x, y, width: clamp(Math.ceil(box.x1 - 1e-6) - x, 1, MAX_SIDE), height: clamp(Math.ceil(box.y1 - 1e-6) - y, 1, MAX_SIDE) };
  }

  // ---- crop ----------------------------------------------------------------------------------

  startCrop() {
    this.endCrop();
    const l = this.sel();
    const target = this.cropTarget === 'layer' && l ? 'layer' : 'canvas';
    this.cropTarget = target;
    const pic = target === 'layer' ? l.work : this.render({ forCrop: true });
    const box = this.q('.ie-cropbox');
    box.hidden = false;
    const img = document.createElement('img');
    img.alt = '';
    box.replaceChildren(img);
    img.src = pic.toDataURL('image/png');
    this.cropSize = { w: pic.width, h: pic.height };
    this.cropper = new this.libs.Cropper(img, { viewMode: 1, autoCropArea: 1, background: true, zoomable: false, movable: false, rotatable: false, scalable: false });
    this.placeHandles();
    this.top.batchDraw();
  }

  endCrop() {
    if (!this.cropper) return;
    this.cropper.destroy();
    this.cropper = null;
    const box = this.q('.ie-cropbox');
    box.hidden = true;
    box.replaceChildren();
  }

  cropAction(arg) {
    if (arg === 'canvas' || arg === 'layer') {
      this.cropTarget = arg;
      this.drawPanel();
      return this.startCrop();
    }
    if (arg === 'cancel') {
      this.endCrop();
      this.s.tool = 'move';
      return this.redraw();
    }
    if (arg?.startsWith('ratio')) {
      const ratios = { free: NaN, square: 1, '4:3': 4 / 3, '16:9': 16 / 9, original: this.cropSize.w / this.cropSize.h };
      this.cropRatio = arg.slice(6);
      this.cropper?.setAspectRatio(ratios[this.cropRatio]);
      return this.drawPanel();
    }
    if (arg === 'apply') this.applyCrop();
  }

  applyCrop() {
    if (!this.cropper) return;
    const d = this.cropper.getData(true);
    const { w, h } = this.cropSize;
    const r = { x: clamp(d.x, 0, w - 1), y: clamp(d.y, 0, h - 1) };
    r.width = clamp(d.width, 1, w - r.x);
    r.height = clamp(d.height, 1, h - r.y);
    this.endCrop();
    this.s.tool = 'move';
    if (r.x === 0 && r.y === 0 && r.width === w && r.height === h) return this.redraw();
    const l = this.sel();
    if (this.cropTarget === 'layer' && l) {
      this.commit();
      this.cropLayerTo(l, r);
    } else {
      this.commit();
      for (const x of this.layers) {
        x.node.x -= r.x;
        x.node.y -= r.y;
      }
      this.s.W = r.width;
      this.s.H = r.height;
      this.fit();
    }
    this.redraw();
  }

  // ---- adjustments ---------------------------------------------------------------------------

  adjustField(l, field, v, done) {
    if (!l) return;
    this.commitOnce(`adj:${l.id}`);
    l.adj = { ...(l.adj ?? {}), [field]: v };
    if (done) {
      this.fieldVisit = null;
      this.run('Drawing…', async () => {});
      return;
    }
    if (this.adjFrame) return;
    this.adjFrame = requestAnimationFrame(() => {
      this.adjFrame = 0;
      this.drawStage(true);
    });
  }

  adjustAction(arg) {
    const l = this.sel();
    if (!l) return;
    if (arg === 'reset') {
      this.commit();
      l.adj = null;
    } else if (arg === 'auto') {
      const a = autoLevels(pictureOf(l.work));
      if (!a) return this.msg('There is no light to spread out in this picture.');
      this.commit();
      l.adj = { ...(l.adj ?? {}), ...a };
    }
    this.redraw();
  }

  // ---- rendering and saving -----------------------------------------------------------------

  /** The canvas as saved: W x H, the background, every visible layer with its placement. */
  render({ forCrop = false, shrink = null } = {}) {
    const out = newCanvas(this.s.W, this.s.H);
    const ctx = ctxOf(out);
    if (this.s.bg && !forCrop) {
      ctx.fillStyle = this.s.bg;
      ctx.fillRect(0, 0, out.width, out.height);
    } else if (this.s.bg) {
      ctx.fillStyle = this.s.bg;
      ctx.fillRect(0, 0, out.width, out.height);
    }
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'high';
    for (const l of this.layers) {
      if (!l.node.visible) continue;
      const view = shrink?.get(l.id) ?? this.viewOf(l, false);
      const n = l.node;
      ctx.save();
      ctx.globalAlpha = n.opacity;
      ctx.translate(n.x, n.y);
      ctx.rotate((n.rotation * Math.PI) / 180);
      ctx.scale(n.scaleX, n.scaleY);
      ctx.drawImage(view, -l.work.width / 2, -l.work.height / 2, l.work.width, l.work.height);
      ctx.restore();
    }
    return out;
  }

  async save() {
    this.endCrop();
    const name = this.q('.ie-name').value.trim();
    if (!name) return this.msg(TEXTS.noName);
    if (!this.layers.some((l) => l.node.visible)) return this.msg(TEXTS.empty);
    await this.run('Saving…', async () => {
      // A layer drawn at under 0.7 of its size in both directions is first shrunk with pica.
      const shrink = new Map();
      const pica = this.libs.Pica ? new this.libs.Pica({ features: ['js'] }) : null;
      for (const l of this.layers) {
        const [kx, ky] = [Math.abs(l.node.scaleX), Math.abs(l.node.scaleY)];
        if (!pica || !l.node.visible || kx >= SMALL_DRAW || ky >= SMALL_DRAW) continue;
        const view = this.viewOf(l, false);
        const to = newCanvas(l.work.width * kx, l.work.height * ky);
        await pica.resize(view, to, { filter: 'mks2013' });
        shrink.set(l.id, to);
      }
      const out = this.render({ shrink });
      const alpha = hasAlpha(pictureOf(out));
      const photo = /jpe?g/i.test(this.opt.type ?? '');
      const max = this.opt.maxBytes > 0 ? this.opt.maxBytes : 10485760;
      const resize = pica ? async (src, w, h) => {
        const to = newCanvas(w, h);
        await pica.resize(src, to, { filter: 'mks2013' });
        return to;
      } : null;
      const result = await encodeWithin(out, alpha, photo && !alpha, max, resize);
      if (!result) throw new Error(TEXTS.notSaved);
      const note = encodeNote(result, out.width, photo, max);
      this.close({ blob: result.blob, type: result.type, name, w: result.w, h: result.h, note });
    });
  }

  // ---- panels --------------------------------------------------------------------------------

  drawPanel() {
    const panel = this.q('.ie-panel');
    if (!panel) return;
    // A field being typed in keeps the focus and its selection across the redraw.
    const a = document.activeElement;
    const kept = a && panel.contains(a) && a.dataset?.f ? { f: a.dataset.f, from: a.selectionStart, to: a.selectionEnd } : null;
    panel.innerHTML = this.panelHtml();
    const again = kept && panel.querySelector(`[data-f="${kept.f}"]`);
    if (again) {
      again.focus();
      try {
        again.setSelectionRange(kept.from, kept.to);
      } catch {
        /* not a text field */
      }
    }
  }

  panelHtml() {
    const s = this.s;
    const l = this.sel();
    const t = s.tool;
    const need = (title) => `<h3>${esc(title)}</h3><p>Choose a layer in the list below${this.layers.length ? '' : ', or add an image'}.</p>`;
    if (t === 'hand') return '<h3>Pan</h3><p>Drag the picture to move around it. The wheel zooms; hold Space to pan with any tool.</p>';
    if (t === 'crop') return this.cropPanel();
    if (t === 'canvas' || (t === 'move' && s.canvasSel)) return this.canvasPanel();
    if (t === 'text') return this.textPanel(l?.kind === 'text' ? l : null);
    if (t === 'paint') return this.paintPanel();
    if (t === 'shape') return this.shapePanel(l?.kind === 'shape' ? l : null);
    if (t === 'erase' || t === 'restore') return l ? this.erasePanel(l, t) : need(t === 'erase' ? 'Erase' : 'Restore');
    if (t === 'adjust') return l ? this.adjustPanel(l) : need('Adjust');
    if (t === 'bg') return l ? subject.panel(this, l) : need('Subject and background');
    if (!l) return '<h3>Select and move</h3><p>Click a layer to select it, drag it to move it. Click the canvas to change its size.</p>';
    return this.layerPanel(l);
  }

  swatches(group, field, current, none) {
    const sw = SWATCHES.map((c) => `<button type="button" class="ie-sw" style="background:${c}" title="${c}" aria-label="${c}" data-ie="set:${group}.${field}" data-v="${c}"></button>`).join('');
    const free = `<input type="color" data-f="${group}.${field}" value="${esc(/^#[0-9a-f]{6}$/i.test(current) ? current : '#000000')}" aria-label="Colour">`;
    const noneBtn = none ? `<button type="button" class="ie-btn${current ? '' : ' on'}" data-ie="set:${group}.${field}" data-v="">None</button>` : '';
    return `<div class="ie-row">${sw}${free}${noneBtn}</div>`;
  }

  layerPanel(l) {
    const title = { text: 'Text', shape: 'Shape', paint: 'Drawing' }[l.kind] ?? 'Layer';
    const box = boxOf(l);
    const n = l.node;
    const f = (key, label, v) => `<label>${label} <input type="number" data-f="pos.${key}" value="${Math.round(v)}"></label>`;
    const btn = (op, label, ic) => `<button type="button" class="ie-ib" data-ie="layer:${op}" title="${label}" aria-label="${label}">${icon(ic)}</button>`;
    let html = `<h3>${title}: ${esc(l.name)}</h3><div class="ie-row">${f('x', 'X', box.x)}${f('y', 'Y', box.y)}</div><div class="ie-row">${f('w', 'Width', box.width)}${f('h', 'Height', box.height)}</div><div class="ie-row">${f('turn', 'Turn (°)', n.rotation)}${f('opacity', 'Opacity (%)', n.opacity * 100)}</div>`;
    html += `<div class="ie-row">${btn('rotate-left', 'Rotate left', 'rotate-ccw')}${btn('rotate-right', 'Rotate right', 'rotate-cw')}${btn('flip-x', 'Flip across', 'flip-horizontal-2')}${btn('flip-y', 'Flip down', 'flip-vertical-2')}${btn('trim', 'Trim empty edges', 'scan')}${btn('fit', 'Fit to the canvas', 'maximize')}</div>`;
    if (l.kind === 'text') html += this.textFields(l.spec);
    if (l.kind === 'shape') html += this.shapeFields(l.spec);
    return html;
  }

  textFields(spec) {
    const fonts = this.families.map((f) => `<option${f === spec.family ? ' selected' : ''}>${esc(f)}</option>`).join('');
    const al = ['left', 'center', 'right'].map((a) => `<button type="button" class="ie-btn${spec.align === a ? ' on' : ''}" data-ie="set:text.align" data-v="${a}">${a === 'center' ? 'Centre' : a[0].toUpperCase() + a.slice(1)}</button>`).join('');
    return `${spec.text !== undefined ? `<label>Text <textarea data-f="text" rows="2">${esc(spec.text)}</textarea></label>` : ''}
      <label>Font <select data-f="text.family">${fonts}</select></label>
      <label>Size <input type="number" min="4" max="2000" data-f="text.size" value="${spec.size}"> px</label>
      <div class="ie-row"><button type="button" class="ie-btn${spec.bold ? ' on' : ''}" data-ie="set:text.bold" data-v="${!spec.bold}">Bold</button><button type="button" class="ie-btn${spec.italic ? ' on' : ''}" data-ie="set:text.italic" data-v="${!spec.italic}">Italic</button>${al}</div>
      ${this.swatches('text', 'colour', spec.colour)}`;
  }

  textPanel(l) {
    return `<h3>Text</h3><p>${l ? 'Change the selected text.' : 'Click the canvas to place a text.'}</p>${this.textFields(l ? l.spec : this.s.text)}`;
  }

  paintPanel() {
    const p = this.s.paint;
    return `<h3>Brush</h3>${this.swatches('paint', 'colour', p.colour)}
      <label>Size <input type="range" min="1" max="200" data-f="paint.size" value="${p.size}"></label>
      <label>Opacity <input type="range" min="5" max="100" data-f="paint.opacity" value="${p.opacity}"></label>`;
  }

  shapeFields(spec) {
    const types = [['line', 'Line'], ['arrow', 'Arrow'], ['rect', 'Rectangle'], ['ellipse', 'Ellipse']].map(([v, label]) => `<button type="button" class="ie-btn${spec.type === v ? ' on' : ''}" data-ie="set:shape.type" data-v="${v}">${label}</button>`).join('');
    return `<div class="ie-row">${types}</div>${this.swatches('shape', 'colour', spec.colour)}
      <label>Width <input type="number" min="1" max="60" data-f="shape.width" value="${spec.width}"> px</label>
      <label><input type="checkbox" data-f="shape.dash"${spec.dash ? ' checked' : ''}> Dashed</label>
      ${spec.type === 'rect' || spec.type === 'ellipse' ? `<p>Fill</p>${this.swatches('shape', 'fill', spec.fill, true)}` : ''}`;
  }

  shapePanel(l) {
    return `<h3>Lines and shapes</h3><p>${l ? 'Change the selected shape.' : 'Drag on the canvas to draw.'}</p>${this.shapeFields(l ? l.spec : this.s.shape)}`;
  }

  erasePanel(l, t) {
    const range = `<label>Size <input type="range" min="2" max="300" data-f="s.brush" value="${this.s.brush}"></label>`;
    return `<h3>${t === 'erase' ? 'Erase' : 'Restore'}</h3>${range}<p>${esc(subject.eraseHelp(this, l, t))}</p>`;
  }

  adjustPanel(l) {
    const a = l.adj ?? {};
    const labels = { brightness: 'Brightness', contrast: 'Contrast', saturation: 'Saturation', warmth: 'Warmth', sharpness: 'Sharpness' };
    const rows = Object.keys(ADJ).map((k) => `<label>${labels[k] ?? k} <input type="range" min="${ADJ[k].min}" max="${ADJ[k].max}" data-f="adj.${k}" value="${a[k] ?? 0}"></label>`).join('');
    return `<h3>Adjust: ${esc(l.name)}</h3>${rows}<div class="ie-row"><button type="button" class="ie-btn" data-ie="adjust:auto">Automatic light</button><button type="button" class="ie-btn" data-ie="adjust:reset">Reset</button></div>`;
  }

  cropPanel() {
    const target = this.cropTarget ?? 'canvas';
    const ratio = this.cropRatio ?? 'free';
    const ratios = [['free', 'Free'], ['square', 'Square'], ['4:3', '4:3'], ['16:9', '16:9'], ['original', 'Original']].map(([v, label]) => `<button type="button" class="ie-btn${ratio === v ? ' on' : ''}" data-ie="crop:ratio:${v}">${label}</button>`).join('');
    return `<h3>Crop</h3><div class="ie-row"><button type="button" class="ie-btn${target === 'canvas' ? ' on' : ''}" data-ie="crop:canvas">Canvas</button><button type="button" class="ie-btn${target === 'layer' ? ' on' : ''}" data-ie="crop:layer"${this.sel() ? '' : ' disabled'}>Selected layer</button></div>
      <div class="ie-row">${ratios}</div><div class="ie-row"><button type="button" class="ie-btn primary" data-ie="crop:apply">Crop</button><button type="button" class="ie-btn" data-ie="crop:cancel">Cancel</button></div>`;
  }

  canvasPanel() {
    const s = this.s;
    const anchor = Array.from({ length: 9 }, (_, i) => `<button type="button" class="${s.anchor === i ? 'on' : ''}" data-ie="set:s.anchor" data-v="${i}" aria-label="Anchor ${i + 1}"></button>`).join('');
    const bgBtn = (v, label, on) => `<button type="button" class="ie-btn${on ? ' on' : ''}" data-ie="canvas:${v}">${label}</button>`;
    return `<h3>Canvas</h3>
      <div class="ie-row"><button type="button" class="ie-btn${s.sizeMode === 'space' ? ' on' : ''}" data-ie="set:s.sizeMode" data-v="space">Add or cut space</button><button type="button" class="ie-btn${s.sizeMode === 'scale' ? ' on' : ''}" data-ie="set:s.sizeMode" data-v="scale">Scale everything</button></div>
      <div class="ie-row"><label>Width <input type="number" min="1" max="${MAX_SIDE}" data-f="s.cw" value="${s.W}"></label><label>Height <input type="number" min="1" max="${MAX_SIDE}" data-f="s.ch" value="${s.H}"></label></div>
      <label><input type="checkbox" data-f="s.keepRatio"${s.keepRatio ? ' checked' : ''}> Keep proportions</label>
      ${s.sizeMode === 'space' ? `<div class="ie-anchor">${anchor}</div>` : `<p>${TEXTS.scaleNote}</p>`}
      <div class="ie-row"><button type="button" class="ie-btn primary" data-ie="canvas:apply">Apply the size</button><button type="button" class="ie-btn" data-ie="canvas:fit">Fit to the picture</button></div>
      <p>Background</p><div class="ie-row">${bgBtn('transparent', 'Transparent', !s.bg)}${bgBtn('white', 'White', s.bg === '#ffffff')}${bgBtn('colour', 'Colour', s.bg && s.bg !== '#ffffff')}<input type="color" data-f="s.bgColour" value="${esc(s.bgColour || CANVAS_CHOICE)}" aria-label="Background colour"></div>`;
  }

  drawLayers() {
    const box = this.q('.ie-layers');
    const l = this.sel();
    const at = l ? this.layers.indexOf(l) : -1;
    const tb = (op, label, ic, off) => `<button type="button" class="ie-ib" data-ie="layer:${op}" title="${label}" aria-label="${label}"${off ? ' disabled' : ''}>${icon(ic)}</button>`;
    let html = `<div class="ie-ltools">${this.opt.pick ? `<button type="button" class="ie-ib" data-tool="add" title="Add an image from the library" aria-label="Add an image from the library">${icon('image-plus')}</button>` : ''}
      ${tb('duplicate', 'Duplicate the layer', 'copy', !l)}${tb('forward', 'Bring forward', 'arrow-up', !l || at === this.layers.length - 1)}${tb('backward', 'Send backward', 'arrow-down', !l || at <= 0)}${tb('delete', 'Delete the layer', 'trash-2', !l)}</div>`;
    if (!this.layers.length) html += `<p>${TEXTS.noLayers}</p>`;
    const rows = [...this.layers].reverse().map((x) => {
      const thumb = x.kind === 'text' ? `<span class="ie-ticon">${icon('type')}</span>` : `<canvas data-thumb="${x.id}" width="64" height="64"></canvas>`;
      return `<div class="ie-layer${x.id === this.s.sel ? ' sel' : ''}" data-layer="${x.id}">${thumb}<div class="ie-ltext"><div class="ie-lname">${esc(x.name)}</div><div class="ie-lmeta">${esc(layerMeta(x))}</div></div>
        <button type="button" class="ie-ib" data-ie="layer:visible" data-id="${x.id}" title="${x.node.visible ? 'Hide' : 'Show'} ${esc(x.name)}" aria-label="${x.node.visible ? 'Hide' : 'Show'} ${esc(x.name)}">${icon(x.node.visible ? 'eye' : 'eye-off')}</button>
        <button type="button" class="ie-ib" data-ie="layer:lock" data-id="${x.id}" title="${x.locked ? 'Unlock' : 'Lock'} ${esc(x.name)}" aria-label="${x.locked ? 'Unlock' : 'Lock'} ${esc(x.name)}">${icon(x.locked ? 'lock' : 'lock-open')}</button></div>`;
    }).join('');
    const bgText = !this.s.bg ? 'transparent' : this.s.bg === '#ffffff' ? 'white' : this.s.bg;
    html += `${rows}<div class="ie-layer${this.s.canvasSel ? ' sel' : ''}" data-layer="canvas"><span class="ie-ticon">${icon('frame')}</span><div class="ie-ltext"><div class="ie-lname">Canvas</div><div class="ie-lmeta">${this.s.W} × ${this.s.H} px · ${esc(bgText)}</div></div></div>`;
    box.innerHTML = html;
    for (const c of box.querySelectorAll('canvas[data-thumb]')) {
      const x = this.layers.find((y) => y.id === Number(c.dataset.thumb));
      if (x) c.getContext('2d').drawImage(this.thumb(x.work), 0, 0);
    }
  }

  /** A 64 px picture of a layer's pixels, made once per pixel canvas. */
  thumb(work) {
    let t = this.thumbs.get(work);
    if (t) return t;
    const k = Math.min(1, 64 / Math.max(work.width, work.height));
    t = newCanvas(64, 64);
    const [w, h] = [Math.max(1, work.width * k), Math.max(1, work.height * k)];
    const ctx = ctxOf(t);
    ctx.imageSmoothingQuality = 'high';
    ctx.drawImage(work, (64 - w) / 2, (64 - h) / 2, w, h);
    this.thumbs.set(work, t);
    return t;
  }
}

export { loadImage, UNREADABLE, removeColour, pictureOf, canvasOf };
