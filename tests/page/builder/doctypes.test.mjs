// The built-in document types as the build makes them: each is a document type package that
// unpacks cleanly, whose fields match what documents and language packs rely on, whose page
// fills a full sample document without a complaint, and whose builder.json gives back its code.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { strToU8, zipSync } from 'fflate';
import * as B from '../../../ui/src/builder/index.js';
import { docTypePackages } from '../../../tools/builder-doctypes.mjs';
import { ISSUER, T, expectFills } from './expect.mjs';

const types = docTypePackages();

// [id, type name, title, number format, group, items, fields as "id:type" with * when required]
const TABLE = [
  ['doc-confirmation', 'Employment confirmation', 'CONFIRMATION', '', 'people', false,
    'employee:person* since:date* salary:text hours:choice contract:choice signerRole:text signerName:text'],
  ['doc-authorization', 'Authorization', 'AUTHORIZATION', '', 'people', false, 'person:person* task:longtext* until:date signerRole:text signerName:text'],
  ['doc-letter', 'Business letter', '', '', 'letters', false, 'to:longtext* subject:text signerRole:text signerName:text'],
  ['doc-agreement', 'Service agreement', 'SERVICE AGREEMENT', 'AG-{n}/{yyyy}', 'agreements', false,
    'client:client* service:longtext* price:amount payment:text start:date term:text signerRole:text signerName:text clientSigner:text'],
  ['doc-nda', 'Non-disclosure agreement', 'NON-DISCLOSURE AGREEMENT', 'NDA-{n}/{yyyy}', 'agreements', false,
    'party:client* purpose:longtext* years:number signerRole:text signerName:text partySigner:text'],
  ['doc-reminder', 'Payment reminder', 'PAYMENT REMINDER', '', 'money', false,
    'client:client* invoiceNo:text* invoiceDate:date amount:amount* dueDate:date payBy:date signerRole:text signerName:text'],
  ['doc-quote', 'Quote', 'QUOTE', 'Q-{n}/{yyyy}', 'money', true, 'client:client* validUntil:date delivery:text payment:text signerRole:text signerName:text'],
  ['doc-delivery', 'Delivery note', 'DELIVERY NOTE', 'DN-{n}/{yyyy}', 'money', true,
    'client:client* address:longtext orderRef:text signerRole:text signerName:text receivedBy:text'],
  ['doc-receipt', 'Receipt', 'RECEIPT', 'R-{n}/{yyyy}', 'money', false, 'payer:text* amount:amount* words:text purpose:text* signerRole:text signerName:text'],
];

const unpacked = (pkg) => T.unpack(zipSync(Object.fromEntries(Object.entries(pkg.files).map(([p, t]) => [p, strToU8(t)]))));

/** A document of the type with every field filled, as a user would. */
function sampleDocument(id, meta) {
  const fields = {};
  for (const f of meta.fields) {
    const snap = { name: `${f.label} Name`, street: '5 Mill Lane', city: 'York', position: 'Engineer', idNo: '77' };
    fields[f.id] = {
      person: { kind: 'person', ref: 'p1', snap }, client: { kind: 'client', ref: 'c1', snap }, date: '2026-05-01',
      amount: 1500, number: '3', choice: f.options?.[0],
    }[f.type] ?? `${f.label} text`;
  }
  return {
    typeId: id, number: meta.numberFormat ? 'X-1/2026' : '', date: '2026-05-04', place: 'Leeds', currency: 'EUR', taxRate: 20, fields,
    items: meta.items ? [{ desc: 'Design', qty: 2, rate: 100 }] : undefined,
  };
}

test('the nine types have the ids, names, titles, number formats, groups and fields documents rely on', () => {
  assert.deepEqual(types.map((t) => t.id), TABLE.map(([id]) => `builtin:${id}`));
  for (const [id, type, title, numberFormat, group, items, fields] of TABLE) {
    const { meta } = unpacked(types.find((t) => t.id === `builtin:${id}`));
    const d = meta.document;
    assert.deepEqual([meta.kind, d.type, d.title, d.numberFormat, d.group, Boolean(d.items), d.language], ['document', type, title, numberFormat, group, items, 'en'], id);
    assert.equal(d.fields.map((f) => `${f.id}:${f.type}${f.required ? '*' : ''}`).join(' '), fields, id);
    for (const f of d.fields) assert.ok(f.label && f.label !== f.id, `${id}: ${f.id} has a label`);
  }
});

for (const pkg of types) {
  test(`${pkg.id}: unpacks, prints a filled document with every field, and its builder.json gives back its code`, () => {
    const { errors, warnings, meta, files } = unpacked(pkg);
    assert.deepEqual([errors, warnings], [[], []]);
    assert.deepEqual([meta.entry, meta.styles, meta.page], ['document.html', ['style.css', 'custom.css'], { size: 'A4', margin: '20mm 20mm 14mm 22mm' }]);
    assert.deepEqual(meta.settings.map((s) => s.id), ['font', 'signatureImage', 'stamp']);
    assert.match(files['custom.css'], /var\(--font\)/);
    const doc = sampleDocument(pkg.id, meta.document);
    const html = expectFills(B.builtCode(files['document.html']), T.docContext(doc, ISSUER, meta));
    const printed = html.replace(/<[^>]*>/g, ' ');
    // Every field the user filled reaches the paper, through the page or the standard text.
    for (const f of meta.document.fields) {
      const shown = { person: `${f.label} Name`, client: `${f.label} Name`, date: '1 May 2026', amount: '1 500.00', number: '3', choice: f.options?.[0] }[f.type] ?? `${f.label} text`;
      if (f.type === 'date') assert.ok(printed.includes(T.docContext(doc, ISSUER, meta).fields[f.id]), `${f.id} printed`);
      else assert.ok(printed.includes(T.htmlEsc(shown)), `${f.id} printed`);
    }
    assert.ok(!/\{\{|\}\}/.test(html), 'no placeholder is left over');
    assert.ok(html.includes(ISSUER.bank.iban) && html.includes(ISSUER.name), 'the letterhead and bank account');
    if (meta.document.numberFormat) assert.ok(printed.includes('X-1/2026'), 'the number');
    const read = B.readBuilder(files['builder.json']);
    assert.deepEqual(read.warnings, []);
    const again = B.generate({ project: read.project, page: read.page, settings: meta.settings, document: meta.document, colors: T.colors });
    assert.equal(B.BUILT_NOTE + again.html, files['document.html']);
    assert.equal(again.css, files['style.css']);
  });
}

test('every standard text is stored as the body editor stores it and names only fields of its type', () => {
  for (const pkg of types) {
    const d = unpacked(pkg).meta.document;
    assert.equal(T.cleanBody(d.body), d.body, pkg.id);
    const ids = new Set(d.fields.map((f) => f.id));
    for (const [, path] of d.body.matchAll(/\{\{\s*([\w.]+)\s*\}\}/g)) {
      const [root, id] = path.split('.');
      assert.ok(['fields', 'issuer', 'document'].includes(root), `${pkg.id}: ${path}`);
      if (root === 'fields') assert.ok(ids.has(id), `${pkg.id}: ${path} names a field of the type`);
    }
  }
});
