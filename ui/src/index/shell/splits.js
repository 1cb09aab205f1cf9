// Panel walls: the border between side-by-side panels of the editors, the studio and Customise
// can be dragged (or moved with the arrow keys), and each screen's width is remembered on this
// computer. A double-click gives the style sheet's columns back.
import { S } from '../state.js';
import { forgetSetting, keepSetting, loadSetting, splitKey } from '../data/store.js';

const REST = 'minmax(0, 1fr)';

/** The walls, tried in order; the first whose selector matches a container owns it. */
export const SPLITS = Object.freeze([
  { sel: '.editor.code-editor', key: () => 'code', minLeft: 280, minRight: 300, cols: (w) => `${w}px ${REST}` },
  {
    sel: '.editor',
    key: () => (S.view === 'issuer' ? 'issuer' : S.view === 'doc' ? 'doc' : 'edit'),
    minLeft: 420, minRight: 300, cols: (w) => `${w}px ${REST}`,
  },
  { sel: '.cz', key: () => 'customise', minLeft: 320, minRight: 240, cols: (w) => `${w}px ${REST}` },
  { sel: '.pv', key: () => 'list', minLeft: 100, minRight: 560, cols: (w) => `${w}px ${REST} 250px` },
]);

/**
 * The left width a wall may have: w rounded, at least the entry's least left width, at most what
 * leaves the least room right of the wall (never below the least left width).
 */
export function clampWidth(w, entry, inner, gap) {
  const max = Math.max(entry.minLeft, inner - gap - entry.minRight);
  return Math.min(Math.max(Math.round(Number(w) || 0), entry.minLeft), max);
}

/** The stored width of a key, or null. */
export function storedWidth(key) {
  const v = Number(loadSetting(splitKey(key)));
  return Number.isFinite(v) && v > 0 ? v : null;
}

const entryOf = (el) => SPLITS.find((s) => el.matches(s.sel));
const px = (v) => parseFloat(v) || 0;

function columns(el) {
  const cols = getComputedStyle(el).gridTemplateColumns;
  return cols && cols !== 'none' ? cols.trim().split(/\s+/) : [];
}

function room(el) {
  const cs = getComputedStyle(el);
  return { inner: el.clientWidth - px(cs.paddingLeft) - px(cs.paddingRight), gap: px(cs.columnGap), padLeft: px(cs.paddingLeft) };
}

/** Sets a container's columns for a left width, clamped to the room there is now. */
function apply(el, entry, w) {
  const { inner, gap } = room(el);
  const width = clampWidth(w, entry, inner, gap);
  el.style.setProperty('--cols', entry.cols(width));
  return width;
}

/** Places every wall at its border, hidden while its panels are stacked. */
export function placeSplits() {
  for (const wall of document.querySelectorAll('.split')) {
    const el = wall.parentElement;
    const cols = columns(el);
    wall.hidden = cols.length < 2;
    if (wall.hidden) continue;
    const { gap, padLeft } = room(el);
    wall.style.left = `${padLeft + px(cols[0]) + gap / 2}px`;
  }
}

function settle() {
  placeSplits();
  window.dispatchEvent(new Event('resize'));
}

function store(el, entry, width) {
  el.dataset.splitW = String(width);
  keepSetting(splitKey(entry.key()), width);
  settle();
}

let dragging = false;

function startDrag(wall, el, entry, event) {
  if (event.button !== 0) return;
  event.preventDefault();
  const start = px(columns(el)[0]);
  const x0 = event.clientX;
  let width = start;
  dragging = true;
  document.body.classList.add('splitting');
  wall.setPointerCapture?.(event.pointerId);
  const move = (e) => {
    width = apply(el, entry, start + e.clientX - x0);
    placeSplits();
  };
  const up = () => {
    dragging = false;
    document.body.classList.remove('splitting');
    wall.removeEventListener('pointermove', move);
    wall.removeEventListener('pointerup', up);
    wall.removeEventListener('pointercancel', up);
    if (width !== start) store(el, entry, width);
  };
  wall.addEventListener('pointermove', move);
  wall.addEventListener('pointerup', up);
  wall.addEventListener('pointercancel', up);
}

function makeWall(el, entry) {
  const wall = document.createElement('div');
  wall.className = 'split';
  wall.setAttribute('role', 'separator');
  wall.setAttribute('aria-orientation', 'vertical');
  wall.tabIndex = 0;
  wall.setAttribute('aria-label', 'Drag to resize the panels; double-click to reset');
  wall.title = 'Drag to resize. Double-click to reset.';
  wall.addEventListener('pointerdown', (e) => startDrag(wall, el, entry, e));
  wall.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    // The studio's own arrow keys must not see these.
    e.preventDefault();
    e.stopPropagation();
    const step = (e.shiftKey ? 80 : 20) * (e.key === 'ArrowLeft' ? -1 : 1);
    store(el, entry, apply(el, entry, px(columns(el)[0]) + step));
  });
  wall.addEventListener('dblclick', () => {
    el.style.removeProperty('--cols');
    delete el.dataset.splitW;
    forgetSetting(splitKey(entry.key()));
    settle();
  });
  el.append(wall);
}

/** After every redraw: a wall for each owned container that has none, with its stored width. */
export function addSplits(root) {
  for (const el of root.querySelectorAll('.editor, .cz, .pv')) {
    const entry = entryOf(el);
    if (!entry || el.querySelector(':scope > .split')) continue;
    makeWall(el, entry);
    const w = storedWidth(entry.key());
    if (w !== null && columns(el).length > 1) {
      apply(el, entry, w);
      el.dataset.splitW = String(w);
    }
  }
  placeSplits();
}

/** When main changes size, widths that were applied are clamped again to the room there is now. */
export function watchSplits(app) {
  if (typeof ResizeObserver !== 'function') return;
  new ResizeObserver(() => {
    if (dragging) return;
    for (const el of app.querySelectorAll('[data-split-w]')) {
      const entry = entryOf(el);
      if (entry && columns(el).length > 1) apply(el, entry, Number(el.dataset.splitW));
    }
    placeSplits();
  }).observe(app);
}
