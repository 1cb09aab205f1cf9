// The built-in designs as the build ships them: each folder packs into a zip the page can read,
// the catalogue lists them in order, each carries the fixed fields of a built-in package, and each
// fills for real invoices without an unknown placeholder or a printed word that does not exist.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import * as fflate from 'fflate';
import { buildTemplateZips } from '../../../tools/template-zips.mjs';
import { WORDS } from '../../../ui/src/engine/index.js';
import { context, fill, unpack } from '../../../ui/src/templates/index.js';
import { CLIENT, ISSUER, invoice } from '../../fixtures/render/invoices.mjs';

const ROOT = path.resolve(import.meta.dirname, '../../..');
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-designs-'));
const ids = buildTemplateZips(path.join(ROOT, 'ui/templates'), out);
const catalogue = JSON.parse(fs.readFileSync(path.join(ROOT, 'ui/templates/index.json'), 'utf8'));
const FAMILIES = ['Tarnwick Sans', 'Inter', 'Roboto', 'Plus Jakarta Sans'];
const DESIGNS = ['classic', 'modern', 'minimal', 'editorial', 'bold', 'letterhead', 'compact', 'terminal', 'swiss',
  'blueprint', 'brutalist', 'letter', 'sidebar', 'remittance', 'statement', 'ledger', 'receipt', 'deco', 'bauhaus',
  'notebook', 'postal'];
const CATEGORIES = ['business', 'elegant', 'expressive', 'technical'];

const entryOf = (id) => unpack(fs.readFileSync(path.join(out, 'templates', `${id}.zip`)), fflate);

test('the catalogue lists the designs in order, each with its zip and a builtin id', () => {
  assert.deepEqual(catalogue.templates.slice(0, DESIGNS.length), DESIGNS.map((id) => ({ id: `builtin:${id}`, zip: `${id}.zip` })));
  for (const { zip } of catalogue.templates) assert.ok(fs.existsSync(path.join(out, 'templates', zip)), zip);
  assert.ok(!fs.existsSync(path.join(out, 'templates', 'classic')), 'source folders are not shipped');
  assert.deepEqual(ids, [...DESIGNS].sort());
});

// Invoices that switch every optional part of a design on or off.
const ISSUER_BARE = { ...ISSUER, tagline: '', phone: '', email: '', website: '', taxId: '', thanks: '', bank: {}, template: { id: '', mark: false } };
const VARIANTS = [
  ['a full invoice', invoice(4), ISSUER],
  ['no notes, no due date, no tax', invoice(1, { notes: '', due: '', taxRate: 0 }), ISSUER],
  ['a bare issuer without logo, bank or contacts', invoice(2), ISSUER_BARE],
  ['Cyrillic and Greek text', invoice(1, { items: [{ desc: 'Дизайн логотипа · Σχεδιασμός', qty: 1, rate: 10 }] }), ISSUER],
];

// The words a page prints: {{words.x}}, {{upper.x}} and {{lower.x}}. An unknown one prints nothing
// and draws no warning, since only the first name of a path is checked.
const wordKeys = (html) => [...html.matchAll(/\{\{\s*(?:words|upper|lower)\.([\w-]+)/g)].map((m) => m[1]);

for (const id of DESIGNS) {
  test(`${id}: unpacks without problems with the fixed fields, the font choice and every setting kept`, () => {
    const entry = entryOf(id);
    assert.deepEqual([entry.errors, entry.warnings], [[], []]);
    const raw = JSON.parse(entry.files['template.json']);
    const { meta } = entry;
    assert.deepEqual([raw.format, meta.version, meta.author, meta.page.size, meta.entry, meta.styles], [1, '1.0', 'Tarnwick', 'A4', 'invoice.html', ['style.css']]);
    assert.ok(meta.name && meta.description, 'a name and a description');
    assert.ok(CATEGORIES.includes(meta.category), `category ${meta.category}`);
    assert.equal(meta.settings.length, raw.settings.length, 'a setting was dropped by the normaliser');
    assert.ok(meta.settings.length >= 1 && meta.settings.length <= 10, `${meta.settings.length} settings`);
    assert.ok(Object.keys(raw.words ?? {}).length <= 10, 'at most ten words of its own');
    assert.deepEqual(Object.keys(meta.words ?? {}), Object.keys(raw.words ?? {}), 'a word of its own was dropped by the normaliser');
    const font = meta.settings.find((s) => s.id === 'font');
    assert.equal(font?.css, '--font');
    assert.deepEqual(font.options.map((o) => o.value).sort(), [...FAMILIES].sort());
    const known = new Set([...Object.keys(WORDS), ...Object.keys(meta.words ?? {})]);
    assert.deepEqual(wordKeys(entry.files['invoice.html']).filter((k) => !known.has(k)), [], 'printed words that do not exist');
  });

  for (const [name, inv, issuer] of VARIANTS) {
    test(`${id}: ${name} fills without errors or unknown placeholders`, () => {
      const entry = entryOf(id);
      const r = fill(entry.files[entry.meta.entry], context(inv, { ...issuer, template: { ...issuer.template, id: `builtin:${id}` } }, entry.meta, () => ''));
      assert.deepEqual([r.errors, r.warnings], [[], []]);
      assert.ok(r.html.includes(inv.number));
      for (const it of inv.items) assert.ok(r.html.includes(it.desc.split('\n')[0].replace(/&/g, '&amp;')), it.desc);
      const text = r.html.replace(/<[^>]*>/g, ' ').replace(/\s+/g, ' ');
      if (inv.client.contact) assert.ok(text.includes(`Attn: ${inv.client.contact}`), 'the contact person');
      assert.match(r.html, /data-page-number/);
      assert.match(r.html, /data-page-count/);
    });
  }

  // The client's contact person was never printed by the built-in designs.
  test(`${id}: the client's contact person prints as "Attn:", and no such line without one`, () => {
    const entry = entryOf(id);
    const issuer = { ...ISSUER, template: { ...ISSUER.template, id: `builtin:${id}` } };
    const text = (client) => fill(entry.files[entry.meta.entry], context(invoice(1, { client }), issuer, entry.meta, () => ''))
      .html.replace(/<[^>]*>/g, ' ').replace(/\s+/g, ' ');
    assert.match(text({ ...CLIENT, contact: 'Grace Hopper' }), /Ada Lovelace Analytics GmbH Attn: Grace Hopper Friedrichstraße 68/);
    assert.doesNotMatch(text({ ...CLIENT, contact: '' }), /Attn:/);
  });
}
