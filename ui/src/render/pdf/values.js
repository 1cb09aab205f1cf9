// Reading the loosely typed values of page items and options without trusting their shape.

/** An own property only, so keys such as "__proto__" or "constructor" never reach the prototype. */
export const hasOwn = (obj, key) =>
  obj != null && typeof obj === 'object' && Object.prototype.hasOwnProperty.call(obj, key);

/** The number itself when it is finite, else the fallback. */
export const fin = (v, fallback = 0) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

/** Bytes as a Uint8Array of this realm (byte arrays made in a frame included), else null. */
export function asBytes(value) {
  if (value instanceof Uint8Array) return value;
  if (value instanceof ArrayBuffer) return new Uint8Array(value);
  if (ArrayBuffer.isView(value)) return new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  if (Object.prototype.toString.call(value) === '[object ArrayBuffer]') return new Uint8Array(value);
  return null;
}
