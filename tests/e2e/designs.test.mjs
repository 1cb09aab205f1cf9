// Every hand-written design as the program ships it: listed at start without a problem, and drawn
// in each built-in font, for a short invoice in Cyrillic and Greek and for a long one, into PDFs
// that hold every line and total, keep every word on the paper and print no word over another.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { withApp } from '../lib/app.mjs';
import { until } from '../lib/page-actions.mjs';
import { bare, layoutFaults, pdfPages } from '../lib/pdf.mjs';
import { ISSUER, invoice } from '../fixtures/render/invoices.mjs';

const ROOT = path.resolve(import.meta.dirname, '../..');
const CATALOGUE = JSON.parse(fs.readFileSync(path.join(ROOT, 'ui/templates/index.json'), 'utf8')).templates.map((t) => t.id);
const DESIGNS = ['classic', 'modern', 'minimal', 'editorial', 'bold', 'letterhead', 'compact', 'terminal', 'swiss',
  'blueprint', 'brutalist', 'letter', 'sidebar', 'remittance', 'statement', 'ledger', 'receipt', 'deco', 'bauhaus',
  'notebook', 'postal'];
const FONTS = ['Tarnwick Sans', 'Inter', 'Roboto', 'Plus Jakarta Sans'];

// A short invoice whose client, contact, lines and notes are in Cyrillic and Greek.
const SHORT = invoice(3, {
  client: { name: 'Ђорђе Петровић д.о.о.', contact: 'Μαρία Παπαδοπούλου', street: 'Кнеза Михаила 12', postalCode: '11000', city: 'Београд', country: 'Србија', taxId: 'RS 101234567' },
  items: [
    { desc: 'Дизайн логотипа и фирменного стиля', qty: 1, rate: 1200 },
    { desc: 'Σχεδιασμός ιστοσελίδας\nΜε δύο γύρους διορθώσεων', qty: 2, rate: 450.5 },
    { desc: 'Brand strategy workshop', qty: 3, rate: 80 },
  ],
  notes: 'Ευχαριστούμε για τη συνεργασία.\nПлатите в течение 14 дней.',
});
const LONG = invoice(120);

// Renders with the library entry the page loaded at start and returns the PDF as base64 together
// with the texts the invoice must show.
const PAGE_HELPERS = `async () => {
  const R = TarnwickRender, T = TarnwickTemplates;
  await R.ready;
  const fonts = await R.fonts();
  window.__design = async (id, inv, iss) => {
    const entry = window.__tarnwickTest.S.templates.find((t) => t.id === id);
    const r = await R.render(entry, inv, iss, { fonts, media: () => '' });
    if (r.errors.length) return { errors: r.errors, warnings: r.warnings };
    const pdf = await R.toPdf(PDFLib, r, { fonts, title: 'Invoice ' + inv.number, author: iss.name });
    let bin = '';
    for (let i = 0; i < pdf.bytes.length; i += 0x8000) bin += String.fromCharCode(...pdf.bytes.subarray(i, i + 0x8000));
    const c = T.context(inv, iss, entry.meta, () => '');
    return {
      errors: [], warnings: r.warnings, pages: r.pages.length, lost: pdf.lost, pdf: btoa(bin),
      amounts: c.items.map((it) => it.amountText), totals: [c.totals.subtotalText, c.totals.taxText, c.totals.totalText],
    };
  };
  return true;
}`;

// The words of a page in reading order, as pdftotext writes its text.
const textOf = (page) => page.words.map((w) => w.text).join(' ');
// Designs set some texts in capitals, and pdftotext splits letter-spaced words: texts are compared
// without white space and in lower case (a final sigma as any sigma).
const loose = (text) => bare(text).toLowerCase().replace(/ς/g, 'σ');
const issuerFor = (id, font) => ({ ...ISSUER, template: { ...ISSUER.template, id, custom: { [id]: { font } } } });

// One program for everything: starting it again for each design would double the run time.
test('the 21 hand-written designs, listed at start and drawn whole in every built-in font', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    await t.test('a fresh start lists them in catalogue order with no template problem', async () => {
      const seen = await until(session, `const S = window.__tarnwickTest?.S;
        return S && S.templates.length >= arguments[0] && { ids: S.templates.filter((e) => e.builtin && !e.files['builder.json']).map((e) => e.id),
          problems: S.templateProblems };`, 'the template library', 15000, DESIGNS.length);
      assert.deepEqual(seen.problems, []);
      assert.deepEqual(seen.ids, DESIGNS.map((id) => `builtin:${id}`));
      assert.deepEqual(CATALOGUE.slice(0, DESIGNS.length), seen.ids);
    });
    await session.evaluate(PAGE_HELPERS);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-designs-'));
    const draw = async (id, inv, font, name) => {
      const r = await session.evaluate('(id, inv, iss) => window.__design(id, inv, iss)', id, inv, issuerFor(id, font));
      assert.deepEqual([r.errors, r.warnings, r.lost], [[], [], false], `${name}: errors, warnings, characters lost`);
      const file = path.join(dir, `${name.replace(/\W+/g, '-')}.pdf`);
      fs.writeFileSync(file, Buffer.from(r.pdf, 'base64'));
      const pages = pdfPages(file);
      assert.equal(pages.length, r.pages, `${name}: pages`);
      assert.deepEqual(layoutFaults(pages), [], `${name}: words leave the paper or print over others`);
      return { ...r, pages };
    };
    try {
      for (const design of DESIGNS) {
        await t.test(`${design}: three lines in Cyrillic and Greek and 120 lines, on the paper, no word over another`, async () => {
          const id = `builtin:${design}`;
          for (const font of FONTS) {
            const short = await draw(id, SHORT, font, `${design} short ${font}`);
            assert.equal(short.pages.length, 1, `${design} ${font}: three lines fit on one page`);
            const text = loose(textOf(short.pages[0]));
            const wanted = [...SHORT.items.flatMap((it) => it.desc.split('\n')), ...short.amounts, ...short.totals,
              SHORT.client.name, `Attn: ${SHORT.client.contact}`, SHORT.number, ...SHORT.notes.split('\n')];
            for (const w of wanted) assert.ok(text.includes(loose(w)), `${design} ${font}: "${w}" is in the PDF`);

            const long = await draw(id, LONG, font, `${design} long ${font}`);
            assert.ok(long.pages.length >= 2, `${design} ${font}: 120 lines take ${long.pages.length} page`);
            let next = 1;
            long.pages.forEach((page, i) => {
              const pageText = textOf(page);
              const lines = [...pageText.matchAll(/Line (\d+): /g)].map((m) => Number(m[1]));
              if (lines.length) assert.ok(loose(pageText).includes('description'), `${design} ${font}: page ${i + 1} has the table head`);
              for (const n of lines) assert.equal(n, next++, `${design} ${font}: line order on page ${i + 1}`);
            });
            assert.equal(next, LONG.items.length + 1, `${design} ${font}: every line is drawn once`);
            // The totals stand on the page of the last line, never alone at the top of a page.
            const end = loose(textOf(long.pages.find((p) => textOf(p).includes(`Line ${LONG.items.length}: `))));
            for (const w of long.totals) assert.ok(end.includes(loose(w)), `${design} ${font}: "${w}" is on the page of the last line`);
          }
        });
      }
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
