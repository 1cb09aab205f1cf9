// Arranging blocks on the page: pinning one to a corner of what holds it, covering the whole
// paper, the quick layouts of a container, and the spacing typed around and inside a block.
import { lengthOf } from './lengths.js';
import { PAPER, sidesOf } from './page.js';

const PT_PER_MM = 72 / 25.4;
const pt = (n) => `${Math.round(n * 100) / 100}pt`;

/**
 * The style that pins a block over the whole paper, behind the content: it reaches into the
 * page's margins (the body's border) by the top and left margin and is as large as the paper.
 */
export function coverStyle(page) {
  const [top, , , left] = sidesOf(page);
  const paper = PAPER[page?.size === 'Letter' ? 'Letter' : 'A4'];
  return {
    position: 'absolute', top: pt(-top * PT_PER_MM), left: pt(-left * PT_PER_MM),
    width: pt(paper.w * 0.75), height: pt(paper.h * 0.75), 'z-index': '-1',
  };
}

/** The corners a pinned block is measured from: [id, label, its two sides]. */
export const CORNERS = Object.freeze([
  ['top-left', 'Top left', ['top', 'left']],
  ['top-right', 'Top right', ['top', 'right']],
  ['bottom-left', 'Bottom left', ['bottom', 'left']],
  ['bottom-right', 'Bottom right', ['bottom', 'right']],
].map(Object.freeze));

/** The corner a pinned style is measured from: bottom when it sets bottom and no top, and so on. */
export function cornerOf(style) {
  const s = style ?? {};
  const v = s.bottom && !s.top ? 'bottom' : 'top';
  const h = s.right && !s.left ? 'right' : 'left';
  return `${v}-${h}`;
}

/**
 * A pinned block measured anew from another corner so it stays where it is: the distances of the
 * new corner's sides from its box in its holder (both in points), the other two removed. A block
 * stretched between both sides keeps its size as width or height.
 * @param {object} style the block's style
 * @param {string} corner one of CORNERS
 * @param {{top: number, left: number, width: number, height: number}} box the block in its holder
 * @param {{width: number, height: number}} holder the holder's inner size
 */
export function pinnedAt(style, corner, box, holder) {
  const out = { ...style };
  const [, , sides] = CORNERS.find(([id]) => id === corner) ?? CORNERS[0];
  const far = { top: box.top, left: box.left, right: holder.width - box.left - box.width, bottom: holder.height - box.top - box.height };
  if (style.left && style.right && !style.width) out.width = pt(box.width);
  if (style.top && style.bottom && !style.height) out.height = pt(box.height);
  for (const side of ['top', 'right', 'bottom', 'left']) delete out[side];
  for (const side of sides) out[side] = pt(far[side]);
  return out;
}

/** The quick layouts of a container: [label, shares of its first containers]. */
export const QUICK_LAYOUTS = Object.freeze([
  ['Two columns', [1, 1]], ['Three columns', [1, 1, 1]], ['Narrow + wide', [1, 2]], ['Wide + narrow', [2, 1]],
].map(Object.freeze));

/** The flex of a piece that fills its share of the room left in a row. */
export const shareFlex = (share) => `${share} 1 0`;

/** The share of a flex written by shareFlex, or 0. */
export function shareOf(flex) {
  const m = /^(\d+) 1 0(px|pt)?$/.exec(String(flex ?? '').trim());
  return m && Number(m[1]) >= 1 && Number(m[1]) <= 12 ? Number(m[1]) : 0;
}

/**
 * A spacing typed for one side: outside (margin) or inside (padding). Points as plain numbers,
 * mm and % too; outside also auto or a negative number. '' clears the side; null when not a value.
 */
export function spacingValue(ring, text) {
  const v = String(text ?? '').trim().toLowerCase();
  if (v === '') return '';
  if (v === 'auto') return ring === 'margin' ? 'auto' : null;
  if (v.startsWith('-') && ring !== 'margin') return null;
  return lengthOf(v) || null;
}
