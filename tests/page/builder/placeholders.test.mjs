// The code blocks write is template code the placeholder language reads, and every placeholder it
// names is one the invoice or document context has; filled, it shows what the options say.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as B from '../../../ui/src/builder/index.js';
import { DOC, documentData, expectFills, invoiceData } from './expect.mjs';

// Every option of a kind changed one at a time: each check flipped, each choice taken.
function variantsOf(kind, doc) {
  const out = [{}];
  for (const opt of B.KINDS[kind].opts) {
    if (opt.type === 'check') out.push({ [opt.name]: !opt.def });
    if (opt.type === 'select') for (const [value] of B.choicesFor(opt, doc)) out.push({ [opt.name]: value });
  }
  return out;
}

const DOC_KINDS = B.offeredKinds('document', true);
const INVOICE_KINDS = Object.keys(B.KINDS).filter((k) => B.KINDS[k].offered !== 'document');

test('every invoice kind with every option changed fills the sample invoice without errors or unknown placeholders', () => {
  // As saved, a template carries the settings its signature and stamp blocks bring.
  const data = invoiceData({}, {}, { settings: B.usedSettings('settings.signatureImage settings.stamp') });
  for (const kind of INVOICE_KINDS) {
    for (const options of variantsOf(kind)) {
      assert.doesNotThrow(() => expectFills(B.blockCode(kind, options), data), `${kind} ${JSON.stringify(options)}`);
    }
  }
});

test('every document kind with every option changed fills a document without errors or unknown placeholders', () => {
  const data = documentData();
  for (const kind of DOC_KINDS.filter((k) => B.KINDS[k].offered !== 'items')) {
    for (const options of variantsOf(kind, DOC)) {
      assert.doesNotThrow(() => expectFills(B.blockCode(kind, options, DOC), data), `${kind} ${JSON.stringify(options)}`);
    }
  }
});

const filled = (kind, options, issuer, invoice) => expectFills(B.blockCode(kind, options), invoiceData(issuer, invoice));

test('without taxAlways an invoice without tax has no tax line; with it the line shows 0', () => {
  assert.match(filled('totals', {}), /<div class="row tax"><span>Tax \(20%\)<\/span>/);
  assert.doesNotMatch(filled('totals', {}, {}, { taxRate: 0 }), /row tax/);
  const always = filled('totals', { taxAlways: true }, {}, { taxRate: 0 });
  assert.match(always, /<div class="row tax"><span>Tax \(0%\)<\/span><span>[^<]*0\.00[^<]*<\/span><\/div>/);
});

test('from on one line separates the address lines with non-breaking spaces, and writes nothing without an address', () => {
  const options = { label: '', showName: false, ids: false, contacts: false, inline: true };
  assert.equal(filled('from', options), '<div class="blk-line"><span>12 Harbour Road</span><span class="blk-sep">&nbsp;·&nbsp;</span>' +
    '<span>LS1 4AB Leeds</span><span class="blk-sep">&nbsp;·&nbsp;</span><span>United Kingdom</span></div>');
  assert.equal(filled('from', options, { street: '', postalCode: '', city: '', country: '' }), '');
});

test('payment joined shows the bank and its address in one bold value; with only an address just the reference remains', () => {
  const joined = filled('payment', { joined: true });
  assert.match(joined, /<b>First Bank, 1 Bank St<\/b>/);
  assert.doesNotMatch(joined, /r-address/);
  const onlyAddress = filled('payment', { joined: true }, { bank: { address: '1 Bank St' } });
  assert.equal(onlyAddress, '<div class="blk-pay"><div class="blk-label">Payment</div>' +
    '<div class="r-ref"><span class="blk-k">Reference:</span> <b>12-2026</b></div></div>');
  assert.equal(filled('payment', {}, { bank: {} }), '', 'no bank details: no block');
});

test('printed words follow the invoice language', () => {
  const E = globalThis.TarnwickEngine;
  E.setPacks([{ format: E.PACK_FORMAT, code: 'de', name: 'Deutsch', words: { invoice: 'Rechnung', billTo: 'Rechnung an' } }]);
  try {
    assert.equal(filled('title', {}, {}, { language: 'de' }), '<div class="blk-title">RECHNUNG</div>');
    assert.equal(filled('title', { title: 'Invoice:' }, {}, { language: 'de' }), '<div class="blk-title">Rechnung:</div>');
  } finally {
    E.setPacks([]);
  }
});

test('a fact, the logo and the closing line fill with the issuer\'s own values', () => {
  assert.equal(filled('fact', { what: 'client', inline: true }),
    '<div class="blk-fact inline"><span class="blk-label">Billed to</span><span class="blk-value">Ada Lovelace</span></div>');
  assert.equal(filled('logo', {}, { template: { id: 'tpl-b', mark: false } }), '');
  assert.equal(filled('thanks', { orName: true }, { thanks: '' }), '<div class="blk-thanks">Northwind Trading</div>');
});

test('document blocks fill with the document\'s fields', () => {
  const data = documentData();
  const fill = (kind, options) => expectFills(B.blockCode(kind, options, DOC), data);
  assert.equal(fill('field', { field: 'employee', part: 'nameAddress' }),
    '<div class="blk-strong">Ada</div><div class="blk-line">1 Road</div><div class="blk-line">Leeds</div>');
  assert.equal(fill('doctitle', {}), '<div class="blk-title">CONFIRMATION</div><div class="blk-docno">No. C-1/2026</div>');
  assert.match(fill('docsign', {}), /<div class="blk-art" data-setting="signatureImage stamp"><img class="blk-dsig" src="blob:sig" alt=""><\/div>/);
  data.fields.employee.has = false;
  assert.equal(fill('field', { field: 'employee' }), '', 'a person field left empty shows nothing');
});
