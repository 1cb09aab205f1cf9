// The Document types page in the real program: the nine built-in types listed in their groups,
// the search, and a new document type made in the builder's document mode, saved and listed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { unzipSync, strFromU8 } from 'fflate';
import os from 'node:os';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { click, expectSoon, typeInto, until } from '../lib/page-actions.mjs';
import { bare, layoutFaults, pdfPages, pdfText } from '../lib/pdf.mjs';

const fixture = (name) => fs.readFileSync(path.join(import.meta.dirname, '../fixtures/invoicing', name), 'utf8');
const SHOTS = process.env.TARNWICK_SHOTS;

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data', 20000);

/** The sections of the page as "id: card names", read from the page. */
const sections = (session) => session.execute(`return [...document.querySelectorAll('.tsec')].map((s) =>
  s.id.replace('dtsec-', '') + ': ' + [...s.querySelectorAll('.dtcard h3')].map((h) => h.textContent.trim()).join(', '));`);

async function shot(session, name) {
  if (SHOTS) fs.writeFileSync(path.join(SHOTS, `${name}.png`), await session.screenshot());
}

test('the built-in types are listed by group and found by the search; a new type is made in the builder', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  t.after(() => fs.rmSync(folder.root, { recursive: true, force: true }));
  await withApp(t, { folder }, async ({ session }) => {
    await session.setWindowRect({ width: 1600, height: 1050 });
    await loaded(session);
    await session.execute('location.hash = "doctypes"; return 1;');
    const ALL = [
      'people: Authorization, Employment confirmation',
      'letters: Business letter',
      'agreements: Non-disclosure agreement, Service agreement',
      'money: Delivery note, Payment reminder, Quote, Receipt',
    ];
    await expectSoon(() => sections(session), ALL, 'the nine types in their groups', 15000);
    // Every card shows the first page of a made-up document of its type.
    await until(session, 'return [...document.querySelectorAll(".dtcard .tthumb")].every((el) => el.querySelector("svg"));', 'every card\'s thumbnail', 60000);
    assert.equal(await session.execute('return document.querySelectorAll(".dtcard .tthumb .note").length;'), 0, 'no thumbnail with errors');
    await shot(session, 'doctypes');

    // Its preview shows a made-up document of the type: the sample person fills the person fields.
    await click(session, '.dtcard[data-tpl="builtin:doc-confirmation"] .acts [data-act="pv-open"]');
    const sheet = await until(session, `const el = document.querySelector('#pv-sheet');
      return el && el.querySelector('svg') && !el.querySelector('.note') ? el.textContent.replace(/\\s+/g, '') : null;`, 'the preview of the type', 30000);
    assert.ok(sheet.includes('AlexMorgan'), 'the made-up employee in the preview');
    await session.execute('location.hash = "doctypes"; return 1;');
    await expectSoon(() => sections(session), ALL, 'back on the page', 15000);

    // [query, sections shown]
    const searches = [
      ['receipt', ['money: Receipt']],
      ['about people', ['people: Authorization, Employment confirmation']],
      ['BUILT-IN agreement', ['agreements: Non-disclosure agreement, Service agreement']],
      ['no such type', []],
    ];
    for (const [q, want] of searches) {
      await typeInto(session, '#tpl-q', q, { clear: true });
      await expectSoon(() => sections(session), want, `searching "${q}"`, 10000);
    }
    await until(session, 'return document.querySelector(".card.empty")?.textContent.includes(\'No document types match "no such type"\');', 'the no-match card');
    await click(session, '[data-act="tpl-search-clear"]');
    await expectSoon(() => sections(session), ALL, 'all types again after clearing');

    // A new type: the builder opens in document mode on its Fields tab.
    await click(session, '[data-act="doctype-new"]');
    await until(session, `const c = window.TarnwickBuilder?.current?.(); const doc = c?.Canvas.getDocument();
      return doc?.readyState === 'complete' && document.querySelector('.tbuild .tb-right [data-tab="Fields"].on');`, 'the builder on the Fields tab', 30000);
    assert.equal(await session.execute('return document.querySelector(".tbuild .tb-head strong").textContent;'), 'Document type builder');
    assert.equal(await session.execute('return document.querySelector(".tbuild .tb-name").value;'), 'New document type');
    await until(session, `return [...document.querySelectorAll('.tbuild .tb-tile')].some((t) => t.dataset.block === 'Body text')
      && ![...document.querySelectorAll('.tbuild .tb-tile')].some((t) => t.dataset.block === 'Items');`, 'the document tiles without items');
    // The standard text shows its placeholders as chips.
    await until(session, 'return document.querySelector(".tbuild .bodyed-area")?.textContent.includes("Write the standard text here.");', 'the standard text');

    await click(session, '.tbuild [data-doc="add-field"]');
    await until(session, 'return document.querySelectorAll(".tbuild .tb-fieldbox").length === 2;', 'a second field');
    // A new field is made as "field"; its id follows its label while it is new.
    await typeInto(session, '.tbuild .tb-fieldbox[data-field-id="field"] input[data-field="label"]', 'Employed since');
    await until(session, 'return document.querySelector(".tbuild .tb-fieldbox[data-field-id=field] .tb-code-name")?.textContent === "fields.employedSince";', 'the id made from the label');
    await session.execute(`const s = document.querySelector('.tbuild .tb-fieldbox[data-field-id="field"] select[data-field="type"]'); s.value = 'date';
      s.dispatchEvent(new Event('change')); return 1;`);
    await until(session, 'return document.querySelector(".tbuild .tb-fieldbox[data-field-id=employedSince] select[data-field=type]")?.value === "date";', 'the date kind');
    // "+ Field" puts the new field into the standard text as a chip.
    await session.execute(`const s = document.querySelector('.tbuild select[data-body="field"]'); s.value = 'fields.employedSince';
      s.dispatchEvent(new Event('change')); return 1;`);
    await until(session, 'return document.querySelector(".tbuild .bodyed-area .fchip[data-ph=\'fields.employedSince\']")?.textContent === "Employed since";', 'the chip in the text');
    // Items bring their tiles.
    await click(session, '.tbuild [data-doc="items"]');
    await until(session, `return [...document.querySelectorAll('.tbuild .tb-tile')].some((t) => t.dataset.block === 'Items');`, 'the Items tile');
    await shot(session, 'doctype-builder');

    await typeInto(session, '.tbuild .tb-name', 'Staff letter', { clear: true });
    await click(session, '.tbuild [data-tb="save"]');
    await until(session, 'return !document.querySelector(".tbuild");', 'the builder closed', 20000);
    const saved = await until(session, `const t = window.__tarnwickTest.S.templates.find((x) => x.meta?.name === 'Staff letter');
      return t && { id: t.id, kind: t.meta.kind, document: t.meta.document };`, 'the new type in the library');
    assert.equal(saved.kind, 'document');
    assert.deepEqual(saved.document.fields.map((f) => `${f.id}:${f.type}`), ['recipient:client', 'employedSince:date']);
    assert.deepEqual([saved.document.type, saved.document.title, saved.document.items], ['Staff letter', 'DOCUMENT', true]);
    assert.match(saved.document.body, /^<p>Write the standard text here\.\s*\{\{fields\.employedSince\}\}/, 'the chip stored as its placeholder');
    const zip = unzipSync(fs.readFileSync(path.join(folder.dataDir, 'templates', `${saved.id}.zip`)));
    assert.deepEqual(Object.keys(zip).sort(), ['builder.json', 'custom.css', 'document.html', 'style.css', 'template.json']);
    assert.equal(JSON.parse(strFromU8(zip['template.json'])).document.fields[1].id, 'employedSince');

    await session.execute('location.hash = "doctypes"; return 1;');
    await expectSoon(() => sections(session), ['yours: Staff letter', ...ALL], 'the new type listed as yours', 15000);

    // A built-in type opens as a copy of the user's own, with its fields and items, and stays.
    await click(session, '[data-act="tpl-build-edit"][data-id="builtin:doc-quote"]');
    await until(session, `return window.TarnwickBuilder?.current?.()?.Canvas.getDocument()?.readyState === 'complete'
      && document.querySelector('.tbuild .tb-name')?.value === 'Quote (mine)'
      && [...document.querySelectorAll('.tbuild .tb-tile')].some((t) => t.dataset.block === 'Items');`, 'the copy of the quote in the builder', 30000);
    await click(session, '.tbuild [data-tb="save"]');
    const copy = await until(session, `const t = window.__tarnwickTest.S.templates.find((x) => x.meta?.name === 'Quote (mine)');
      return t && { forkedFrom: t.meta.forkedFrom?.id, document: t.meta.document, version: t.meta.version };`, 'the copy in the library', 20000);
    const quote = await session.execute('return window.__tarnwickTest.S.templates.find((x) => x.id === "builtin:doc-quote").meta.document;');
    assert.deepEqual([copy.forkedFrom, copy.version], ['builtin:doc-quote', '1.0']);
    assert.deepEqual({ ...copy.document, type: quote.type }, quote, 'the copy has the fields, text and group of the quote');
    await expectSoon(() => sections(session), ['yours: Quote (mine), Staff letter', ...ALL], 'the copy listed as yours, the built-in kept', 15000);
  });
});

// Draws a filled document of each built-in type into a PDF in the page: every field holds a
// value a person would type (names and texts marked with the field's id).
const PRINT_TYPES = `async () => {
  const S = window.__tarnwickTest.S, R = TarnwickRender;
  await R.ready;
  const fonts = await R.fonts();
  const issuer = S.issuers[0];
  const out = [];
  for (const t of S.templates.filter((x) => x.builtin && x.meta.kind === 'document')) {
    const d = t.meta.document;
    const fields = {};
    const expect = [];
    for (const f of d.fields) {
      const snap = { name: 'Name' + f.id, street: 'Street' + f.id, city: 'Leeds', position: 'Post' + f.id, idNo: 'Id' + f.id };
      const v = { person: { kind: 'person', ref: 'p', snap }, client: { kind: 'client', ref: 'c', snap }, date: '2026-05-01',
        amount: 1234.5, number: '3', choice: f.options?.[0] }[f.type] ?? ('Text' + f.id);
      fields[f.id] = v;
      expect.push(f.type === 'person' || f.type === 'client' ? 'Name' + f.id : f.type === 'date' ? 'May' : f.type === 'amount' ? '1234.50'
        : f.type === 'number' ? '3' : String(v));
    }
    const doc = { id: 'd-' + t.id, typeId: t.id, issuerId: issuer.id, number: d.numberFormat ? 'N-7/2026' : '', date: '2026-05-04',
      place: 'Leeds', status: 'final', fields, currency: 'EUR', taxRate: 20, body: '',
      ...(d.items && { items: [{ desc: 'Design work', qty: 2, rate: 100 }, { desc: 'Hosting', qty: 1, rate: 50 }] }) };
    const r = await R.render(t, doc, issuer, { fonts, media: () => '' });
    if (r.errors.length) { out.push({ id: t.id, errors: r.errors }); continue; }
    const pdf = await R.toPdf(PDFLib, r, { fonts, title: t.meta.name, author: 'x' });
    let bin = '';
    for (let i = 0; i < pdf.bytes.length; i += 0x8000) bin += String.fromCharCode(...pdf.bytes.subarray(i, i + 0x8000));
    out.push({ id: t.id, errors: [], expect, pdf: btoa(bin), items: Boolean(d.items), title: d.title });
  }
  return out;
}`;

test('every built-in type prints a filled document: every field, the standard text and the letterhead, nothing off the paper', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  const dir = SHOTS ?? fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-doctypes-'));
  t.after(() => {
    fs.rmSync(folder.root, { recursive: true, force: true });
    if (!SHOTS) fs.rmSync(dir, { recursive: true, force: true });
  });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const printed = await session.evaluate(PRINT_TYPES);
    assert.equal(printed.length, 9);
    for (const p of printed) {
      assert.deepEqual(p.errors, [], p.id);
      const file = path.join(dir, `${p.id.replace(/\W+/g, '-')}.pdf`);
      fs.writeFileSync(file, Buffer.from(p.pdf, 'base64'));
      const text = bare(pdfText(file));
      for (const want of [...p.expect, p.title, 'NorthwindStudio', 'Date:', 'Place:Leeds']) {
        assert.ok(text.includes(bare(want.replace(/\s/g, ''))), `${p.id}: "${want}" in the PDF`);
      }
      if (p.items) assert.ok(text.includes('Designwork') && text.includes('Hosting'), `${p.id}: the items`);
      assert.deepEqual(layoutFaults(pdfPages(file)), [], p.id);
    }
  });
});
