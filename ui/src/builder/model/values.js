// The values a Text block can insert ("+ Value…" of its toolbar), in groups of [placeholder,
// label]. A placeholder written with a leading "#" is a list, inserted one entry a line.
import { fieldsOf } from './kinds.js';

const ISSUER = ['Issuer', [
  ['issuer.name', 'Name'], ['issuer.firstName', 'Name without its last word'], ['issuer.lastName', 'Last word of the name'],
  ['issuer.tagline', 'Tagline'], ['issuer.wordmark', 'Wordmark'], ['issuer.thanks', 'Closing line'],
  ['issuer.email', 'Email'], ['issuer.phone', 'Phone'], ['issuer.website', 'Website'], ['issuer.taxId', 'Tax ID'],
  ['issuer.regNo', 'Registration number'], ['#issuer.addressLines', 'Address, line by line'],
  ['#issuer.idLines', 'Tax and company numbers, line by line'], ['#issuer.contacts', 'Phone, email and website, line by line'],
]];

const BANK = ['Bank', [
  ['issuer.bank.name', 'Bank'], ['issuer.bank.address', 'Bank address'], ['issuer.bank.iban', 'IBAN'], ['issuer.bank.swift', 'SWIFT'],
]];

const freezeGroups = (groups) => Object.freeze(groups.map(([name, values]) => Object.freeze([name, Object.freeze(values.map(Object.freeze))])));

/** The values of invoice templates: [group, [[placeholder, label]]]. */
export const FIELDS = freezeGroups([
  ['Invoice', [['invoice.number', 'Invoice number'], ['invoice.dateText', 'Date'], ['invoice.dueText', 'Due date'], ['invoice.currency', 'Currency']]],
  ['Amounts', [['totals.subtotalText', 'Subtotal'], ['totals.taxRateText', 'Tax rate (number)'], ['totals.taxText', 'Tax'], ['totals.totalText', 'Total']]],
  ISSUER,
  ['Client', [['client.name', 'Name'], ['client.contact', 'Contact person'], ['#client.addressLines', 'Address, line by line'],
    ['#client.idLines', 'Tax and company numbers, line by line']]],
  BANK,
  ['Words (in the invoice\'s language)', [
    ['words.invoice', 'Invoice'], ['words.billTo', 'Bill to'], ['words.from', 'From'], ['words.date', 'Date'], ['words.dueDate', 'Due date'],
    ['words.invoiceNo', 'Invoice no.'], ['words.description', 'Description'], ['words.amount', 'Amount'], ['words.subtotal', 'Subtotal'],
    ['words.tax', 'Tax'], ['words.total', 'Total'], ['words.totalDue', 'Total due'], ['words.payment', 'Payment details'],
    ['words.bank', 'Bank'], ['words.reference', 'Reference'], ['words.notes', 'Notes'], ['upper.invoice', 'INVOICE']]],
]);

const DOC_WORDS = ['Words (in the document\'s language)', [
  ['words.no', 'No.'], ['words.date', 'Date'], ['words.place', 'Place'], ['words.subject', 'Subject'], ['words.for', 'For'],
  ['words.issuedBy', 'Issued by'], ['words.sign', 'signature and stamp'], ['words.signOnly', 'signature'],
]];

function fieldValues(f) {
  const v = `fields.${f.id}`;
  const label = f.label || f.id;
  const out = [];
  if (f.type === 'person' || f.type === 'client') {
    out.push([`${v}.name`, `${label}: name`], [`${v}.address`, `${label}: address on one line`],
      [`#${v}.addressLines`, `${label}: address, line by line`]);
    if (f.type === 'person') out.push([`${v}.position`, `${label}: position`], [`${v}.idNo`, `${label}: personal number`]);
  } else {
    out.push([v, label]);
  }
  out.push([`labels.${f.id}`, `The label "${label}"`]);
  return out;
}

/**
 * The values of a document type's Text blocks: the document, its fields, the issuer, the bank and
 * the document's words.
 * @param {object} doc DocumentTypeMeta
 */
export function docValues(doc) {
  return freezeGroups([
    ['This document', [['document.title', 'Title'], ['document.number', 'Number'], ['document.dateText', 'Date'], ['document.place', 'Place']]],
    ['Its fields', fieldsOf(doc).flatMap(fieldValues)],
    ISSUER,
    BANK,
    DOC_WORDS,
  ]);
}

const VALUE = /^#?[A-Za-z_@][\w@]*(\.[A-Za-z_][\w-]*)*$/;

/**
 * The code a chosen value inserts: {{value}}, or for a list each entry followed by a line break.
 * @returns {string} '' for a value that is not a placeholder path
 */
export function fieldCode(value) {
  if (typeof value !== 'string' || !VALUE.test(value)) return '';
  if (value.startsWith('#')) return `{{#each ${value.slice(1)}}}{{this}}<br>{{/each}}`;
  return `{{${value}}}`;
}
