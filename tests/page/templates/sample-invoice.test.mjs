// A small template holding every placeholder kind, unpacked and filled for one invoice, gives
// exactly this text.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { zipSync } from 'fflate';
import { context, fill, svgDataUrl, unpack } from '../../../ui/src/templates/index.js';

const FIXTURE = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../fixtures/templates/sample-invoice');
const zipFolder = (dir, prefix) =>
  zipSync(Object.fromEntries(fs.readdirSync(dir).map((f) => [`${prefix}${f}`, new Uint8Array(fs.readFileSync(path.join(dir, f)))])));

const ISSUER = {
  id: 'iss1', name: 'Northwind & Co', street: '12 Harbour Road\nUnit 4', postalCode: 'LS1 4AB', city: 'Leeds', region: 'leeds',
  country: 'United Kingdom', phone: '+44 113 496 0000', email: 'billing@northwind.example', website: '',
  bank: { name: 'First Bank', iban: 'GB33BUKB20201555555555' },
  template: { id: 'tpl-sample', accent: '#FACC15', mark: true, custom: { 'tpl-sample': { footer: '<b>Paid with thanks</b>' } } },
};
const INVOICE = {
  number: '12-2026', date: '2026-09-28', due: '2026-10-12', currency: 'EUR', taxRate: 20,
  notes: 'Pay by transfer.\n\nQuote the number.',
  client: { name: 'Ada King Lovelace', taxId: 'GB999', ids: [{ label: '', value: '12345' }] },
  items: [{ desc: 'Design <draft>', qty: 40, rate: 85 }, { desc: 'Hosting', qty: 1, rate: 250 }],
};

const EXPECTED = [
  '',
  '<h1>INVOICE 12-2026</h1>',
  '<p>Date: Sep 28, 2026 | Due: Oct 12, 2026</p>',
  '<p>Northwind &amp; Co | Ada King / Lovelace</p>',
  '<p>12 Harbour Road; Unit 4; LS1 4AB Leeds; United Kingdom; </p>',
  '<p>[Tax ID: GB999][12345]</p>',
  '<p>1=+44 113 496 0000, 2=billing@northwind.example</p>',
  '<ol><li class="first">0:Design &lt;draft&gt; 40 x € 85 = € 3 400.00 (EUR)</li><li>1:Hosting 1 x € 250 = € 250.00 (EUR)</li></ol>',
  '<p>Subtotal € 3 650.00 | Tax 20% € 730.00 | total € 4 380.00</p>',
  '<p>First Bank GB33BUKB20201555555555</p>',
  '<p>name address iban swift </p>',
  `<img src="${svgDataUrl(globalThis.TarnwickEngine.markSvg(52, '#FACC15'))}" alt="">`,
  '<p>Pay by transfer.<br>Quote the number.<br></p>',
  '<p><b>Paid with thanks</b> | #FACC15 | #8A700C | Received by</p>',
  '',
].join('\n');

test('the sample invoice fills to exactly the expected text', () => {
  const pkg = unpack(zipFolder(FIXTURE, 'sample-invoice/'));
  assert.deepEqual([pkg.errors, pkg.warnings], [[], []]);
  const r = fill(pkg.files[pkg.meta.entry], context(INVOICE, ISSUER, pkg.meta, () => ''));
  assert.deepEqual([r.errors, r.warnings], [[], []]);
  assert.equal(r.html, EXPECTED);
});
