// Simple SVG pictures (filled shapes, as most logos are) become path items, so the PDF draws them
// sharp at any size. Anything it cannot draw exactly refuses the whole picture, which is then
// rasterised instead.
import { parseColour } from './colours.js';

const SVG_NS = 'http://www.w3.org/2000/svg';
const SKIPPED = new Set(['title', 'desc', 'metadata']);
const nums = (s) => (String(s ?? '').match(/-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/gi) ?? []).map(Number);
const n = (v) => {
  const x = parseFloat(v);
  return Number.isFinite(x) ? x : 0;
};

/** A colour attribute as {hex, a}; null for none; undefined when it cannot be read. */
function readFill(text) {
  const t = String(text).trim();
  if (t === 'none') return null;
  let m = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(t);
  if (m) {
    const h = m[1].length === 3 ? m[1].replace(/./g, '$&$&') : m[1];
    return { hex: `#${h.toUpperCase()}`, a: 1 };
  }
  m = /^rgba?\(/i.test(t) ? parseColour(t) : undefined;
  return m ?? undefined;
}

function styleProp(el, name) {
  const m = new RegExp(`(?:^|;)\\s*${name}\\s*:\\s*([^;]+)`, 'i').exec(el.getAttribute('style') ?? '');
  return m ? m[1].trim() : null;
}

const prop = (el, name) => styleProp(el, name) ?? el.getAttribute(name);

function shapePath(el) {
  switch (el.localName) {
    case 'path':
      return (el.getAttribute('d') ?? '').trim();
    case 'rect': {
      const [x, y, w, h] = ['x', 'y', 'width', 'height'].map((a) => n(el.getAttribute(a)));
      return w > 0 && h > 0 ? `M${x} ${y}H${x + w}V${y + h}H${x}Z` : '';
    }
    case 'circle':
    case 'ellipse': {
      const cx = n(el.getAttribute('cx'));
      const cy = n(el.getAttribute('cy'));
      const rx = n(el.getAttribute(el.localName === 'circle' ? 'r' : 'rx'));
      const ry = n(el.getAttribute(el.localName === 'circle' ? 'r' : 'ry'));
      if (!(rx > 0 && ry > 0)) return '';
      return `M${cx - rx} ${cy}A${rx} ${ry} 0 1 0 ${cx + rx} ${cy}A${rx} ${ry} 0 1 0 ${cx - rx} ${cy}Z`;
    }
    case 'polygon': {
      const p = nums(el.getAttribute('points'));
      if (p.length < 4) return '';
      let d = `M${p[0]} ${p[1]}`;
      for (let i = 2; i + 1 < p.length; i += 2) d += `L${p[i]} ${p[i + 1]}`;
      return d + 'Z';
    }
    default:
      return undefined;
  }
}

/**
 * @param {string} text SVG source
 * @returns {{vb: number[], paths: {d: string, fill: string, a: number}[]}|null}
 */
export function vectorize(text) {
  let doc;
  try {
    doc = new DOMParser().parseFromString(String(text ?? ''), 'image/svg+xml');
  } catch {
    return null;
  }
  const root = doc.documentElement;
  if (!root || root.localName !== 'svg' || root.namespaceURI !== SVG_NS || doc.querySelector('parsererror')) return null;
  let vb = nums(root.getAttribute('viewBox'));
  if (vb.length !== 4 || !(vb[2] > 0 && vb[3] > 0)) {
    const w = n(root.getAttribute('width'));
    const h = n(root.getAttribute('height'));
    if (!(w > 0 && h > 0)) return null;
    vb = [0, 0, w, h];
  }
  const paths = [];
  const black = { hex: '#000000', a: 1 };
  const walk = (parent, inherited) => {
    for (const el of parent.children) {
      if (SKIPPED.has(el.localName)) continue;
      if (el.hasAttribute('transform') || el.hasAttribute('clip-path') || el.hasAttribute('mask') || el.hasAttribute('filter')) return false;
      if (['clip-path', 'mask', 'filter', 'transform'].some((p) => styleProp(el, p) && styleProp(el, p) !== 'none')) return false;
      const stroke = prop(el, 'stroke');
      if (stroke && stroke.trim() !== 'none') return false;
      const written = prop(el, 'fill');
      let fill = inherited;
      if (written !== null) {
        if (/url\(/i.test(written)) return false;
        const read = readFill(written);
        if (read === undefined) {
          if (el.localName !== 'g') return false;
        } else fill = read;
      }
      if (el.localName === 'g') {
        if (walk(el, fill) === false) return false;
        continue;
      }
      const d = shapePath(el);
      if (d === undefined) return false;
      if (!fill || !d) continue;
      const op = n(prop(el, 'fill-opacity') ?? prop(el, 'opacity') ?? 1);
      const opacity = prop(el, 'fill-opacity') === null && prop(el, 'opacity') === null ? 1 : op;
      paths.push({ d, fill: fill.hex, a: fill.a * opacity });
    }
    return true;
  };
  if (walk(root, black) === false || !paths.length) return null;
  return { vb, paths };
}
