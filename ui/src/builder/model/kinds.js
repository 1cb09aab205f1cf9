// The catalogue of ready-made blocks: each kind's label, where the Blocks panel offers it, and its
// options with their defaults. The code each kind writes lives in the *-blocks.js files.
import { isPlainObject } from './markup.js';

const text = (name, label, def = '') => ({ name, type: 'text', label, def });
const check = (name, label, def) => ({ name, type: 'check', label, def });
const select = (name, label, choices, def) => ({ name, type: 'select', label, choices, def });

/** Invoice facts: [what, label, placeholder]. */
export const FACTS = Object.freeze([
  ['number', 'Invoice number', 'invoice.number'],
  ['date', 'Date', 'invoice.dateText'],
  ['due', 'Due', 'invoice.dueText'],
  ['currency', 'Currency', 'invoice.currency'],
  ['total', 'Amount due', 'totals.totalText'],
  ['subtotal', 'Subtotal', 'totals.subtotalText'],
  ['tax', 'Tax', 'totals.taxText'],
  ['client', 'Billed to', 'client.name'],
  ['issuer', 'From', 'issuer.name'],
]);

const SEP = ' · ';
const SEP_LABEL = 'Between them, on one line';

// Offered in: 'both' (invoice templates and document types), 'invoice', 'document', 'items'
// (invoices, and document types with items), 'kept' (only so that older templates open).
const CATALOGUE = {
  logo: ['Logo', 'both', [
    text('w', 'Width'), text('h', 'Height'),
    check('plate', 'For a coloured band (logo on a white plate, or the mark)', false)]],
  name: ['Issuer name', 'both', [
    select('show', 'Shows', [['name', 'The name'], ['wordmark', 'The wordmark'], ['lastName', 'The last word of the name']], 'name'),
    check('tag', 'Tagline', true)]],
  title: ['Title', 'invoice', [text('title', 'Text', 'INVOICE')]],
  from: ['From', 'both', [
    text('label', 'Label', 'From'), check('showName', 'Name', true), check('address', 'Address', true),
    check('ids', 'Tax and company numbers', true), check('contacts', 'Phone, email, website', true),
    check('inline', 'Each kind of line on one line', false), text('sep', SEP_LABEL, SEP)]],
  to: ['Bill to', 'invoice', [
    text('label', 'Label', 'Bill to'), check('attn', 'Contact person', true), check('ids', 'Tax and company numbers', true),
    check('inline', 'Each kind of line on one line', false), text('sep', SEP_LABEL, SEP)]],
  fact: ['Invoice fact', 'invoice', [
    select('what', 'Shows', 'facts', 'number'),
    // The default label is the chosen fact's own; see optionsOf.
    text('label', 'Label (empty: none)', null), check('inline', 'Label beside the value', false)]],
  lines: ['Contact lines', 'both', [
    select('which', 'Shows', [['contacts', 'Phone, email, website'], ['address', 'The address'], ['ids', 'Tax and company numbers']], 'contacts'),
    check('inline', 'On one line', true), text('sep', SEP_LABEL, SEP)]],
  pageno: ['Page number', 'both', [
    text('text', 'Text ({n} the page, {N} how many)', 'Page {n} of {N}'), check('hide', 'Hidden when there is one page', true)]],
  items: ['Items', 'items', [
    check('num', 'Row numbers', false), text('numLabel', 'Row number title', '#'), text('desc', 'Description title', 'Description'),
    check('showQty', 'Quantity', true), text('qtyLabel', 'Quantity title', 'Qty'),
    check('showRate', 'Rate', true), text('rateLabel', 'Rate title', 'Rate'),
    check('showAmount', 'Amount', true), text('amountLabel', 'Amount title', 'Amount'),
    check('head', 'Column titles', true)]],
  totals: ['Totals', 'items', [
    check('sub', 'Subtotal', true), text('subLabel', 'Subtotal label', 'Subtotal'), text('taxLabel', 'Tax label', 'Tax'),
    check('rate', 'Tax rate after the label', true), check('taxAlways', 'Tax line even without tax', false),
    text('label', 'Total label', 'Total due')]],
  payment: ['Payment', 'invoice', [
    text('title', 'Title', 'Payment'), check('table', 'Labels in a column of their own', false),
    text('bankLabel', 'Bank label', 'Bank'), text('addrLabel', 'Bank address label'), text('ibanLabel', 'IBAN label', 'IBAN'),
    text('swiftLabel', 'SWIFT label', 'SWIFT'), check('ref', 'Reference (the invoice number)', true),
    text('refLabel', 'Reference label', 'Reference'), check('colon', 'A colon after the labels', true),
    check('joined', 'Bank name and address on one line', false), text('before', 'Before each value'),
    text('after', 'After each value')]],
  notes: ['Notes', 'invoice', [text('title', 'Title', 'Notes')]],
  signature: ['Signature', 'invoice', [
    text('label', 'Under the line'), check('empty', 'A line and the name when there is no signature image', true)],
  ['signatureImage']],
  thanks: ['Closing line', 'both', [
    text('before', 'Before it'), text('after', 'After it'),
    check('orName', "The issuer's name when there is no closing line", false)]],
  stamp: ['Stamp', 'invoice', [], ['stamp']],
  doctitle: ['Title and number', 'document', [check('number', 'The number under the title', true)]],
  docbody: ['Body text', 'document', []],
  field: ['Field', 'document', [
    select('field', 'Shows', 'fields', ''),
    select('part', 'Of a person or client', [['name', 'The name'], ['nameAddress', 'Name and address'], ['address', 'The address'],
      ['position', 'Position (a person)'], ['idNo', 'Personal number (a person)'], ['ids', 'Tax and company numbers']], 'name'),
    check('label', 'Its label before it', false), check('colon', 'A colon after the label', true)]],
  when: ['Date and place', 'document', [check('place', 'The place', true), check('inline', 'On one line', false)]],
  docsign: ['Signature', 'document', [
    select('who', 'Signs for', 'signers', 'issuer'),
    // Labelled "For …" with the signer's name, then " above it", by the editor.
    check('forLine', '"For …" above it', false),
    select('role', 'The role, from', 'others', ''), select('person', 'The name, from', 'others', ''),
    check('images', "The issuer's signature and stamp images", true),
    select('under', 'Under the line', [['sign', '(signature and stamp)'], ['signOnly', '(signature)'], ['', 'Nothing']], 'sign')],
  ['signatureImage', 'stamp']],
  header: ['Header', 'kept', [check('showLogo', 'Logo', true), text('title', 'Title', 'INVOICE')]],
  parties: ['From and to', 'kept', [text('from', 'From label', 'From'), text('to', 'Bill to label', 'Bill to'), check('showFrom', 'Show the issuer', true)]],
  details: ['Invoice details', 'kept', [check('showDue', 'Due date', true)]],
  footer: ['Page footer', 'kept', [check('pages', 'Page numbers', true)]],
};

/**
 * The block kinds: {label, offered, opts: [{name, type 'text'|'check'|'select', label, def,
 * choices}], settings: [setting id]}. A select's choices are [value, label] pairs, or the name of a
 * list made from the document type ('facts', 'fields', 'signers', 'others'; see choicesFor).
 */
export const KINDS = Object.freeze(
  Object.fromEntries(
    Object.entries(CATALOGUE).map(([kind, [label, offered, opts, settings = []]]) => [
      kind,
      Object.freeze({ label, offered, opts: Object.freeze(opts.map(Object.freeze)), settings: Object.freeze(settings) }),
    ]),
  ),
);

/** The kinds the Blocks panel offers: mode 'invoice' or 'document'; hasItems for document types with items. */
export function offeredKinds(mode, hasItems = false) {
  const doc = mode === 'document';
  return Object.keys(KINDS).filter((kind) => {
    const o = KINDS[kind].offered;
    if (o === 'both') return true;
    if (o === 'items') return !doc || hasItems;
    return o === (doc ? 'document' : 'invoice');
  });
}

const FIELD_ID = /^[A-Za-z][\w-]{0,40}$/;

/** Whether a document field holds a person or a client (a party with a name and lines). */
export const isParty = (f) => f.type === 'person' || f.type === 'client';

/** The fields of a document type whose ids can be written into template code. */
export const fieldsOf = (doc) =>
  Array.isArray(doc?.fields) ? doc.fields.filter((f) => isPlainObject(f) && typeof f.id === 'string' && FIELD_ID.test(f.id)) : [];

/**
 * The [value, label] choices of a select option; lists made from the document type's fields need
 * its DocumentTypeMeta.
 */
export function choicesFor(opt, doc) {
  if (Array.isArray(opt.choices)) return opt.choices;
  const fields = fieldsOf(doc);
  switch (opt.choices) {
    case 'facts': return FACTS.map(([what, label]) => [what, label]);
    case 'fields': return fields.map((f) => [f.id, f.label || f.id]);
    case 'signers': return [['issuer', 'The issuer'], ...fields.filter(isParty).map((f) => [f.id, f.label || f.id])];
    case 'others': return [['', 'Nothing'], ...fields.filter((f) => !isParty(f)).map((f) => [f.id, f.label || f.id])];
    default: return [];
  }
}

function optionValue(opt, v) {
  switch (opt.type) {
    case 'check': return typeof v === 'boolean' ? v : opt.def;
    case 'text': return typeof v === 'string' ? v.slice(0, 2000) : opt.def;
    default:
      if (Array.isArray(opt.choices)) return opt.choices.some(([value]) => value === v) ? v : opt.def;
      // Lists made from the document type are checked where the code is written.
      return typeof v === 'string' ? v : opt.def;
  }
}

/**
 * A block's options: every option of its kind, the component's value when it has the option's
 * type, else the default. A fact's label defaults to the chosen fact's own label.
 * @param {string} kind
 * @param {object} props the component (its options are fields of its own)
 * @returns {Object<string, string|boolean>}
 */
export function optionsOf(kind, props) {
  const k = KINDS[kind];
  const p = isPlainObject(props) ? props : {};
  const out = {};
  if (!k) return out;
  for (const opt of k.opts) out[opt.name] = optionValue(opt, p[opt.name]);
  if (kind === 'fact' && typeof p.label !== 'string') out.label = (FACTS.find(([w]) => w === out.what) ?? FACTS[0])[1];
  return out;
}
