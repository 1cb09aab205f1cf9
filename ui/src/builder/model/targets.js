// Where a style chosen for a selected component goes: a part of it (its title, its rows …) or the
// whole of it, on this component only, on every block of its kind, or on everything with one of
// its own classes. And the style properties offered there, each checked before it is written.
import { KINDS } from './kinds.js';
import { lengthOf } from './lengths.js';
import { LAYOUT, PARTS, isOwnClass } from './parts.js';

const classesOf = (props) => (Array.isArray(props?.classes) ? props.classes : [])
  .map((c) => (typeof c === 'string' ? c : c?.name)).filter((c) => typeof c === 'string');

/** The layout piece a component is ([class, label]), or null for a ready-made block. */
export function pieceOf(props) {
  if (props?.type === 'inv-block' && KINDS[props.kind]) return null;
  const classes = classesOf(props);
  return LAYOUT.find(([cls]) => classes.includes(cls)) ?? null;
}

/** The parts a style can go to: [part selector, label], the whole component first (''). */
export function targetParts(props) {
  const piece = pieceOf(props);
  if (piece) return [['', `The whole ${piece[1].toLowerCase()}`]];
  return [['', 'The whole block'], ...(PARTS[props?.kind] ?? [])];
}

/** The scopes a style can go to: [scope, label]; "one", "every" or "class:<name>". */
export function targetScopes(props) {
  const piece = pieceOf(props);
  const name = piece ? piece[1].toLowerCase() : 'block';
  return [
    ['one', `This ${name} only`],
    ['every', piece ? `Every ${piece[1].toLowerCase()}` : `Every ${KINDS[props?.kind]?.label ?? 'such'} block`],
    ...classesOf(props).filter(isOwnClass).map((c) => [`class:${c}`, `Everything with the class .${c}`]),
  ];
}

/**
 * The selector a style target writes to, or '' for the component's own style (this one, no
 * part). "This one" with a part needs the component's id.
 * @param {object} props the component's properties (type, kind, classes)
 * @param {{part?: string, scope?: string}} target
 * @param {string} id the component's id attribute
 */
export function targetSelector(props, { part = '', scope = 'one' } = {}, id = '') {
  const inner = part ? ` ${part}` : '';
  if (scope.startsWith('class:')) return `.${scope.slice(6)}${inner}`;
  if (scope === 'every') {
    const piece = pieceOf(props);
    return `.${piece ? piece[0] : `b-${props.kind}`}${inner}`;
  }
  return part ? `#${id}${inner}` : '';
}

const keyword = (...words) => (v) => (words.includes(v) ? v : null);
const length = (v) => (v.startsWith('-') ? null : lengthOf(v) || null);
const NUMBER = /^(\d+(\.\d*)?|\.\d+)$/;
const COLOUR = /^(#[0-9a-f]{3}|#[0-9a-f]{6}|var\(--[a-z][a-z0-9-]*\)|[a-z]+)$/i;

/**
 * The properties the part styles offer, by sector: [property, label, choices ([value, label]) or
 * a check of a typed value (→ the CSS value, or null when it is not one)].
 */
export const STYLE_PROPS = Object.freeze({
  Text: [
    ['font-size', 'Size', length],
    ['font-weight', 'Weight', [['', 'As it is'], ['400', 'Normal'], ['600', 'Semibold'], ['700', 'Bold']]],
    ['font-style', 'Style', [['', 'As it is'], ['normal', 'Upright'], ['italic', 'Italic']]],
    ['color', 'Colour', (v) => (COLOUR.test(v) ? v : null)],
    ['text-align', 'Alignment', [['', 'As it is'], ['left', 'Left'], ['center', 'Centre'], ['right', 'Right']]],
    ['line-height', 'Line height', (v) => (NUMBER.test(v) ? v : length(v))],
    ['letter-spacing', 'Letter spacing', (v) => (/^-/.test(v) ? (lengthOf(v) || null) : length(v))],
    ['text-transform', 'Case', [['', 'As typed'], ['uppercase', 'UPPER CASE'], ['lowercase', 'lower case']]],
  ],
  Box: [
    ['background-color', 'Background colour', (v) => (COLOUR.test(v) ? v : null)],
    ['border-radius', 'Rounded corners', length],
    ['width', 'Width', length],
    ['max-width', 'Max width', length],
    ['height', 'Height', length],
    ['min-height', 'Min height', length],
    ['opacity', 'Opacity', (v) => (NUMBER.test(v) && Number(v) <= 1 ? v : null)],
  ],
  Layout: [
    ['display', 'Display', [['', 'As it is'], ['block', 'Block'], ['flex', 'Flex: a row or a stack'], ['inline', 'In the line of text']]],
    ['flex-direction', 'Direction', [['', 'As it is'], ['row', 'Side by side'], ['column', 'Stacked']]],
    ['flex-wrap', 'Wrapping', [['', 'As it is'], ['nowrap', 'One line'], ['wrap', 'Wrap onto new lines']]],
    ['gap', 'Gap', (v) => (/^(\d+(\.\d*)?|\.\d+)(pt|px|mm)?$/.test(v) ? lengthOf(v) : null)],
    ['flex-grow', 'Grows by', (v) => (NUMBER.test(v) ? v : null)],
  ],
});

/** A typed value of a style property as CSS: '' to remove it, null when it is not a value. */
export function styleValue(prop, text) {
  const v = String(text ?? '').trim();
  if (v === '') return '';
  for (const list of Object.values(STYLE_PROPS)) {
    const entry = list.find(([p]) => p === prop);
    if (!entry) continue;
    const check = entry[2];
    return Array.isArray(check) ? (check.some(([c]) => c === v) ? v : null) : check(v);
  }
  return null;
}
