// The code the ready-made blocks of document types write. Fields are named by the document type
// (its DocumentTypeMeta); a field the type no longer has is left out rather than written.
import { fieldsOf, isParty } from './kinds.js';
import { lines } from './line-lists.js';
import { el, ifBlock, open } from './markup.js';

const doctitle = (o) =>
  ifBlock('document.title', el('div', 'blk-title', '{{document.title}}')) +
  (o.number ? ifBlock('document.number', el('div', 'blk-docno', '{{words.no}} {{document.number}}')) : '');

const docbody = () => el('div', 'blk-body', '{{{document.body}}}');

function partyField(o, f, lbl) {
  const v = `fields.${f.id}`;
  let part = o.part;
  if (f.type === 'client' && (part === 'position' || part === 'idNo')) part = 'name';
  switch (part) {
    case 'nameAddress': return lbl + el('div', 'blk-strong', `{{${v}.name}}`) + lines(`${v}.addressLines`, false);
    case 'address': return lbl + lines(`${v}.addressLines`, false);
    case 'ids': return lbl + lines(`${v}.idLines`, false);
    default: return el('div', 'blk-fieldv', `${lbl}{{${v}.${part}}}`);
  }
}

/** The Field block: the chosen field of the type, else its first. */
function field(o, doc) {
  const fields = fieldsOf(doc);
  if (!fields.length) return el('div', 'blk-fieldv', '(no field)');
  const f = fields.find((x) => x.id === o.field) ?? fields[0];
  const lbl = o.label ? el('span', 'blk-label', `{{labels.${f.id}}}` + (o.colon ? ':' : '')) + ' ' : '';
  if (isParty(f)) return ifBlock(`fields.${f.id}.has`, partyField(o, f, lbl));
  const cls = f.type === 'longtext' ? 'blk-fieldv blk-pre' : 'blk-fieldv';
  return ifBlock(`fields.${f.id}`, el('div', cls, `${lbl}{{fields.${f.id}}}`));
}

const when = (o) =>
  el('div', o.inline ? 'blk-when inline' : 'blk-when',
    '<div>{{words.date}}: {{document.dateText}}</div>' +
    (o.place ? ifBlock('document.place', '<div>{{words.place}}: {{document.place}}</div>') : ''));

const UNDER = { sign: '({{words.sign}})', signOnly: '({{words.signOnly}})' };

function docsign(o, doc) {
  const fields = fieldsOf(doc);
  const signer = o.who === 'issuer' ? null : fields.find((f) => f.id === o.who && isParty(f)) ?? null;
  const valueOf = (id) => {
    const f = id ? fields.find((x) => x.id === id) : null;
    if (!f) return '';
    return isParty(f) ? `{{fields.${f.id}.name}}` : `{{fields.${f.id}}}`;
  };
  let code = o.forLine ? el('div', 'blk-for', '{{words.for}} ' + (signer ? `{{fields.${signer.id}.name}}` : '{{issuer.name}}')) : '';
  const role = valueOf(o.role);
  if (role) code += el('div', 'blk-role', role);
  const person = valueOf(o.person);
  if (person) code += el('div', 'blk-sname', person);
  if (!signer && o.images) {
    const img = (cls, setting) => ifBlock(`settings.${setting}`, open('img', cls, [['src', `{{settings.${setting}}}`], ['alt', '']]));
    code += el('div', 'blk-art', img('blk-dstamp', 'stamp') + img('blk-dsig', 'signatureImage'), [['data-setting', 'signatureImage stamp']]);
  } else {
    code += el('div', 'blk-art', '');
  }
  return el('div', 'blk-dsign', code + el('div', 'blk-sline', Object.hasOwn(UNDER, o.under) ? UNDER[o.under] : ''));
}

/** Code writers of the kinds offered in document types: (options, DocumentTypeMeta) -> template code. */
export const DOCUMENT_BLOCKS = Object.freeze({ doctitle, docbody, field, when, docsign });
