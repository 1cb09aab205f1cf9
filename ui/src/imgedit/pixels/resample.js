// Scaling with smoothing: shrinking averages the source pixels each result pixel covers (area
// weights), enlarging interpolates between the nearest two (bilinear, pixel centres aligned), one
// axis after the other. Four-channel pictures are weighted by alpha, as the canvas does, so the
// colour of transparent pixels never bleeds into visible ones.

import { picture } from './picture.js';

// For each result index: the first source index, the number of taps and their weights.
function taps(from, to) {
  const first = new Int32Array(to);
  const count = new Int32Array(to);
  const weights = [];
  const scale = from / to;
  for (let i = 0; i < to; i++) {
    if (to < from) {
      const [lo, hi] = [i * scale, (i + 1) * scale];
      first[i] = Math.floor(lo);
      for (let j = first[i]; j < hi && j < from; j++) weights.push((Math.min(hi, j + 1) - Math.max(lo, j)) / scale);
      count[i] = Math.min(from, Math.ceil(hi)) - first[i];
    } else {
      const c = Math.min(from - 1, Math.max(0, (i + 0.5) * scale - 0.5));
      first[i] = Math.floor(c);
      const f = c - first[i];
      count[i] = f > 0 ? 2 : 1;
      weights.push(1 - f);
      if (f > 0) weights.push(f);
    }
  }
  return { first, count, weights: Float64Array.from(weights) };
}

// Along rows: the source's w x h values to tw x h sums (premultiplied when there is alpha).
function alongRows(data, w, h, ch, tw, alpha) {
  const { first, count, weights } = taps(w, tw);
  const out = new Float32Array(tw * h * ch);
  for (let y = 0; y < h; y++) {
    let k = 0;
    for (let x = 0; x < tw; x++) {
      const o = (y * tw + x) * ch;
      for (let t = 0, s = (y * w + first[x]) * ch; t < count[x]; t++, k++, s += ch) {
        const wt = weights[k];
        if (alpha) {
          const a = data[s + 3] * wt;
          out[o] += data[s] * a;
          out[o + 1] += data[s + 1] * a;
          out[o + 2] += data[s + 2] * a;
          out[o + 3] += a;
        } else for (let c = 0; c < ch; c++) out[o + c] += data[s + c] * wt;
      }
    }
  }
  return out;
}

/** data (w x h, ch values a pixel) scaled to tw x th; the result is of the same array kind. */
export function resample(data, w, h, ch, tw, th) {
  if (tw === w && th === h) return data.slice();
  const alpha = ch === 4;
  const rows = alongRows(data, w, h, ch, tw, alpha);
  const { first, count, weights } = taps(h, th);
  const out = new data.constructor(tw * th * ch);
  const line = tw * ch;
  const acc = new Float64Array(line);
  for (let y = 0, k = 0; y < th; y++) {
    acc.fill(0);
    for (let t = 0; t < count[y]; t++, k++) {
      const wt = weights[k];
      const from = (first[y] + t) * line;
      for (let i = 0; i < line; i++) acc[i] += rows[from + i] * wt;
    }
    const o = y * line;
    for (let i = 0; i < line; i += ch) {
      if (!alpha) {
        for (let c = 0; c < ch; c++) out[o + i + c] = Math.round(acc[i + c]);
        continue;
      }
      const a = acc[i + 3];
      if (a <= 0) continue;
      for (let c = 0; c < 3; c++) out[o + i + c] = Math.min(255, Math.round(acc[i + c] / a));
      out[o + i + 3] = Math.min(255, Math.round(a));
    }
  }
  return out;
}

/** The picture drawn at w x h with smoothing. */
export const scalePicture = (p, w, h) => picture(w, h, resample(p.data, p.width, p.height, 4, w, h));

/** One channel (0 red ... 3 alpha) of a picture, one byte a pixel. */
export function channelOf(p, channel) {
  const out = new Uint8Array(p.width * p.height);
  for (let i = 0, s = channel; i < out.length; i++, s += 4) out[i] = p.data[s];
  return out;
}
