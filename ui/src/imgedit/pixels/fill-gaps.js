// Filling a picture's transparent parts with the colours around them (the hole a lifted subject
// leaves): a chain of ever smaller copies, each drawn beneath the next larger one.

import { picture } from './picture.js';
import { resample } from './resample.js';
import { fitSize } from './sizes.js';

// What the smallest copy shows where nothing at all is visible.
const GAP_GREY = 128;

// Own pixels over an opaque picture of the same size, in place.
function overOpaque(own, beneath) {
  for (let i = 0; i < own.length; i += 4) {
    const a = own[i + 3] / 255;
    for (let c = i; c < i + 3; c++) own[c] = Math.round(own[c] * a + beneath[c] * (1 - a));
    own[i + 3] = 255;
  }
}

/**
 * An opaque copy at most `most` px on its long side whose transparent parts show the colours
 * around them. Copies halve (rounded up) down to 1 x 1; in the smallest, invisible pixels become
 * grey and every pixel opaque; then each larger copy gets the next smaller one, stretched, beneath.
 */
export function fillGaps(p, most) {
  const first = fitSize(p.width, p.height, most);
  const chain = [{ ...first, data: resample(p.data, p.width, p.height, 4, first.w, first.h) }];
  for (let top = chain[0]; top.w > 1 || top.h > 1; top = chain[chain.length - 1]) {
    const [w, h] = [Math.ceil(top.w / 2), Math.ceil(top.h / 2)];
    chain.push({ w, h, data: resample(top.data, top.w, top.h, 4, w, h) });
  }
  const smallest = chain[chain.length - 1].data;
  for (let i = 0; i < smallest.length; i += 4) {
    if (smallest[i + 3] === 0) smallest.fill(GAP_GREY, i, i + 3);
    smallest[i + 3] = 255;
  }
  for (let k = chain.length - 2; k >= 0; k--) {
    const [own, below] = [chain[k], chain[k + 1]];
    overOpaque(own.data, resample(below.data, below.w, below.h, 4, own.w, own.h));
  }
  return picture(first.w, first.h, chain[0].data);
}
