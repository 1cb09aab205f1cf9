// Fonts in the real program: the built-in catalogue as the page reads it, Tarnwick Sans covering
// Cyrillic and Greek, and a face a template asks for but the catalogue lacks falling back to the
// nearest one, down to the fonts embedded in the PDF.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { zipSync, strToU8 } from 'fflate';
import { withApp } from '../lib/app.mjs';
import { ISSUER, invoice } from '../fixtures/render/invoices.mjs';

const FACE_ORDER = ['400 normal', '500 normal', '600 normal', '700 normal', '400 italic', '700 italic'];

test('the page reads the four built-in families with their faces in order', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    const seen = await session.evaluate(`async () => {
      const catalogue = await (await fetch('fonts/fonts.json')).json();
      const set = await TarnwickRender.fonts();
      const loaded = {};
      for (const f of catalogue.families) loaded[f.family] = (await set.load(f.family)).map((x) => x.weight + ' ' + x.style);
      return {
        base: [set.regular, set.bold, set.italic, set.boldItalic].map((b) => b instanceof Uint8Array && b.length > 10000),
        families: catalogue.families.map((f) => f.family),
        loaded,
        unknown: set.load('No Such Family'),
        // The page asks for its set at start, before the font library has loaded.
        pageSet: await (async () => {
          const S = window.__tarnwickTest.S;
          for (let i = 0; i < 500 && !S.fonts; i++) await new Promise((r) => setTimeout(r, 10));
          return S.fonts === set;
        })(),
      };
    }`);
    assert.deepEqual(seen.base, [true, true, true, true], 'the four Tarnwick Sans faces');
    assert.deepEqual(seen.families, ['Inter', 'Roboto', 'Plus Jakarta Sans']);
    for (const family of seen.families) assert.deepEqual(seen.loaded[family], FACE_ORDER, family);
    assert.equal(seen.unknown, null);
    assert.equal(seen.pageSet, true, 'the page draws with the same loaded set');
  });
});

test('Tarnwick Sans measures Cyrillic and Greek with its own glyphs, in the font reader and the page', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    const text = 'Ђорђе Петровић — Τιμολόγιο αριθμός';
    const seen = await session.evaluate(`async (text) => {
      const set = await TarnwickRender.fonts();
      const font = set.fontkit.create(set.regular);
      const glyphs = font.glyphsForString(text);
      await document.fonts.load('16px "Tarnwick Sans"', text);
      const ctx = document.createElement('canvas').getContext('2d');
      ctx.font = '16px "Tarnwick Sans"';
      const page = ctx.measureText(text).width;
      ctx.font = '16px monospace';
      const mono = ctx.measureText(text).width;
      const own = glyphs.reduce((sum, g) => sum + g.advanceWidth, 0) / font.unitsPerEm * 16;
      return { missing: glyphs.filter((g) => g.id === 0).length, count: glyphs.length, own, page, mono,
               loaded: document.fonts.check('16px "Tarnwick Sans"', text) };
    }`, text);
    assert.equal(seen.missing, 0, 'every character has a glyph');
    assert.equal(seen.count, [...text].length);
    assert.ok(seen.loaded, 'the page has the face loaded');
    // The page lays the text out with the same face the PDF writer measures.
    assert.ok(Math.abs(seen.page - seen.own) < 1, `page ${seen.page} px, font reader ${seen.own} px`);
    assert.notEqual(Math.round(seen.page), Math.round(seen.mono));
  });
});

// A template asking for faces the catalogue does not have: Inter Light and Roboto Medium Italic.
function fallbackTemplate() {
  const page = `<div class="light">Light words {{invoice.number}}</div><div class="mi">Medium italic words</div>`;
  return [...zipSync({
    'template.json': strToU8(JSON.stringify({ format: 1, name: 'Fallbacks', entry: 'invoice.html', styles: ['style.css'] })),
    'invoice.html': strToU8(page),
    'style.css': strToU8(`.light { font-family: Inter; font-weight: 300 } .mi { font-family: Roboto; font-weight: 500; font-style: italic }`),
  })];
}

test('a face the catalogue lacks falls back to the nearest face of its family', async (t) => {
  await withApp(t, {}, async ({ session, folder }) => {
    const out = await session.evaluate(`async (zip, inv, iss) => {
      const R = TarnwickRender;
      await R.ready; // PDFLib comes after the page's first drawing
      const fonts = await R.fonts();
      const entry = TarnwickTemplates.unpack(new Uint8Array(zip), fflate);
      const r = await R.render(entry, inv, iss, { fonts, media: () => '' });
      if (r.errors.length) return { errors: r.errors };
      const pdf = await R.toPdf(PDFLib, r, { fonts, title: 'Invoice ' + inv.number, author: iss.name });
      await window.__TARNWICK__.invoke('save_pdf', { filename: 'fallbacks.pdf', bytes: Array.from(pdf.bytes), folder: null });
      return { errors: [], lost: pdf.lost };
    }`, fallbackTemplate(), invoice(1), ISSUER);
    assert.deepEqual(out.errors, []);
    assert.equal(out.lost, false);
    const file = path.join(folder.dataDir, 'Invoices', 'fallbacks.pdf');
    const fonts = execFileSync('pdffonts', [file], { encoding: 'utf8' });
    assert.match(fonts, /\+Inter-Regular\b/, 'Inter Light falls back to Inter Regular');
    assert.match(fonts, /\+Roboto-Italic\b/, 'Roboto Medium Italic falls back to Roboto Italic');
    assert.match(execFileSync('pdftotext', [file, '-'], { encoding: 'utf8' }), /Light words[\s\S]*Medium italic words/);
  });
});
