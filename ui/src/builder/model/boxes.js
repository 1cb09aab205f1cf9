// Containers: how what they hold is laid out. A container's fields are what the Layout tab shows;
// the CSS they stand for is kept as the container's own style rule, next to the styles the user
// chose, so the page's style sheet says everything about the page.
import { isPlainObject } from './markup.js';

/** Line-ups along a row or a stack: [value of justify-content, label]. */
export const ALONG = Object.freeze([
  ['flex-start', 'At the start'], ['center', 'In the middle'], ['flex-end', 'At the end'],
  ['space-between', 'Spread, ends at the edges'], ['space-around', 'Spread, space around each'], ['stretch', 'Stretched'],
].map(Object.freeze));

/** Line-ups across: [value of align-items, label]. */
export const ACROSS = Object.freeze([
  ['flex-start', 'At the start'], ['center', 'In the middle'], ['flex-end', 'At the end'], ['stretch', 'Stretched'],
  ['baseline', 'On the text line'],
].map(Object.freeze));

/** A container's fields with their defaults. */
export const BOX = Object.freeze({
  dir: 'row', along: 'flex-start', across: 'flex-start', gap: 12, wrap: false, cols: 2, area: '', keep: '', name: 'Container',
});

const DIRS = ['row', 'column', 'grid'];
const AREAS = ['', 'header', 'footer'];
const KEEPS = ['', 'yes', 'no'];
const has = (list, v) => list.some((entry) => (Array.isArray(entry) ? entry[0] : entry) === v);
const whole = (v, min, max) => (Number.isInteger(v) && v >= min && v <= max ? v : null);

/** A container's fields, each the component's value when it fits, else its default. */
export function boxFields(props) {
  const p = isPlainObject(props) ? props : {};
  return {
    dir: has(DIRS, p.dir) ? p.dir : BOX.dir,
    along: has(ALONG, p.along) ? p.along : BOX.along,
    across: has(ACROSS, p.across) ? p.across : BOX.across,
    gap: typeof p.gap === 'number' && p.gap >= 0 && p.gap <= 200 ? p.gap : BOX.gap,
    wrap: p.wrap === true || p.wrap === 'yes',
    cols: whole(p.cols, 1, 6) ?? BOX.cols,
    area: has(AREAS, p.area) ? p.area : BOX.area,
    keep: has(KEEPS, p.keep) ? p.keep : BOX.keep,
    name: typeof p.name === 'string' && p.name.trim() ? p.name.slice(0, 120) : BOX.name,
  };
}

/**
 * The CSS a container's fields stand for, beyond what the base rule .blk-box sets (a row, lined
 * up at the start, 12pt apart, kept on one page).
 * @returns {Object<string, string>} property -> value
 */
export function boxStyle(props) {
  const f = boxFields(props);
  const style = {};
  if (f.dir === 'column') style['flex-direction'] = 'column';
  if (f.dir === 'grid') {
    style.display = 'grid';
    style['grid-template-columns'] = `repeat(${f.cols}, minmax(0, 1fr))`;
  }
  if (f.along !== 'flex-start') style[f.dir === 'grid' ? 'justify-items' : 'justify-content'] = f.along;
  if (f.across !== 'flex-start') style['align-items'] = f.across;
  if (f.gap !== BOX.gap) style.gap = `${f.gap}pt`;
  if (f.wrap && f.dir === 'row') style['flex-wrap'] = 'wrap';
  if (f.keep === 'no') style['break-inside'] = 'auto';
  return style;
}

/** The flex of a piece that fills the room left in a row. */
export const FILL = '1 1 0';
