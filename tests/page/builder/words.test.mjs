// Labels as printed words, page-number texts and typed sizes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { lengthOf, pageText, wd } from '../../../ui/src/builder/index.js';
import './setup.mjs';

// [typed label, code]
const LABELS = [
  ['INVOICE', '{{upper.invoice}}'],
  ['Invoice:', '{{words.invoice}}:'],
  ['Rechnung', 'Rechnung'],
  ['Bill to', '{{words.billTo}}'],
  ['BILL TO:', '{{upper.billTo}}:'],
  ['of', '{{words.of}}'],
  ['  Due date ', '  {{words.dueDate}} '],
  // An exact word wins over the capitals of another.
  ['IBAN', '{{words.iban}}'],
  // Words holding braces are never matched.
  ['Page {n} of {N}', 'Page &#123;n&#125; of &#123;N&#125;'],
  [':', ':'],
  ['', ''],
  ['   ', '   '],
  ['Tom & Jerry\'s <b>', 'Tom &amp; Jerry&#39;s &lt;b&gt;'],
  ['invoice no.', '{{lower.invoiceNo}}'],
  ['Invoice No.', 'Invoice No.'],
];
for (const [label, code] of LABELS) test(`wd(${JSON.stringify(label)})`, () => assert.equal(wd(label), code));

// [text, code]
const PAGE_TEXTS = [
  ['Page {n} of {N}', '{{words.page}} <span data-page-number></span> {{words.of}} <span data-page-count></span>'],
  ['{n}', '<span data-page-number></span>'],
  ['- {n} -', '- <span data-page-number></span> -'],
  ['Seite {n}/{N}', 'Seite <span data-page-number></span>/<span data-page-count></span>'],
  ['{x}', '&#123;x&#125;'],
];
for (const [text, code] of PAGE_TEXTS) test(`pageText(${JSON.stringify(text)})`, () => assert.equal(pageText(text), code));

// [typed, length ('' none, null invalid)]
const LENGTHS = [
  ['12', '12pt'], ['auto', ''], [' 50% ', '50%'], ['12 pt', null], ['abc', null], ['', ''], ['AUTO', ''],
  ['2.5MM', '2.5mm'], ['.5in', '.5in'], ['-3', '-3pt'], ['1e3', null], ['12px;color:red', null], [undefined, ''], [7, '7pt'],
];
for (const [typed, want] of LENGTHS) test(`lengthOf(${JSON.stringify(typed)})`, () => assert.equal(lengthOf(typed), want));
