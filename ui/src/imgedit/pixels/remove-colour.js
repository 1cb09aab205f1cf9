// Removing a colour (a plain background behind a logo or a scan): pixels close to the colour
// become transparent, those a little further fade, so edges stay soft.

import { copyPicture, rgbOf } from './picture.js';

// A tolerance of 100 spans the whole colour space: 4.42 x 100 is just past 255 x sqrt(3).
const PER_TOLERANCE = 4.42;
const SOFT_SCALE = 1.35;
const SOFT_EXTRA = 6;

/**
 * The tolerance curve: distances (Euclidean, in RGB) up to `hard` keep no alpha, from `soft` on
 * all of it, and between the factor rises linearly.
 */
export function colourReach(tolerance) {
  const hard = PER_TOLERANCE * tolerance;
  return { hard, soft: hard * SOFT_SCALE + SOFT_EXTRA };
}

/**
 * Pixels close to rgb made transparent: alpha becomes round(alpha x factor) with the factor of
 * colourReach. Without edges every pixel is treated; with edges only those reachable from the
 * border through pixels closer than the soft distance, so the same colour inside a shape stays.
 */
export function removeColour(p, rgb, tolerance, edges) {
  const [r, g, b] = rgbOf(rgb);
  const { hard, soft } = colourReach(Math.max(0, Number(tolerance) || 0));
  const [hard2, soft2, span] = [hard * hard, soft * soft, soft - hard];
  const out = copyPicture(p);
  const d = out.data;
  // The squared distance of pixel i, so that most pixels need no square root.
  const far = (i) => {
    const o = i * 4;
    const dr = d[o] - r;
    const dg = d[o + 1] - g;
    const db = d[o + 2] - b;
    return dr * dr + dg * dg + db * db;
  };
  const treat = (i, v2) => {
    const o = i * 4 + 3;
    d[o] = v2 <= hard2 ? 0 : Math.round(d[o] * ((Math.sqrt(v2) - hard) / span));
  };
  const count = p.width * p.height;
  if (!edges) {
    for (let i = 0; i < count; i++) {
      const v2 = far(i);
      if (v2 < soft2) treat(i, v2);
    }
    return out;
  }
  fillFromBorder(p.width, p.height, (i) => far(i) < soft2, (i) => treat(i, far(i)));
  return out;
}

// Visits each pixel reachable from the border through pixels that pass `near` (left, right, up and
// down), once, with a stack of its own: a large area would overflow the call stack.
function fillFromBorder(w, h, near, visit) {
  const seen = new Uint8Array(w * h);
  const stack = new Int32Array(w * h);
  let top = 0;
  const offer = (i) => {
    if (seen[i]) return;
    seen[i] = 1;
    if (near(i)) stack[top++] = i;
  };
  for (let x = 0; x < w; x++) {
    offer(x);
    offer((h - 1) * w + x);
  }
  for (let y = 0; y < h; y++) {
    offer(y * w);
    offer(y * w + w - 1);
  }
  while (top > 0) {
    const i = stack[--top];
    const x = i % w;
    visit(i);
    if (x > 0) offer(i - 1);
    if (x < w - 1) offer(i + 1);
    if (i >= w) offer(i - w);
    if (i < (h - 1) * w) offer(i + w);
  }
}
