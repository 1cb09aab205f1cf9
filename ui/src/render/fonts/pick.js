// Choosing the face a text run is drawn with, from its computed style.
import { BASE_FAMILY } from './catalogue.js';
import { styleOf, unquote } from './css-values.js';

const FALLBACK = Object.freeze({
  family: BASE_FAMILY, weight: 400, style: 'normal', key: 'IS-400', bytes: null, url: '', cover: null, builtin: false,
});

/** Computed font-weight: bold 700, normal or empty 400, else the number (400 when unreadable). */
function computedWeight(value) {
  const w = String(value ?? '').trim().toLowerCase();
  if (w === 'bold') return 700;
  if (w === '' || w === 'normal') return 400;
  const n = Number(w);
  return Number.isFinite(n) ? n : 400;
}

/** The right style first, then the closest weight; on a tie the face offered first. */
function best(candidates, weight, style) {
  let pick = null;
  let score = Infinity;
  for (const f of candidates) {
    const s = (f.style === style ? 0 : 10000) + Math.abs(f.weight - weight);
    if (s < score) {
      pick = f;
      score = s;
    }
  }
  return pick;
}

/**
 * The face for a computed style {fontFamily, fontWeight, fontStyle}: the best face of the first
 * listed family that has faces, else the best Tarnwick Sans face, else the first face offered,
 * else the Tarnwick Sans regular key.
 */
export function pickFont(style, faces) {
  const list = faces ?? [];
  const weight = computedWeight(style?.fontWeight);
  const italic = styleOf(style?.fontStyle);
  const families = String(style?.fontFamily ?? '')
    .split(',')
    .map((f) => unquote(f).toLowerCase())
    .filter(Boolean);
  for (const family of families) {
    const own = list.filter((f) => f.family.toLowerCase() === family);
    if (own.length) return best(own, weight, italic);
  }
  const base = list.filter((f) => f.family === BASE_FAMILY);
  return best(base, weight, italic) ?? list[0] ?? FALLBACK;
}

/**
 * Whether a text holds a character outside the face's character set; such a run is drawn with
 * the Tarnwick Sans face of the same weight and style.
 */
export function needsFallback(face, text) {
  if (!face?.cover) return false;
  for (const ch of String(text)) if (!face.cover.has(ch.codePointAt(0))) return true;
  return false;
}
