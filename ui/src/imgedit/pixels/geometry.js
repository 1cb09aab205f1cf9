// Turning, mirroring and cutting rectangles of pixels, for pictures (four bytes a pixel) and masks
// (one byte a pixel) alike. Results are new arrays of the same kind; the input is never changed.

// A four-byte pixel moves as one 32-bit word. Views need an aligned buffer, which slice() gives.
function cells(data, channels) {
  if (channels !== 4) return data;
  const aligned = data.byteOffset % 4 === 0 ? data : data.slice();
  return new Uint32Array(aligned.buffer, aligned.byteOffset, aligned.length >> 2);
}

const blank = (data, count) => new data.constructor(count);

/** Turned by quarter x 90 degrees clockwise (1 right, 3 left): { data, w, h }. */
export function turn(data, w, h, channels, quarter) {
  const q = (((Math.round(quarter) || 0) % 4) + 4) % 4;
  const out = blank(data, data.length);
  const src = cells(data, channels);
  const dst = cells(out, channels);
  if (q === 0) dst.set(src);
  const [ow, oh] = q % 2 ? [h, w] : [w, h];
  // Where each source row starts in the result, and how far apart its pixels land there.
  const step = q === 1 ? ow : q === 2 ? -1 : -ow;
  for (let y = 0; q && y < h; y++) {
    let to = q === 1 ? h - 1 - y : q === 2 ? (h - 1 - y) * ow + w - 1 : (w - 1) * ow + y;
    for (let from = y * w, end = from + w; from < end; from++, to += step) dst[to] = src[from];
  }
  return { data: out, w: ow, h: oh };
}

/** Mirrored left-right (horizontal) or top-bottom. */
export function mirror(data, w, h, channels, horizontal) {
  const out = blank(data, data.length);
  const src = cells(data, channels);
  const dst = cells(out, channels);
  for (let y = 0; y < h; y++) {
    const row = y * w;
    if (horizontal) for (let x = 0; x < w; x++) dst[row + x] = src[row + w - 1 - x];
    else dst.set(src.subarray(row, row + w), (h - 1 - y) * w);
  }
  return out;
}

/**
 * The rectangle at (x, y) of cw x ch whole pixels; parts outside the source are empty (0), so a
 * rectangle larger than the source pads it.
 */
export function cut(data, w, h, channels, x, y, cw, ch) {
  const out = blank(data, cw * ch * channels);
  const src = cells(data, channels);
  const dst = cells(out, channels);
  const x0 = Math.max(0, x);
  const x1 = Math.min(w, x + cw);
  for (let row = Math.max(0, y); row < Math.min(h, y + ch) && x0 < x1; row++) {
    dst.set(src.subarray(row * w + x0, row * w + x1), (row - y) * cw + (x0 - x));
  }
  return out;
}

/**
 * The smallest rectangle { x, y, width, height } holding every value above thr, reading one value
 * every `stride` entries from `offset` on; null when there is none.
 */
export function boxAbove(values, w, h, stride, offset, thr) {
  let [left, top, right, bottom] = [w, h, -1, -1];
  for (let y = 0; y < h; y++) {
    let i = y * w * stride + offset;
    let first = -1;
    let last = -1;
    for (let x = 0; x < w; x++, i += stride) {
      if (values[i] > thr) {
        if (first < 0) first = x;
        last = x;
      }
    }
    if (first < 0) continue;
    if (top > y) top = y;
    bottom = y;
    if (left > first) left = first;
    if (right < last) right = last;
  }
  return bottom < 0 ? null : { x: left, y: top, width: right - left + 1, height: bottom - top + 1 };
}
