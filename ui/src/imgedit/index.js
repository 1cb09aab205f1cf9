// The image editor, shipped as the global TarnwickImageEditor. Its pixel and mask operations
// (pixels/) are pure functions from pictures ({ data, width, height }, ImageData's shape) and masks
// to new ones: they touch no page, canvas or bridge, so node's test runner loads them as shipped
// and the media page runs the same code for its batch background removal.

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

export { ADJ } from './pixels/adjust.js';
export { ENCODE_TRIES, MOST_SHRINKS } from './pixels/encode.js';
export { DEFAULT_SIZE, MASK_SIDE, MAX_SIDE } from './pixels/sizes.js';

/** Operations on pictures. */
export const ops = Object.freeze({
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
  maskCanvas,
});
