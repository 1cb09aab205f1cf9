// Names under which faces are drawn in the on-screen preview. Tarnwick Sans is declared by the
// page's style sheet; every other font gets a name of its own per byte array.
import { BASE_FAMILY } from './catalogue.js';

const names = new WeakMap();
let count = 0;

/** "Tarnwick Sans", or "tplfont-" + a number counted from 1, one per font byte array. */
export function previewFamily(face) {
  if (face.family === BASE_FAMILY || !face.bytes) return BASE_FAMILY;
  if (!names.has(face.bytes)) names.set(face.bytes, `tplfont-${++count}`);
  return names.get(face.bytes);
}
