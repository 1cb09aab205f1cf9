// Light, colour and sharpness adjustments of a layer, and finding brightness and contrast
// automatically. Alpha never changes.

import { gaussian } from './blur.js';
import { clamp, copyPicture, lumaOf, whole } from './picture.js';
import { fitSize } from './sizes.js';
import { scalePicture } from './resample.js';

/** The adjustments and their ranges; all 0 leaves a picture as it is. */
export const ADJ = Object.freeze({
  brightness: Object.freeze({ min: -100, max: 100 }),
  contrast: Object.freeze({ min: -100, max: 100 }),
  saturation: Object.freeze({ min: -100, max: 100 }),
  warmth: Object.freeze({ min: -100, max: 100 }),
  sharpness: Object.freeze({ min: 0, max: 100 }),
});

const value = (adj, key) => clamp(Number(adj?.[key]) || 0, ADJ[key].min, ADJ[key].max);

/** Whether a set of adjustments changes anything (any of them not 0). */
export const isAdjusted = (adj) => Object.keys(ADJ).some((key) => value(adj, key) !== 0);

// How much brightness 1 lifts a channel, and warmth 1 moves red, green and blue (fractions of 255).
const BRIGHTNESS_LIFT = 0.4;
const WARMTH_SHIFT = [0.12, 0.03, -0.12];
const SHARPEN_GAIN = 1.5;
// Contrast 1 multiplies the distance from mid grey by 1 + 1.5; contrast -1 flattens it.
const CONTRAST_GAIN = 1.5;
// The sharpening blur grows with the picture: one pixel of radius per 500 on the shorter side.
const SHARPEN_SIDE = 500;

// The picture plus (picture - blur) x gain on each colour channel: an unsharp mask.
function sharpen(out, s) {
  const r = Math.max(1, Math.round(Math.min(out.width, out.height) / SHARPEN_SIDE));
  const soft = gaussian(out, r, true).data;
  const d = out.data;
  const gain = SHARPEN_GAIN * s;
  for (let i = 0; i < d.length; i++) if ((i & 3) !== 3) d[i] = Math.round(d[i] + (d[i] - soft[i]) * gain);
}

// One table a channel for brightness, contrast and warmth (b, c, m as fractions).
function lightTables(b, c, m) {
  const factor = c >= 0 ? 1 + CONTRAST_GAIN * c : 1 + c;
  return WARMTH_SHIFT.map((shift) =>
    Uint8ClampedArray.from({ length: 256 }, (_, v) =>
      Math.round(((v / 255 + BRIGHTNESS_LIFT * b + shift * m - 0.5) * factor + 0.5) * 255),
    ),
  );
}

function saturate(d, by) {
  const k = 1 + by / 100;
  for (let i = 0; i < d.length; i += 4) {
    const l = lumaOf(d[i], d[i + 1], d[i + 2]);
    for (let c = i; c < i + 3; c++) d[c] = Math.round(l + (d[c] - l) * k);
  }
}

/**
 * A copy with the adjustments applied in order: sharpness (an unsharp mask), then brightness,
 * contrast and warmth (one table per channel), then saturation (-100 gives black and white).
 */
export function adjust(p, adj) {
  const out = copyPicture(p);
  const [sharpness, brightness, contrast, warmth, saturation] =
    ['sharpness', 'brightness', 'contrast', 'warmth', 'saturation'].map((key) => value(adj, key));
  if (sharpness) sharpen(out, sharpness / 100);
  if (brightness || contrast || warmth) {
    const tables = lightTables(brightness / 100, contrast / 100, warmth / 100);
    const d = out.data;
    for (let i = 0; i < d.length; i += 4) {
      d[i] = tables[0][d[i]];
      d[i + 1] = tables[1][d[i + 1]];
      d[i + 2] = tables[2][d[i + 2]];
    }
  }
  if (saturation) saturate(out.data, saturation);
  return out;
}

// Levels reads a small copy: the spread of light does not need every pixel.
const LEVELS_SIDE = 400;
const LEVELS_ALPHA = 128;
const LEVELS_LOW = 0.01;
const LEVELS_HIGH = 0.99;
const LEVELS_LEAST_SPREAD = 0.05;
const LEVELS_MOST_FACTOR = 1.9;

/**
 * Brightness and contrast that spread the picture's light: { brightness, contrast } from the grey
 * levels at 1 % and 99 % of its visible pixels; null when there is no light to spread out (no
 * visible pixel, or those levels closer than 0.05 apart).
 */
export function autoLevels(p) {
  const { w, h } = fitSize(p.width, p.height, LEVELS_SIDE);
  const d = scalePicture(p, w, h).data;
  const histogram = new Uint32Array(256);
  let count = 0;
  for (let i = 0; i < d.length; i += 4) {
    if (d[i + 3] <= LEVELS_ALPHA) continue;
    histogram[Math.round(lumaOf(d[i], d[i + 1], d[i + 2]))]++;
    count++;
  }
  if (!count) return null;
  const level = (share) => {
    for (let v = 0, seen = 0; v < 256; v++) if ((seen += histogram[v]) >= share * count) return v / 255;
    return 1;
  };
  const [lo, hi] = [level(LEVELS_LOW), level(LEVELS_HIGH)];
  if (hi - lo < LEVELS_LEAST_SPREAD) return null;
  const f = Math.min(LEVELS_MOST_FACTOR, 1 / (hi - lo));
  const shift = 0.5 - (lo + hi) / 2;
  return {
    brightness: clamp(whole((shift / BRIGHTNESS_LIFT) * 100), -100, 100),
    contrast: clamp(whole(f >= 1 ? ((f - 1) / CONTRAST_GAIN) * 100 : (f - 1) * 100), -100, 100),
  };
}
