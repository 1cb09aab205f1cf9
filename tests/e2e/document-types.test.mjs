// The Document types page in the real program: the nine built-in types listed in their groups,
// the search, and a new document type made in the builder's document mode, saved and listed.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { unzipSync, strFromU8 } from 'fflate';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { click, expectSoon, typeInto, until } from '../lib/page-actions.mjs';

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
    await shot(session, 'doctypes');

    // [query, sections shown]
    const searches = [
      ['receipt', ['money: Receipt']],
      ['about people', ['people: Authorization, Employment confirmation']],
      ['BUILT-IN agreement', ['agreements: Non-disclosure agreement, Service agreement']],
      ['no such type', []],
    ];
    for (const [q, want] of searches) {
      await typeInto(session, '#dt-q', q, { clear: true });
      await expectSoon(() => sections(session), want, `searching "${q}"`, 10000);
    }
    await until(session, 'return document.querySelector(".card.empty")?.textContent.includes(\'No document types match "no such type"\');', 'the no-match card');
    await click(session, '[data-act="doctype-search-clear"]');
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
    const zip = unzipSync(fs.readFileSync(path.join(folder.dataDir, 'templates', `${saved.id}.zip`)));
    assert.deepEqual(Object.keys(zip).sort(), ['builder.json', 'custom.css', 'document.html', 'style.css', 'template.json']);
    assert.equal(JSON.parse(strFromU8(zip['template.json'])).document.fields[1].id, 'employedSince');

    await session.execute('location.hash = "doctypes"; return 1;');
    await expectSoon(() => sections(session), ['yours: Staff letter', ...ALL], 'the new type listed as yours', 15000);
  });
});
