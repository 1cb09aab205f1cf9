// Softening mask edges: two passes of a separable box blur, close to a Gaussian at a fraction of
// its cost (each pass is constant time per pixel whatever the radius).

/**
 * data (w x h bytes) softened by about r pixels: two passes, each along rows then columns, of a
 * box of radius q = max(1, round(r / 1.4)); each value becomes the rounded mean of its 2q + 1
 * window, the line's end values repeated past its ends. A new array.
 */
export function soften(data, w, h, r) {
  const q = Math.max(1, Math.round(r / 1.4) || 0);
  const n = 2 * q + 1;
  // Window sums are whole numbers and n is odd, so a mean never lies exactly halfway.
  const mean = new Uint8Array(255 * n + 1);
  for (let s = 0; s < mean.length; s++) mean[s] = Math.round(s / n);
  let cur = Uint8Array.from(data);
  const next = new Uint8Array(w * h);
  const sums = new Uint32Array(w);
  for (let pass = 0; pass < 2; pass++) {
    alongRows(cur, next, w, h, q, mean);
    alongColumns(next, cur, w, h, q, mean, sums);
  }
  return cur;
}

function alongRows(src, dst, w, h, q, mean) {
  const last = w - 1;
  for (let y = 0; y < h; y++) {
    const row = y * w;
    let sum = 0;
    for (let i = -q; i <= q; i++) sum += src[row + (i < 0 ? 0 : i > last ? last : i)];
    for (let x = 0; x < w; x++) {
      dst[row + x] = mean[sum];
      const enter = x + q + 1;
      const leave = x - q;
      sum += src[row + (enter > last ? last : enter)] - src[row + (leave < 0 ? 0 : leave)];
    }
  }
}

// Column by column would read the array out of order; instead one sum per column walks down.
function alongColumns(src, dst, w, h, q, mean, sums) {
  const last = h - 1;
  sums.fill(0);
  for (let i = -q; i <= q; i++) {
    const row = (i < 0 ? 0 : i > last ? last : i) * w;
    for (let x = 0; x < w; x++) sums[x] += src[row + x];
  }
  for (let y = 0; y < h; y++) {
    const out = y * w;
    const enter = (y + q + 1 > last ? last : y + q + 1) * w;
    const leave = (y - q < 0 ? 0 : y - q) * w;
    for (let x = 0; x < w; x++) {
      dst[out + x] = mean[sums[x]];
      sums[x] += src[enter + x] - src[leave + x];
    }
  }
}
