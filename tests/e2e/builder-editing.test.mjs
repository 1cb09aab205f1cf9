// Editing a page in the template builder beyond placing blocks: library images picked into the
// template, and the tools of the Block pane, driven as a person would in the real program.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { FRAME, loaded, openBuilder, placeAtEnd, pointerClick } from '../lib/builder.mjs';
import { actions, click, until } from '../lib/page-actions.mjs';

const fixture = (name) => fs.readFileSync(path.join(import.meta.dirname, '../fixtures/invoicing', name), 'utf8');
const withIssuer = () => makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });

/** Adds a small red PNG named `name` to the media library; resolves to its id. */
async function addLibraryImage(session, name) {
  return session.evaluate(`async (name) => {
    const c = document.createElement('canvas');
    c.width = 40; c.height = 20;
    const g = c.getContext('2d');
    g.fillStyle = '#d92d20'; g.fillRect(0, 0, 40, 20);
    const blob = await new Promise((r) => c.toBlob(r, 'image/png'));
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const T = window.__tarnwickTest;
    const rec = await T.S.local('media_add', bytes, { headers: { 'x-info': JSON.stringify({ name, w: 40, h: 20 }), 'x-day': '2026-12-18' } });
    await T.reloadMedia();
    return rec.id;
  }`, name);
}

const on = (type) => `window.TarnwickBuilder.current().getWrapper().components().filter((c) => c.get('type') === '${type}')`;

const imagesOnPage = (session) => session.execute(`return window.TarnwickBuilder.current().getWrapper().components()
  .filter((c) => c.get('type') === 'inv-image').map((c) => c.get('asset') ?? '');`);

test('library images are picked into the template: one file for one picture, none when cancelled', async (t) => {
  const folder = withIssuer();
  t.after(() => fs.rmSync(folder.root, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }));
  await withApp(t, { folder }, async ({ session }) => {
    await session.setWindowRect({ width: 1700, height: 1100 });
    await loaded(session);
    const id = await addLibraryImage(session, 'Harbour Logo');
    await openBuilder(session, 'builder-new-template', { components: [] });

    // Picked twice: both blocks show the same file of the template.
    for (let n = 1; n <= 2; n++) {
      await placeAtEnd(session, 'Image');
      await until(session, 'return document.querySelector("dialog[open] .mpicker h2")?.textContent === "Add an image to the template";', 'the library picker');
      await click(session, `dialog[open] [data-pick="${id}"]`);
      await click(session, 'dialog[open] #mp-use');
      await until(session, `const a = window.TarnwickBuilder.current().getWrapper().components().filter((c) => c.get('type') === 'inv-image');
        return a.length === arguments[0] && a.every((c) => c.get('asset'));`, `image ${n} picked`, 10000, n);
    }
    assert.deepEqual(await imagesOnPage(session), ['assets/harbour-logo.png', 'assets/harbour-logo.png']);
    await until(session, `${FRAME} const imgs = [...doc.querySelectorAll('img')];
      return imgs.length === 2 && imgs.every((i) => i.complete && i.naturalWidth === 40);`, 'the pictures drawn on the canvas');

    // Cancelled in the picker: the block goes again.
    await placeAtEnd(session, 'Image');
    await until(session, 'return !!document.querySelector("dialog[open] #mp-cancel");', 'the picker again');
    await click(session, 'dialog[open] #mp-cancel');
    await until(session, `return window.TarnwickBuilder.current().getWrapper().components().length === 2;`, 'the unpicked image removed');

    // The same picture behind a container: still one file, named by the container's id.
    await placeAtEnd(session, 'Container');
    await session.execute(`window.TarnwickBuilder.current().select(${on('inv-box')}[0]); return 1;`);
    await click(session, '.tb-right [data-tab="Look"]');
    await click(session, '.tb-right [data-tb="bg-choose"]');
    await click(session, `dialog[open] [data-pick="${id}"]`);
    await click(session, 'dialog[open] #mp-use');
    await until(session, `${FRAME} return getComputedStyle(doc.querySelector('.blk-box')).backgroundImage.startsWith('url("blob:');`, 'the picture behind the container');
    const boxId = await session.execute(`return ${on('inv-box')}[0].getAttributes().id;`);

    await click(session, '.tbuild [data-tb="save"]');
    const built = await until(session, 'return window.__built;', 'the saved template');
    assert.equal(built.ok, true, built.error);
    const files = await session.execute(`const e = window.__tarnwickTest.S.templates.find((t) => t.id === arguments[0]);
      return { assets: Object.keys(e.files).filter((p) => p.startsWith('assets/')), size: e.files['assets/harbour-logo.png']?.length ?? 0,
        html: e.files['invoice.html'], css: e.files['style.css'] };`, built.id);
    assert.deepEqual(files.assets, ['assets/harbour-logo.png']);
    assert.ok(files.size > 0);
    assert.match(files.html, /src="assets\/harbour-logo\.png"/);
    assert.ok(files.css.includes(`#${boxId}{background-image:url("assets/harbour-logo.png")}`), files.css);
    assert.match(files.css, new RegExp(`#${boxId}\\{[^}]*background-size:cover`));
  });
});

// Sets a select or text field of the builder's right side and lets it report the change.
const setField = (session, css, value) => session.execute(`const el = document.querySelector(arguments[0]);
  el.value = arguments[1]; el.dispatchEvent(new Event('change', { bubbles: true })); return 1;`, css, value);

/** Clicks the n-th element matching css on the canvas, as a person would. */
async function clickOnCanvas(session, css, n = 0) {
  const spot = await session.execute(`${FRAME} const el = doc.querySelectorAll(arguments[0])[arguments[1]];
    return el && at(el.getBoundingClientRect(), 0.5, 0.5);`, css, n);
  assert.ok(spot, `${css} is on the canvas`);
  await pointerClick(session, spot);
}

test('styles go to a part of one block or of every block of its kind, and custom.css rules show under the block', async (t) => {
  const folder = withIssuer();
  t.after(() => fs.rmSync(folder.root, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }));
  await withApp(t, { folder }, async ({ session }) => {
    await session.setWindowRect({ width: 1700, height: 1100 });
    await loaded(session);
    await openBuilder(session, 'builder-new-template', { components: [] });
    await placeAtEnd(session, 'Totals');
    await placeAtEnd(session, 'Totals');
    const totalSize = `${FRAME} return [...doc.querySelectorAll('.b-totals .total')].map((el) => getComputedStyle(el).fontSize + ' ' + getComputedStyle(el).fontWeight);`;
    const [plain] = await session.execute(totalSize);

    await clickOnCanvas(session, '.b-totals', 0);
    await until(session, `return window.TarnwickBuilder.current().getSelected() === ${on('inv-block')}[0];`, 'the first Totals selected');
    await click(session, '.tb-right [data-tab="Look"]');
    await setField(session, '.tb-right [data-target="part"]', '.total');
    const id = await until(session, `const sel = window.TarnwickBuilder.current().getSelected();
      return document.querySelector('[data-target="selector"]')?.textContent === 'Styles #' + sel.getAttributes().id + ' .total' && sel.getAttributes().id;`, 'the selector of this block\'s total line');
    await setField(session, '.tb-right [data-style="font-size"]', '14');
    await until(session, `${FRAME} const s = [...doc.querySelectorAll('.b-totals .total')].map((el) => getComputedStyle(el).fontSize);
      return Math.abs(parseFloat(s[0]) - 14 / 0.75) < 0.01 && s[1] === arguments[0];`, 'a larger total line in the first Totals only', 5000, plain.split(' ')[0]);

    await setField(session, '.tb-right [data-target="scope"]', 'every');
    await until(session, 'return document.querySelector("[data-target=selector]")?.textContent === "Styles .b-totals .total";', 'the selector of every Totals block');
    await setField(session, '.tb-right [data-style="font-weight"]', '700');
    await until(session, `${FRAME} return [...doc.querySelectorAll('.b-totals .total')].every((el) => getComputedStyle(el).fontWeight === '700');`, 'bold total lines in both');

    // A rule of custom.css styling both blocks shows under each, with what else it reaches.
    await click(session, '.tb-right [data-right="Template"]');
    await click(session, '.tb-right [data-tab="CSS"]');
    await session.execute(`const a = document.querySelector('[data-page="custom-css"]');
      a.value += '\\n.b-totals .row { color: #aa0000; }\\n'; a.dispatchEvent(new Event('input')); return 1;`);
    await clickOnCanvas(session, '.b-totals', 1);
    await click(session, '.tb-right [data-tab="CSS"]');
    await until(session, `const rule = document.querySelector('.tb-right textarea[data-rule=".b-totals .row"]');
      return rule && rule.value === 'color: #aa0000;' && rule.parentNode.textContent.includes('Also styles 1 other part of the page: a change here changes it too.');`, 'the shared rule under the block');
    await click(session, '.tb-right [data-tb="add-rule"]');
    const second = await session.execute('return window.TarnwickBuilder.current().getSelected().getAttributes().id;');
    await until(session, 'return document.activeElement?.dataset.rule === arguments[0];', 'the cursor in the new rule', 5000, `#${second}`);
    await session.execute(`const a = document.activeElement; a.value = 'color: #00aa00'; a.dispatchEvent(new Event('input')); return 1;`);
    await until(session, `${FRAME} return getComputedStyle(doc.querySelectorAll('.b-totals')[1]).color === 'rgb(0, 170, 0)';`, 'the new rule on the canvas');

    await click(session, '.tbuild [data-tb="save"]');
    const built = await until(session, 'return window.__built;', 'the saved template');
    assert.equal(built.ok, true, built.error);
    const files = await session.execute(`const e = window.__tarnwickTest.S.templates.find((t) => t.id === arguments[0]);
      return { css: e.files['style.css'], custom: e.files['custom.css'], html: e.files['invoice.html'] };`, built.id);
    assert.match(files.css, new RegExp(`#${id} \\.total\\{font-size:14pt\\}`));
    assert.match(files.css, /\.b-totals \.total\{font-weight:700\}/);
    assert.match(files.html, new RegExp(`id="${id}"`));
    assert.match(files.custom, new RegExp(`#${second} \\{\\n  color: #00aa00\\n\\}`));
  });
});

/**
 * Double-clicks the first Text on the canvas to edit it. On a busy machine the two clicks can
 * arrive too far apart to count as one double-click, so it is tried again.
 */
async function editText(session) {
  const editing = 'return window.TarnwickBuilder.current().getEditing()?.getClasses().includes("blk-text");';
  for (let attempt = 1; ; attempt++) {
    const spot = await session.execute(`${FRAME} return at(doc.querySelector('.blk-text').getBoundingClientRect(), 0.3, 0.5);`);
    await actions(session, [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
      { type: 'pointerMove', x: spot.x, y: spot.y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 },
      { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
    try {
      await until(session, editing, 'the text being edited', 3000);
      return;
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

/** Puts a value in at the caret of the text being edited, through + Value…. */
async function putValue(session, value) {
  await click(session, '[data-tb="value"]');
  await until(session, 'return !!document.querySelector(`.tb-values option[value="${arguments[0]}"]`);', 'the list of values', 5000, value);
  await setField(session, '.tb-values', value);
  await until(session, `${FRAME} return doc.querySelector('.blk-text').textContent.includes('{{' + arguments[0] + '}}');`, 'the value in the text', 5000, value);
}

test('pinning over the whole page, quick layouts, containers in and out, filled texts and the page undone', async (t) => {
  const folder = withIssuer();
  t.after(() => fs.rmSync(folder.root, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 }));
  await withApp(t, { folder }, async ({ session }) => {
    await session.setWindowRect({ width: 1700, height: 1100 });
    await loaded(session);
    await openBuilder(session, 'builder-new-template', { components: [] });

    // A Text shows its placeholders filled until it is double-clicked.
    await placeAtEnd(session, 'Text');
    await until(session, `${FRAME} const el = doc.querySelector('.blk-text'); return el.textContent.startsWith('Your text.') && !el.textContent.includes('{{');`, 'the text filled');
    await editText(session);
    await until(session, `${FRAME} return doc.querySelector('.blk-text').textContent.includes('{{invoice.number}}');`, 'the text\'s own placeholders while editing');
    // + Value… puts a value in at the caret; leaving the text shows it filled again.
    await putValue(session, 'invoice.dueText');
    await click(session, '.tb-right [data-right="Template"]');
    await until(session, `return window.TarnwickBuilder.current().getHtml().includes('{{invoice.dueText}}');`, 'the value kept in the page');
    await until(session, `${FRAME} return !doc.querySelector('.blk-text').textContent.includes('{{');`, 'the text filled again');

    // Narrow + wide: two containers side by side splitting the row one to two.
    await placeAtEnd(session, 'Container');
    await session.execute(`window.TarnwickBuilder.current().select(${on('inv-box')}[0]); return 1;`);
    await click(session, '.tb-right [data-tab="Layout"]');
    await click(session, '.tb-right [data-quick="Narrow + wide"]');
    const widths = await until(session, `const box = ${on('inv-box')}[0]; const kids = box.components().models;
      return kids.length === 2 && kids.map((k) => k.getEl().getBoundingClientRect().width);`, 'two columns');
    assert.ok(Math.abs(widths[1] / widths[0] - 2) < 0.05, `the wide one is twice the narrow one (${widths})`);

    // Taking everything out leaves the two on the page; putting one in a container wraps it again.
    await click(session, '.tb-right [data-tb="take-out"]');
    await until(session, `return ${on('inv-box')}.length === 2 && window.TarnwickBuilder.current().getWrapper().components().length === 3;`, 'the columns on the page');
    await session.execute(`window.TarnwickBuilder.current().select(${on('text')}[0]); return 1;`);
    await click(session, '.tb-right [data-tab="Layout"]');
    await click(session, '.tb-right [data-tb="put-in"]');
    await until(session, `const t = window.TarnwickBuilder.current().getWrapper().find('.blk-text')[0]; return t.parent().get('type') === 'inv-box' && t.parent().parent() === window.TarnwickBuilder.current().getWrapper();`, 'the text in a container');

    // A change of the margins is one undo step; undo draws the page and the tab again. (The
    // margins are the body's border, drawn in whole pixels.)
    await session.execute('window.TarnwickBuilder.current().select(null); return 1;');
    await click(session, '.tb-right [data-tab="Page"]');
    // Typing shows at once; the finished change is the step.
    await session.execute(`const el = document.querySelector('[data-page="margin"]'); el.value = '25'; el.dispatchEvent(new Event('input')); return 1;`);
    await until(session, `${FRAME} return Math.abs(parseFloat(getComputedStyle(doc.body).borderLeftWidth) - 25 / 25.4 * 96) < 1;`, 'margins of 25mm while typing');
    await setField(session, '[data-page="margin"]', '25');
    await click(session, '.tbuild [data-tb="undo"]');
    await until(session, `${FRAME} return Math.abs(parseFloat(getComputedStyle(doc.body).borderLeftWidth) - 15 / 25.4 * 96) < 1
      && document.querySelector('[data-page="margin"]').value === '15';`, 'margins of 15mm again');

    // A Shape covering the whole paper reaches into the margins, behind everything.
    await session.execute('window.TarnwickBuilder.current().select(null); return 1;');
    await placeAtEnd(session, 'Shape');
    await clickOnCanvas(session, '.blk-shape');
    await click(session, '.tb-right [data-tab="Layout"]');
    await click(session, '.tb-right [data-tb="cover"]');
    const cover = await until(session, `${FRAME} const r = doc.querySelector('.blk-shape').getBoundingClientRect(), b = doc.documentElement.getBoundingClientRect();
      return getComputedStyle(doc.querySelector('.blk-shape')).position === 'absolute' && { left: r.left - b.left, top: r.top - b.top, w: r.width, h: r.height };`, 'the shape pinned');
    // The page's margins are the body's border, which the web view draws in whole pixels.
    assert.ok(Math.abs(cover.left) < 1 && Math.abs(cover.top) < 1, `the shape starts at the paper's corner (${cover.left}, ${cover.top})`);
    assert.ok(Math.abs(cover.w - 793.7) < 0.5 && Math.abs(cover.h - 1122.5) < 0.5, `the shape is the paper's size (${cover.w} × ${cover.h})`);

    // A tile placed by a click in the page's top margin goes before everything on the page.
    await session.execute('window.TarnwickBuilder.current().select(null); return 1;');
    await click(session, '.tb-tile[data-block="Line"]');
    const top = await session.execute(`${FRAME} const b = doc.body.getBoundingClientRect(); return at({ left: b.left, width: b.width, top: b.top + 10, height: 0 });`);
    await pointerClick(session, top);
    await until(session, 'return window.TarnwickBuilder.current().getWrapper().components().at(0).getClasses().includes("blk-rule");', 'the line first on the page');

    // Saved while a text is being edited: the last change is in the saved page.
    await editText(session);
    await putValue(session, 'invoice.currency');
    await click(session, '.tbuild [data-tb="save"]');
    const built = await until(session, 'return window.__built;', 'the saved template');
    assert.equal(built.ok, true, built.error);
    const html = await session.execute('return window.__tarnwickTest.S.templates.find((t) => t.id === arguments[0]).files["invoice.html"];', built.id);
    assert.match(html, /\{\{invoice\.currency\}\}/);
  });
});
