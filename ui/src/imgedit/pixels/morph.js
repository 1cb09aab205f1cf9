// Growing and shrinking masks: every value becomes the largest (grow) or smallest (shrink) value
// of the (2r + 1) x (2r + 1) square around it. Rows first, then columns, each line in constant time
// per pixel whatever the radius (van Herk / Gil-Werman: running maxima forward and backward within
// blocks of 2r + 1, so any window is the larger of one backward and one forward value).

const invert = (data) => {
  const out = new Uint8Array(data.length);
  for (let i = 0; i < data.length; i++) out[i] = 255 - data[i];
  return out;
};

// The running maxima of one line, reused for every line of a pass.
function lineMaxima(longest, r) {
  const k = 2 * r + 1;
  const size = Math.ceil((longest + 2 * r) / k) * k;
  const padded = new Uint8Array(size);
  const forward = new Uint8Array(size);
  const backward = new Uint8Array(size);
  // The n values of src from start, stride apart, to dst at the same places: each the largest
  // within r of it, counting the outside as 0.
  return (src, dst, start, stride, n) => {
    padded.fill(0);
    for (let i = 0, s = start; i < n; i++, s += stride) padded[r + i] = src[s];
    const end = Math.ceil((n + 2 * r) / k) * k;
    for (let b = 0; b < end; b += k) {
      let run = (forward[b] = padded[b]);
      for (let i = b + 1; i < b + k; i++) forward[i] = run = padded[i] > run ? padded[i] : run;
      run = backward[b + k - 1] = padded[b + k - 1];
      for (let i = b + k - 2; i >= b; i--) backward[i] = run = padded[i] > run ? padded[i] : run;
    }
    for (let i = 0, d = start; i < n; i++, d += stride) {
      const back = backward[i];
      const ahead = forward[i + k - 1];
      dst[d] = back > ahead ? back : ahead;
    }
  };
}

function grown(data, w, h, r) {
  const maxima = lineMaxima(Math.max(w, h), r);
  const rows = new Uint8Array(w * h);
  for (let y = 0; y < h; y++) maxima(data, rows, y * w, 1, w);
  const out = new Uint8Array(w * h);
  for (let x = 0; x < w; x++) maxima(rows, out, x, w, h);
  return out;
}

/**
 * data (w x h bytes) grown (grow true) or shrunk by r pixels: outside the mask counts as 0 when
 * growing and 255 when shrinking. Soft edges stay soft. A new array; r of 0 or less copies.
 */
export function morph(data, w, h, r, grow) {
  // Past the longer side every window already covers its whole line.
  const radius = Math.min(Math.round(r) || 0, Math.max(w, h));
  if (radius <= 0) return Uint8Array.from(data);
  // Shrinking is growing the inverse: the smallest value is 255 less the largest inverted one.
  return grow ? grown(data, w, h, radius) : invert(grown(invert(data), w, h, radius));
}
