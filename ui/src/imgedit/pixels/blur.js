// Gaussian blur of pictures, as three box blurs in a row (each constant time per pixel whatever
// the radius). Colours are weighted by alpha, as the canvas's blur filter weights them, so a
// transparent neighbour does not darken a visible edge.

import { copyPicture, picture } from './picture.js';

// The radii of three boxes whose sum of variances is closest to sigma squared.
function boxRadii(sigma) {
  const passes = 3;
  const ideal = Math.sqrt((12 * sigma * sigma) / passes + 1);
  let lower = Math.floor(ideal);
  if (lower % 2 === 0) lower--;
  const upper = lower + 2;
  const m = Math.round((12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4 * lower - 4));
  return Array.from({ length: passes }, (_, i) => ((i < m ? lower : upper) - 1) / 2).filter((r) => r > 0);
}

// One box pass along rows, src to dst. Past the ends the line either repeats its end values
// (clampEdges) or holds nothing.
function boxRows(src, dst, w, h, q, clampEdges) {
  const last = w - 1;
  const n = 2 * q + 1;
  const at = (row, i) => (i >= 0 && i <= last ? src[row + i] : clampEdges ? src[row + (i < 0 ? 0 : last)] : 0);
  for (let y = 0; y < h; y++) {
    const row = y * w;
    let sum = 0;
    for (let i = -q; i <= q; i++) sum += at(row, i);
    for (let x = 0; x < w; x++) {
      dst[row + x] = sum / n;
      sum += at(row, x + q + 1) - at(row, x - q);
    }
  }
}

// One box pass along columns, walking down with one sum per column so the array is read in order.
function boxColumns(src, dst, w, h, q, clampEdges, sums) {
  const last = h - 1;
  const n = 2 * q + 1;
  // The row offset of line i, or -1 for an empty line past the ends.
  const rowOf = (i) => (i >= 0 && i <= last ? i * w : clampEdges ? (i < 0 ? 0 : last * w) : -1);
  sums.fill(0);
  for (let i = -q; i <= q; i++) {
    const row = rowOf(i);
    for (let x = 0; row >= 0 && x < w; x++) sums[x] += src[row + x];
  }
  for (let y = 0; y < h; y++) {
    const [enter, leave] = [rowOf(y + q + 1), rowOf(y - q)];
    for (let x = 0, o = y * w; x < w; x++, o++) {
      dst[o] = sums[x] / n;
      sums[x] += (enter >= 0 ? src[enter + x] : 0) - (leave >= 0 ? src[leave + x] : 0);
    }
  }
}

function blurPlane(plane, w, h, radii, clampEdges) {
  const tmp = new Float32Array(plane.length);
  const sums = new Float64Array(w);
  for (const q of radii) {
    boxRows(plane, tmp, w, h, q, clampEdges);
    boxColumns(tmp, plane, w, h, q, clampEdges, sums);
  }
}

/**
 * The picture blurred like a Gaussian of standard deviation sigma. With clampEdges the picture's
 * outermost rows and columns count as stretched outward, so its edges do not fade; without, the
 * outside is transparent.
 */
export function gaussian(p, sigma, clampEdges) {
  const radii = boxRadii(sigma);
  if (!radii.length) return copyPicture(p);
  const { data, width: w, height: h } = p;
  const count = w * h;
  const alpha = new Float32Array(count);
  for (let i = 0; i < count; i++) alpha[i] = data[i * 4 + 3];
  blurPlane(alpha, w, h, radii, clampEdges);
  const out = picture(w, h);
  const plane = new Float32Array(count);
  for (let c = 0; c < 3; c++) {
    for (let i = 0, o = 0; i < count; i++, o += 4) plane[i] = data[o + c] * data[o + 3];
    blurPlane(plane, w, h, radii, clampEdges);
    for (let i = 0, o = c; i < count; i++, o += 4) out.data[o] = alpha[i] > 0 ? plane[i] / alpha[i] : 0;
  }
  for (let i = 0, o = 3; i < count; i++, o += 4) out.data[o] = alpha[i];
  return out;
}

// Radii below this change nothing a person could see.
const LEAST_RADIUS = 0.5;

/** The picture blurred by radius r (to one decimal); below 0.5 a copy. With edges they stay sharp. */
export function blurCanvas(p, r, edges) {
  if (!(r >= LEAST_RADIUS)) return copyPicture(p);
  return gaussian(p, Math.round(r * 10) / 10, Boolean(edges));
}
