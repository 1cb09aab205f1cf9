// The built-in "(blocks)" designs as the program ships them: a fresh start lists all 21 without a
// problem line, and each draws a short and a long invoice into PDFs that hold every line and the
// totals, keep every word on the paper and print no word over another.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { withApp } from '../lib/app.mjs';
import { until } from '../lib/page-actions.mjs';
import { bare, layoutFaults, pdfPages } from '../lib/pdf.mjs';
import { ISSUER, invoice } from '../fixtures/render/invoices.mjs';

const TWINS = ['classic', 'modern', 'minimal', 'editorial', 'bold', 'letterhead', 'compact', 'terminal', 'swiss',
  'blueprint', 'brutalist', 'letter', 'sidebar', 'remittance', 'statement', 'ledger', 'receipt', 'deco', 'bauhaus',
  'notebook', 'postal'].map((name) => `builtin:${name}-blocks`);
const SHORT = invoice(3);
const LONG = invoice(120);

const PAGE_HELPERS = `async () => {
  const R = TarnwickRender, T = TarnwickTemplates;
  await R.ready;
  const fonts = await R.fonts();
  window.__twin = async (id, inv, iss) => {
    const entry = window.__tarnwickTest.S.templates.find((t) => t.id === id);
    const r = await R.render(entry, inv, iss, { fonts, media: () => '' });
    if (r.errors.length) return { errors: r.errors, warnings: r.warnings };
    const pdf = await R.toPdf(PDFLib, r, { fonts, title: 'Invoice ' + inv.number, author: iss.name });
    let bin = '';
    for (let i = 0; i < pdf.bytes.length; i += 0x8000) bin += String.fromCharCode(...pdf.bytes.subarray(i, i + 0x8000));
    const c = T.context(inv, iss, entry.meta, () => '');
    return { errors: [], warnings: r.warnings, pages: r.pages.length, lost: pdf.lost, pdf: btoa(bin),
      totals: [c.totals.subtotalText, c.totals.totalText] };
  };
  return true;
}`;

const textOf = (page) => page.words.map((w) => w.text).join(' ');
const loose = (text) => bare(text).toLowerCase();

test('the 21 "(blocks)" designs, listed at start and drawn whole', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    await t.test('a fresh start lists them, each with its builder.json, and no template problem', async () => {
      const seen = await until(session, `const S = window.__tarnwickTest?.S;
        const twins = S?.templates.filter((e) => e.builtin && e.files['builder.json'] && e.meta.kind !== 'document') ?? [];
        return twins.length >= arguments[0] && { ids: twins.map((e) => e.id), names: twins.map((e) => e.meta.name), problems: S.templateProblems };`,
      'the twins in the template library', 15000, TWINS.length);
      assert.deepEqual(seen.problems, []);
      assert.deepEqual(seen.ids, TWINS);
      for (const name of seen.names) assert.match(name, / \(blocks\)$/);
    });
    await session.evaluate(PAGE_HELPERS);
    // TARNWICK_KEEP_PDFS names a folder that keeps the PDFs for a look at them.
    const keep = process.env.TARNWICK_KEEP_PDFS;
    const dir = keep || fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-twins-'));
    fs.mkdirSync(dir, { recursive: true });
    const draw = async (id, inv, name) => {
      const r = await session.evaluate('(id, inv, iss) => window.__twin(id, inv, iss)', id, inv, { ...ISSUER, template: { ...ISSUER.template, id } });
      assert.deepEqual([r.errors, r.warnings, r.lost], [[], [], false], `${name}: errors, warnings, characters lost`);
      const file = path.join(dir, `${name.replace(/\W+/g, '-')}.pdf`);
      fs.writeFileSync(file, Buffer.from(r.pdf, 'base64'));
      const pages = pdfPages(file);
      assert.equal(pages.length, r.pages, `${name}: pages`);
      assert.deepEqual(layoutFaults(pages), [], `${name}: words leave the paper or print over others`);
      return { ...r, pages };
    };
    try {
      for (const id of TWINS) {
        await t.test(`${id}: 3 lines on one page, 120 lines each once and in order, totals with the last line`, async () => {
          const short = await draw(id, SHORT, `${id} short`);
          assert.equal(short.pages.length, 1);
          const text = loose(textOf(short.pages[0]));
          for (const w of [...SHORT.items.map((it) => it.desc.split('\n')[0]), ...short.totals, SHORT.number]) {
            assert.ok(text.includes(loose(w)), `${id}: "${w}" is in the PDF`);
          }
          const long = await draw(id, LONG, `${id} long`);
          assert.ok(long.pages.length >= 2);
          let next = 1;
          for (const page of long.pages) for (const m of textOf(page).matchAll(/Line (\d+): /g)) assert.equal(Number(m[1]), next++, `${id}: line order`);
          assert.equal(next, LONG.items.length + 1, `${id}: every line is drawn once`);
          const end = loose(textOf(long.pages.find((p) => textOf(p).includes(`Line ${LONG.items.length}: `))));
          for (const w of long.totals) assert.ok(end.includes(loose(w)), `${id}: "${w}" is on the page of the last line`);
        });
      }
    } finally {
      if (!keep) fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
