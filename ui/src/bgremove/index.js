// Background removal's glue, shipped as the global TarnwickBackground: a picture becomes the square
// of RGBA pixels the AI model takes, the model's answer becomes a grey mask (white keeps, black
// removes). Answers are kept for the last few pictures, so masking the same picture again (the
// editor's "find the subject again", the same image in two batches) runs the model once.

/** How many answers are kept. */
export const KEEP = 8;
export const BAD_ANSWER = 'the AI model gave an unexpected answer';

/**
 * A key for the picture bytes (a whole number of 32-bit words): the word count and two 32-bit
 * hashes of the words, in hexadecimal.
 */
export function fingerprint(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes);
  const n = b.length >>> 2;
  const view = new DataView(b.buffer, b.byteOffset, n * 4);
  let h1 = 0x811c9dc5;
  let h2 = 0x01000193 ^ n;
  for (let i = 0; i < n; i++) {
    const w = view.getUint32(i * 4, true);
    h1 = Math.imul(h1 ^ w, 0x01000193);
    h2 = Math.imul(h2 ^ (w >>> 7), 0x5bd1e995);
  }
  return `${n}:${(h1 >>> 0).toString(16)}:${(h2 >>> 0).toString(16)}`;
}

/** The kept answers, least recently used first. */
const answers = new Map();

/** Forgets every kept answer. */
export const forget = () => answers.clear();

/** The answer for the pixels: a kept one, else run(rgba) awaited and kept. */
export async function answer(rgba, run) {
  const key = fingerprint(rgba);
  if (answers.has(key)) {
    const kept = answers.get(key);
    answers.delete(key);
    answers.set(key, kept);
    return kept;
  }
  const got = await run(rgba);
  answers.set(key, got);
  while (answers.size > KEEP) answers.delete(answers.keys().next().value);
  return got;
}

/** {width, height, values} of an answer; throws the unexpected-answer text for a short or empty one. */
export function readAnswer(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes ?? []);
  if (b.length < 8) throw new Error(BAD_ANSWER);
  const view = new DataView(b.buffer, b.byteOffset, 8);
  const width = view.getUint32(0, true);
  const height = view.getUint32(4, true);
  if (!width || !height || b.length < 8 + width * height) throw new Error(BAD_ANSWER);
  return { width, height, values: b.subarray(8, 8 + width * height) };
}

/** The model's square input for a canvas: white under the picture stretched onto size × size. */
export function modelInput(canvas, size) {
  const square = document.createElement('canvas');
  square.width = size;
  square.height = size;
  const g = square.getContext('2d', { willReadFrequently: true });
  g.fillStyle = '#ffffff';
  g.fillRect(0, 0, size, size);
  g.imageSmoothingEnabled = true;
  g.imageSmoothingQuality = 'high';
  g.drawImage(canvas, 0, 0, size, size);
  return new Uint8Array(g.getImageData(0, 0, size, size).data.buffer);
}

/**
 * A mask canvas for a picture: spec.size (default 1024) is the model's side; run(rgba) sends the
 * pixels to the model and resolves to its answer bytes.
 */
export async function mask(canvas, spec, run) {
  const size = Number.isInteger(spec?.size) && spec.size > 0 ? spec.size : 1024;
  const got = readAnswer(await answer(modelInput(canvas, size), run));
  const out = document.createElement('canvas');
  out.width = got.width;
  out.height = got.height;
  const g = out.getContext('2d');
  const img = g.createImageData(got.width, got.height);
  for (let i = 0; i < got.values.length; i++) {
    const v = got.values[i];
    img.data[i * 4] = v;
    img.data[i * 4 + 1] = v;
    img.data[i * 4 + 2] = v;
    img.data[i * 4 + 3] = 255;
  }
  g.putImageData(img, 0, 0);
  return out;
}
