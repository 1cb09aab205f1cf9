// The template builder in the real program: a page built from blocks by clicking tiles and the
// canvas, styled, saved, chosen for an issuer and drawn into a PDF whose words stand where the
// canvas showed them; a twin reopened and saved unchanged gives the same code; and project data
// that tries to run script or fetch from the network does neither.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { FRAME, loaded, openBuilder, placeAtEnd, pointerClick } from '../lib/builder.mjs';
import { click, typeInto, until } from '../lib/page-actions.mjs';
import { pdfPages } from '../lib/pdf.mjs';

const fixture = (name) => fs.readFileSync(path.join(import.meta.dirname, '../fixtures/invoicing', name), 'utf8');
const PX_TO_PT = 0.75;

// The words compared between canvas and PDF: a text inside a block of the page, found by its text.
const WORD_BOXES = `${FRAME}
  const body = doc.body.getBoundingClientRect();
  const boxes = {};
  for (const word of arguments[0]) {
    const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    for (let n = walker.nextNode(); n; n = walker.nextNode()) {
      const i = n.data.indexOf(word);
      if (i < 0) continue;
      const range = doc.createRange();
      range.setStart(n, i);
      range.setEnd(n, i + word.length);
      const r = range.getBoundingClientRect();
      boxes[word] = { x: r.left - body.left, y: r.top - body.top, h: r.height };
      break;
    }
  }
  return boxes;`;

const PDF_HELPER = `async (id, invoiceId) => {
  const S = window.__tarnwickTest.S, R = TarnwickRender;
  await R.ready;
  const fonts = await R.fonts();
  const entry = S.templates.find((t) => t.id === id);
  const issuer = S.issuers[0];
  const inv = S.invoices.find((i) => i.id === invoiceId);
  const r = await R.render(entry, inv, issuer, { fonts, media: () => '' });
  if (r.errors.length) return { errors: r.errors };
  const pdf = await R.toPdf(PDFLib, r, { fonts, title: 'x', author: 'x' });
  let bin = '';
  for (let i = 0; i < pdf.bytes.length; i += 0x8000) bin += String.fromCharCode(...pdf.bytes.subarray(i, i + 0x8000));
  return { errors: [], pdf: btoa(bin), issuerTemplate: issuer.template.id };
}`;

test('a new user builds a template from blocks, styles it, saves it, uses it, and the PDF shows the canvas', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  t.after(() => fs.rmSync(folder.root, { recursive: true, force: true }));
  await withApp(t, { folder }, async ({ session }) => {
    await session.setWindowRect({ width: 1700, height: 1100 });
    await loaded(session);
    await openBuilder(session, 'builder-new-template', { components: [] });
    for (const tile of ['Logo', 'From and to (set)', 'Items', 'Totals']) await placeAtEnd(session, tile);

    // The From and to container: click in the gap between its two blocks.
    const gapSpot = await session.execute(`${FRAME}
      const box = doc.querySelector('.blk-box'); const first = box.children[0].getBoundingClientRect(); const r = box.getBoundingClientRect();
      return at({ left: first.right + 3, width: 0, top: r.top + 4, height: 0 });`);
    await pointerClick(session, gapSpot);
    await until(session, 'return window.TarnwickBuilder.current().getSelected()?.get("type") === "inv-box";', 'the container selected');
    await click(session, '.tb-right [data-tab="Layout"]');
    await typeInto(session, '.tb-right [data-opt="gap"]', '40', { clear: true });
    await session.execute('document.querySelector(".tb-right [data-opt=gap]").dispatchEvent(new Event("change")); return 1;');
    await until(session, `${FRAME} return Math.abs(parseFloat(getComputedStyle(doc.querySelector('.blk-box')).columnGap) - 40 / 0.75) < 0.1;`, 'a gap of 40pt on the canvas');
    await click(session, '.tb-right [data-tab="Look"]');
    await session.execute(`const s = document.querySelector('.tb-right [data-opt="background"]'); s.value = 'var(--accent-pale)';
      s.dispatchEvent(new Event('change')); return 1;`);
    await until(session, `${FRAME} return getComputedStyle(doc.querySelector('.blk-box')).backgroundColor !== 'rgba(0, 0, 0, 0)';`, 'the pale accent behind the parties');

    const words = ['Blue Finch Ltd', 'Subtotal'];
    const canvas = await session.execute(WORD_BOXES, words);
    for (const w of words) assert.ok(canvas[w], `"${w}" is on the canvas`);

    await typeInto(session, '.tb-name', 'Blocks journey', { clear: true });
    await click(session, '.tbuild [data-tb="save"]');
    const built = await until(session, 'return window.__built;', 'the saved template');
    assert.equal(built.ok, true, built.error);
    assert.equal(await session.execute('return document.querySelector(".tbuild");'), null);
    const stored = fs.readdirSync(path.join(folder.dataDir, 'templates'));
    assert.deepEqual(stored, [`${built.id}.zip`]);

    // Use it for the issuer on the issuer page.
    await session.execute('location.hash = "issuers"; return 1;');
    await click(session, '.icard [data-act="issuer-edit"].btn');
    await click(session, '[data-act="issuer-tab"][data-v="design"]');
    await click(session, `[data-act="issuer-template"][data-v="${built.id}"]`);
    await click(session, '[data-act="issuer-save"]');
    await until(session, 'return window.__tarnwickTest.S.issuers[0].template.id === arguments[0];', 'the issuer using it', 10000, built.id);

    const r = await session.evaluate(PDF_HELPER, built.id, await session.execute('return window.__tarnwickTest.S.invoices[0].id;'));
    assert.deepEqual(r.errors, []);
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-builder-'));
    const file = path.join(dir, 'built.pdf');
    fs.writeFileSync(file, Buffer.from(r.pdf, 'base64'));
    const [page] = pdfPages(file);
    for (const w of words) {
      const first = w.split(' ')[0];
      const word = page.words.find((x) => x.text === first);
      assert.ok(word, `"${first}" is in the PDF`);
      const want = { x: canvas[w].x * PX_TO_PT, y: canvas[w].y * PX_TO_PT };
      assert.ok(Math.abs(word.xMin - want.x) < 4 && Math.abs(word.yMin - want.y) < 4,
        `"${first}" at ${word.xMin.toFixed(1)},${word.yMin.toFixed(1)} pt in the PDF, ${want.x.toFixed(1)},${want.y.toFixed(1)} on the canvas`);
    }
    fs.rmSync(dir, { recursive: true, force: true });
  });
});

test('saving asks for a name and a block; a twin reopened and saved unchanged gives the same code', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    await session.setWindowRect({ width: 1700, height: 1100 });
    await loaded(session);
    await openBuilder(session, 'builder-new-template', { components: [] });
    const message = () => session.execute('return document.querySelector(".tb-msg").textContent;');
    await click(session, '.tbuild [data-tb="save"]');
    await until(session, 'return document.querySelector(".tb-msg").textContent === "Add at least one block to the page.";', 'the empty page message');
    await placeAtEnd(session, 'Items');
    await typeInto(session, '.tb-name', ' ', { clear: true });
    await click(session, '.tbuild [data-tb="save"]');
    await until(session, 'return document.querySelector(".tb-msg").textContent === "Give the template a name.";', 'the name message');
    assert.equal(await message(), 'Give the template a name.');
    // Cancelling after a change asks; "no" keeps everything.
    await click(session, '.tbuild [data-tb="cancel"]');
    await click(session, '[data-ask="no"]');
    assert.equal(await session.execute('return window.TarnwickBuilder.current().getWrapper().components().length;'), 1);
    await click(session, '.tbuild [data-tb="cancel"]');
    await click(session, '[data-ask="yes"]');
    await until(session, 'return window.__built?.ok === true && window.__built.id === null && !document.querySelector(".tbuild");', 'the builder closed');

    // Opened and left without a change, it closes without asking.
    await openBuilder(session, 'builder-open-template', 'builtin:classic-blocks');
    await click(session, '.tbuild [data-tb="cancel"]');
    await until(session, 'return window.__built?.ok === true && !document.querySelector(".tbuild");', 'the builder closed without a question');
    assert.equal(await session.execute('return document.querySelector("dialog[open] [data-ask]");'), null);

    for (const twin of ['classic', 'sidebar', 'terminal']) {
      const id = `builtin:${twin}-blocks`;
      await openBuilder(session, 'builder-open-template', id);
      assert.equal(await session.execute('return document.querySelector(".tb-name").value;'),
        await session.execute('return window.__tarnwickTest.S.templates.find((t) => t.id === arguments[0]).meta.name.replace(" (blocks)", "") + " (mine)";', id));
      await click(session, '.tbuild [data-tb="save"]');
      const built = await until(session, 'return window.__built;', `${twin} saved`);
      assert.equal(built.ok, true, built.error);
      const same = await session.execute(`const S = window.__tarnwickTest.S;
        const a = S.templates.find((t) => t.id === arguments[0]), b = S.templates.find((t) => t.id === arguments[1]);
        return { html: a.files['invoice.html'] === b.files['invoice.html'], css: a.files['style.css'] === b.files['style.css'],
          version: b.meta.version, forked: b.meta.forkedFrom?.id };`, id, built.id);
      assert.deepEqual(same, { html: true, css: true, version: '1.0', forked: id }, twin);
      if (twin !== 'terminal') continue;
      // The user's own template saves in place, and a version "2" goes up, never back to 1.0.
      await session.execute('window.__tarnwickTest.S.templates.find((t) => t.id === arguments[0]).meta.version = "2"; return 1;', built.id);
      await openBuilder(session, 'builder-open-template', built.id);
      await click(session, '.tbuild [data-tb="save"]');
      const again = await until(session, 'return window.__built;', 'the own template saved again');
      assert.equal(again.id, built.id);
      assert.equal(await session.execute('return window.__tarnwickTest.S.templates.find((t) => t.id === arguments[0]).meta.version;', built.id), '3');
    }
  });
});

test('project data that tries to run script or fetch from the network does neither', async (t) => {
  const requests = [];
  const server = http.createServer((req, res) => { requests.push(req.url); res.end(''); });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const remote = `http://127.0.0.1:${server.address().port}`;
  try {
    await withApp(t, {}, async ({ session }) => {
      await loaded(session);
      const project = {
        assets: [], symbols: [], dataSources: [],
        styles: [{ selectors: ['#bad'], style: { 'background-image': `url(${remote}/rule-image)` } }],
        pages: [{ frames: [{ component: { type: 'wrapper', components: [
          { type: 'inv-box', script: 'window.parent.__canary = "script";', attributes: { id: 'bad', onclick: 'window.parent.__canary = "click"' }, components: [
            { type: 'inv-block', kind: 'items', classes: ['blk', 'b-items'] }] },
          { tagName: 'img', attributes: { src: `${remote}/img`, onload: 'window.parent.__canary = "onload"', onerror: 'window.parent.__canary = "onerror"' } },
          { tagName: 'svg', attributes: { onload: 'window.parent.__canary = "svg"' } },
          { tagName: 'a', attributes: { href: 'javascript:window.parent.__canary = "link"' }, content: 'link' },
          { tagName: 'script', content: 'window.parent.__canary = "tag";' },
          { tagName: 'iframe', attributes: { src: `${remote}/frame` } },
        ] } }] }],
      };
      const customCss = `@import url("${remote}/import.css");\n@font-face{font-family:Far;src:url("${remote}/font.ttf")}\nhtml{font-family:Far}\n`;
      await session.execute(`const S = window.__tarnwickTest.S;
        S.templates.push({ id: 'tpl-canary', builtin: false, stamp: 'test', meta: TarnwickTemplates.normMeta({ name: 'Canary', entry: 'invoice.html', styles: ['style.css', 'custom.css'] }),
          files: { 'invoice.html': '', 'style.css': '', 'custom.css': arguments[1], 'builder.json': JSON.stringify({ format: 1, project: arguments[0], html: '', css: null }) } });
        window.__canary = 'none'; return 1;`, project, customCss);
      await openBuilder(session, 'builder-open-template', 'tpl-canary');
      await until(session, `${FRAME} return doc.querySelector('.b-items') && document.querySelector('.tb-msg').textContent;`, 'the warning about remote files');
      // Click the container and the link as a person would, then give the frame time to fetch.
      for (const css of ['#bad', 'a']) {
        const spot = await session.execute(`${FRAME} const el = doc.querySelector(arguments[0]); return el && at(el.getBoundingClientRect(), 0.5, 0.5);`, css);
        if (spot) await pointerClick(session, spot);
      }
      await new Promise((r) => setTimeout(r, 1500));
      assert.equal(await session.execute('return document.querySelector(".tb-msg").textContent;'), "Files from the internet aren't loaded. Add images and fonts to the template instead.");
      assert.equal(await session.execute('return window.__canary;'), 'none');
      const frameHtml = await session.execute(`${FRAME} return doc.documentElement.outerHTML;`);
      assert.doesNotMatch(frameHtml, /onload=|onerror=|onclick=|javascript:|<script(?![^>]*tb-)/i);
      assert.deepEqual(requests, []);
    });
  } finally {
    server.close();
  }
});
