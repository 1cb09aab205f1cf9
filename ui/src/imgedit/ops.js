// The image editor's pixel and mask operations, published as TarnwickImageEditor.ops and .mask.
// The operations (pixels/) are pure functions from pictures ({ data, width, height }, ImageData's
// shape) and masks to new ones: they touch no page, canvas or bridge, so node's test runner loads
// them as shipped and the media page runs the same code for its batch background removal. In the
// page the same operations also take canvases (and then answer canvases); canvas.js holds the
// steps that need one.

import { adjust, autoLevels, isAdjusted } from './pixels/adjust.js';
import { applyMask, hasAlpha, opaque, opaqueBox, withoutSubject } from './pixels/alpha.js';
import { blurCanvas } from './pixels/blur.js';
import { borderColour } from './pixels/border-colour.js';
import { greyCanvas, tint } from './pixels/colour-effects.js';
import { distance, outlineMask } from './pixels/distance.js';
import { encodeNote, encodeWithin, limitText } from './pixels/encode.js';
import { fillGaps } from './pixels/fill-gaps.js';
import { maskBox, maskCanvas, maskCrop, maskFlip, maskFrom, maskPad, maskRotate, newMask, refineMask } from './pixels/mask.js';
import { morph } from './pixels/morph.js';
import { copyPicture, picture } from './pixels/picture.js';
import { colourReach, removeColour } from './pixels/remove-colour.js';
import { scalePicture } from './pixels/resample.js';
import { fitSize, loadSize, maskSize } from './pixels/sizes.js';
import { shapePlan } from './pixels/shape.js';
import { soften } from './pixels/soften.js';
import { textFont, textPlan } from './pixels/text.js';
import { crop, flip, rotate } from './pixels/transform.js';

import * as canvasSteps from './canvas.js';
export { ADJ } from './pixels/adjust.js';
export { ENCODE_TRIES, MOST_SHRINKS } from './pixels/encode.js';
export { DEFAULT_SIZE, MASK_SIDE, MAX_SIDE } from './pixels/sizes.js';

const isCanvas = (v) => typeof v?.getContext === 'function';
const isPicture = (v) => v && v.data && typeof v.width === 'number' && !isCanvas(v);

/**
 * An operation on pictures that, given canvases, reads their pixels and answers a canvas: the
 * media page and the editor work with canvases, the tests with plain pictures.
 */
function onCanvases(fn) {
  return (...args) => {
    if (!args.some(isCanvas)) return fn(...args);
    const out = fn(...args.map((a) => (isCanvas(a) ? canvasSteps.pictureOf(a) : a)));
    return isPicture(out) ? canvasSteps.canvasOf(out) : out;
  };
}

const PURE_OPS = {
  picture,
  copyPicture,
  loadSize,
  fitSize,
  scalePicture,
  rotate,
  flip,
  crop,
  opaqueBox,
  hasAlpha,
  opaque,
  borderColour,
  colourReach,
  removeColour,
  applyMask,
  withoutSubject,
  encodeWithin,
  encodeNote,
  limitText,
  textFont,
  textPlan,
  shapePlan,
  isAdjusted,
  adjust,
  autoLevels,
  blurCanvas,
  greyCanvas,
  fillGaps,
  tint,
};

/** Operations on pictures (or canvases, in the page). */
export const ops = Object.freeze({
  ...Object.fromEntries(Object.entries(PURE_OPS).map(([name, fn]) => [name, onCanvases(fn)])),
  // With a canvas and no encoder given, the web view's own encoder and smoothing are used.
  encodeWithin: (c, alpha, photo, max, io) => (io ? encodeWithin(c, alpha, photo, max, io) : canvasSteps.encodeWithin(c, alpha, photo, max)),
  // On a canvas the canvas filters are used where the web view has them.
  blurCanvas: (c, r, edges) => (isCanvas(c) ? canvasSteps.blurCanvasOf(c, r, edges) : blurCanvas(c, r, edges)),
  toCanvas: canvasSteps.toCanvas,
  drawText: canvasSteps.drawText,
  drawShape: canvasSteps.drawShape,
  toBlob: canvasSteps.toBlob,
  canvasFilters: canvasSteps.canvasFilters,
});

/** Operations on subject masks ({ id, w, h, a }) and their byte arrays. */
export const mask = Object.freeze({
  newMask,
  maskSize,
  maskFrom,
  maskRotate,
  maskFlip,
  maskCrop,
  maskPad,
  morph,
  soften,
  refineMask,
  distance,
  outlineMask,
  maskBox,
  maskCanvas: onCanvases(maskCanvas),
});
