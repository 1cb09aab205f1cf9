// Building pages from blocks: the component definitions of one block, container, image or layout
// piece, the ready-made sets (containers holding pieces) and the start pages of a new invoice
// template and a new document type.
import { BOX, FILL, boxFields, boxStyle } from './boxes.js';
import { KINDS } from './kinds.js';
import { lookClass } from './variants.js';

const freezeDeep = (v) => {
  if (v && typeof v === 'object') {
    Object.values(v).forEach(freezeDeep);
    Object.freeze(v);
  }
  return v;
};

/**
 * A ready-made block: its kind, the options that differ from the defaults, and further fields
 * (variant, showIf, showNot, style, classes of the user's own, attributes).
 */
export function block(kind, options = {}, extra = {}) {
  if (!KINDS[kind]) throw new Error(`There is no block kind "${kind}".`);
  const { classes = [], ...rest } = extra;
  const own = ['blk', `b-${kind}`, lookClass(kind, rest.variant)].filter(Boolean);
  return { type: 'inv-block', kind, ...options, ...rest, classes: [...own, ...classes] };
}

/**
 * A container holding components; its fields (BOX) that differ from the defaults, and its style:
 * what the fields stand for, then the extra style given.
 */
export function box(fields, components = [], extra = {}) {
  const { style = {}, classes = [], ...rest } = extra;
  const f = boxFields(fields);
  const own = ['blk-box', { header: 'blk-pagehead', footer: 'blk-footer' }[f.area]].filter(Boolean);
  const changed = Object.fromEntries(Object.entries(f).filter(([k, v]) => v !== BOX[k]));
  const def = { type: 'inv-box', ...changed, ...rest, classes: [...own, ...classes], components };
  const merged = { ...boxStyle(f), ...style };
  if (Object.keys(merged).length) def.style = merged;
  return def;
}

/** A component that fills the room left in a row (share 1). */
export const filling = (def, share = 1) => ({ ...def, style: { ...def.style, flex: share === 1 ? FILL : `${share} 1 0` } });

/** An image of the template (a path under assets/). */
export const image = (asset, name = '', extra = {}) => ({ type: 'inv-image', asset, name, classes: ['blk-img'], ...extra });

/** A Text block holding markup (placeholders work in it). */
export const text = (content, extra = {}) => ({ type: 'text', classes: ['blk', 'blk-text'], content, ...extra });

/** The text a new Text block starts with. */
export const TEXT_START = 'Your text. Placeholders such as {{invoice.number}} or {{client.name}} work here too.';

const PIECE_TAGS = { rule: 'hr', space: 'div', shape: 'div' };

/** A Line, Space or Shape. */
export const piece = (which, extra = {}) => ({ tagName: PIECE_TAGS[which], classes: [`blk-${which}`], ...extra });

/** Ready-made sets: name -> [label, its container]. */
export const SETS = freezeDeep({
  header: ['Header', box({ name: 'Header', across: 'center' }, [block('logo'), filling(block('name')), block('title')])],
  parties: ['From and to', box({ name: 'From and to', gap: 24 }, [filling(block('from')), filling(block('to'))])],
  details: ['Invoice details', box({ name: 'Invoice details', gap: 28 }, [
    block('fact', { what: 'number' }), block('fact', { what: 'date' }), block('fact', { what: 'due' }),
  ], { style: { padding: '8pt 10pt', background: 'var(--accent-pale)', 'border-radius': '4pt' } })],
  footer: ['Page footer', box({ name: 'Page footer', area: 'footer', along: 'space-between' }, [
    block('name', { tag: false }), block('lines'), block('pageno'),
  ])],
  page: ['On every page', box({ name: 'On every page', area: 'header', dir: 'column', across: 'stretch', gap: 0 })],
});

/** The start page of a new invoice template. */
export const STARTER = freezeDeep([
  SETS.header[1],
  SETS.parties[1],
  SETS.details[1],
  block('items'),
  block('totals'),
  box({ gap: 18 }, [filling(block('payment')), filling(block('notes'))]),
  block('thanks'),
  SETS.footer[1],
]);

/** The start page of a new document type. */
export const DOC_STARTER = freezeDeep([
  box({ name: 'Letterhead', along: 'space-between', gap: 24 }, [
    block('logo'),
    filling(block('from', { label: '' }, { style: { 'text-align': 'right' } })),
  ]),
  block('doctitle'),
  block('docbody'),
  block('when'),
  box({ name: 'Signatures', along: 'flex-end' }, [block('docsign')]),
  box({ name: 'Page footer', area: 'footer', along: 'flex-end' }, [block('pageno')]),
]);

/** Two columns: a row 18pt apart holding two stacked, stretched containers that fill it. */
export const TWO_COLUMNS = freezeDeep(
  box({ name: 'Two columns', gap: 18 }, [
    filling(box({ name: 'Column', dir: 'column', across: 'stretch' })),
    filling(box({ name: 'Column', dir: 'column', across: 'stretch' })),
  ]),
);
