// What can be styled inside each kind of block ([selector inside the block, label]), and the
// layout pieces by their class. The block itself is always the selector .b-<kind>.

const FOR = '"For …"';

/** Stylable parts of each kind. */
export const PARTS = Object.freeze({
  logo: [['.blk-logo', 'Logo']],
  name: [['.blk-name', 'Name'], ['.blk-tag', 'Tagline']],
  title: [['.blk-title', 'Title']],
  from: [['.blk-label', 'Label'], ['.blk-strong', 'Name'], ['.blk-line', 'Address and contact lines'], ['.blk-sep', 'Separators']],
  to: [['.blk-label', 'Label'], ['.blk-strong', 'Name'], ['.blk-line', 'Address lines'], ['.blk-sep', 'Separators']],
  fact: [['.blk-label', 'Label'], ['.blk-value', 'Value']],
  lines: [['.blk-line', 'The lines'], ['.blk-sep', 'Separators']],
  pageno: [['.blk-pageno', 'Text']],
  stamp: [['.blk-stamp', 'Stamp']],
  header: [['.blk-logo', 'Logo'], ['.blk-name', 'Name'], ['.blk-tag', 'Tagline'], ['.blk-title', 'Title']],
  parties: [['.blk-side', 'Each side'], ['.blk-label', 'Labels'], ['.blk-strong', 'Names'], ['.blk-line', 'Address and contact lines']],
  details: [['.blk-details', 'The box'], ['.blk-label', 'Labels'], ['.blk-value', 'Values']],
  items: [['.blk-items', 'The table'], ['th', 'Column titles'], ['td', 'Cells'], ['td.d', 'Descriptions'], ['td.n', 'Numbers'],
    ['td.i', 'Row numbers'], ['tbody tr:nth-child(even) td', 'Every other row']],
  totals: [['.blk-totals', 'The box'], ['.row', 'Rows'], ['.sub', 'Subtotal line'], ['.tax', 'Tax line'], ['.total', 'Total line']],
  payment: [['.blk-pay', 'Text'], ['.blk-label', 'Title'], ['.blk-k', 'Labels'], ['b', 'Bank details']],
  notes: [['.blk-notes', 'Text'], ['.blk-label', 'Title']],
  signature: [['.blk-sig', 'Signature'], ['.blk-sigline', 'Line'], ['.blk-signame', 'Name']],
  thanks: [['.blk-thanks', 'Text']],
  doctitle: [['.blk-title', 'Title'], ['.blk-docno', 'Number']],
  docbody: [['.blk-body', 'Text'], ['.blk-body h2', 'Headings'], ['.blk-body p', 'Paragraphs'], ['.blk-body .num', 'Clause numbers']],
  field: [['.blk-fieldv', 'Value'], ['.blk-label', 'Label'], ['.blk-strong', 'Name'], ['.blk-line', 'Lines']],
  when: [['.blk-when', 'Text']],
  docsign: [['.blk-for', FOR], ['.blk-role', 'Role'], ['.blk-sname', 'Name'], ['.blk-art', 'Signature space'], ['.blk-sline', 'Line']],
  footer: [['.blk-foot', 'The footer line'], ['.blk-foot-name', 'Name'], ['.blk-foot-contacts', 'Contacts'], ['.blk-foot-pages', 'Page numbers']],
});

/** Layout pieces: [class, label]. */
export const LAYOUT = Object.freeze([
  ['blk-box', 'Container'],
  ['blk-shape', 'Shape'],
  ['blk-text', 'Text'],
  ['blk-img', 'Image'],
  ['blk-rule', 'Line'],
  ['blk-space', 'Space'],
  ['cols', 'Two columns'],
  ['col', 'Column'],
]);

/** Class names the builder keeps for itself; a class of the user's own must not be one of them. */
export const RESERVED_CLASS = /^(blk|blk-.*|b-.*|cols?|gjs-.*|tb-.*)$/;

/** The form of a class name of the user's own. */
export const CLASS_NAME = /^-?[_a-zA-Z][\w-]*$/;

/** Whether a name can be a class of the user's own. */
export const isOwnClass = (name) => typeof name === 'string' && CLASS_NAME.test(name) && !RESERVED_CLASS.test(name);
