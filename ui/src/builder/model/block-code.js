// One ready-made block as template code: its kind's writer over its options.
import { DOCUMENT_BLOCKS } from './document-blocks.js';
import { INVOICE_BLOCKS } from './invoice-blocks.js';
import { KEPT_BLOCKS } from './kept-blocks.js';
import { KINDS, optionsOf } from './kinds.js';

const WRITERS = { ...INVOICE_BLOCKS, ...DOCUMENT_BLOCKS, ...KEPT_BLOCKS };

/** Whether a kind is in the catalogue. */
export const isKind = (kind) => typeof kind === 'string' && Object.hasOwn(KINDS, kind);

/**
 * The code inside a block.
 * @param {string} kind
 * @param {object} props the component, whose fields of their own are the kind's options
 * @param {object} [doc] the document type's DocumentTypeMeta (document mode)
 * @returns {string} template code; '' for a kind that is not in the catalogue
 */
export function blockCode(kind, props, doc) {
  if (!isKind(kind)) return '';
  return WRITERS[kind](optionsOf(kind, props), doc);
}
