// Templates in the real program, as a person uses them: the Templates page with the 21 designs,
// a fork of "Modern" whose CSS is changed in the code editor while the preview follows, saved,
// used for an issuer and seen in the next PDF; then Customise: the accent colour and a text
// changed on the preview, saved into the issuer without losing a change the issuer page saved
// meanwhile, and still there after a restart. Bad packages on import are refused or warned about.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { strToU8, zipSync } from 'fflate';
import { makeAppFolder, startApp, withApp } from '../lib/app.mjs';
import { CTRL, actions, click, press, typeInto, until } from '../lib/page-actions.mjs';

const FIXTURES = path.resolve('tests/fixtures/invoicing');
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));
const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];', `the toast "${want}"`, 15000, want);
const dataFile = (folder) => JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8'));
const pdfText = (file) => execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
const settled = (session) => session.evaluate('() => window.__tarnwickTest.saves.settled()');
const sheetText = (session, css) => until(session, `const el = document.querySelector(arguments[0]);
  return el && el.querySelector('svg') ? el.textContent : null;`, `a drawing in ${css}`, 20000, css);
const go = (session, view) => session.execute('location.hash = arguments[0]; return 1;', view);
const PURPLE = '#6D28D9';
/** Types text as key presses into whatever has the focus. */
const typeKeys = (session, text) => actions(session, [{
  type: 'key', id: 'keyboard', actions: [...text].flatMap((c) => [{ type: 'keyDown', value: c === '\n' ? '\uE007' : c }, { type: 'keyUp', value: c === '\n' ? '\uE007' : c }]),
}]);

test('fork Modern, change its CSS in the code editor, use it for an issuer; customise it and keep that after a restart', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  let forkId = '';
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'templates');
    await t.test('the Templates page lists the 21 hand-written designs with no problem line', async () => {
      const n = await until(session, `const cards = document.querySelectorAll('.tcard .tthumb svg');
        return cards.length >= 21 && document.querySelectorAll('.tcard').length;`, 'every card drawn', 120000);
      assert.equal(n, 21);
      assert.equal(await session.execute('return document.getElementById("tpl-problems");'), null);
    });

    await click(session, '.tcard[data-tpl="builtin:modern"] [data-act="tpl-fork"]');
    await typeInto(session, '#tname-name', 'Modern mine', { clear: true });
    await click(session, '#tname-form [data-ask="yes"]');
    await toastIs(session, 'Created Modern mine.');
    forkId = await until(session, 'return window.__tarnwickTest.S.templates.find((e) => e.meta.name === "Modern mine")?.id;', 'the fork');
    assert.ok(fs.existsSync(path.join(folder.dataDir, 'templates', `${forkId}.zip`)), 'the fork is stored');

    await click(session, `.tcard[data-tpl="${forkId}"] [data-act="tpl-edit"]`);
    await openCodeTab(session, 'style.css');
    await session.execute(`const el = document.getElementById('pv-sample');
      el.value = 'inv:inv1'; el.dispatchEvent(new Event('change', { bubbles: true })); return 1;`);
    await until(session, `return document.querySelector('#pv-sheet')?.textContent.replace(/\\s+/g, '').includes('BlueFinchLtd');`, 'the saved invoice in the preview', 20000);
    await session.execute('TarnwickCode.find(document.querySelector("#code-host .cm-content")).focus(); return 1;');
    await press(session, CTRL, '\uE010'); // Ctrl+End
    await typeKeys(session, '\n.summary .name { text-transform: uppercase; }');
    await until(session, `return document.querySelector('#pv-sheet')?.textContent.replace(/\\s+/g, '').includes('BLUEFINCHLTD');`, 'the preview to follow the CSS', 20000);
    await click(session, '[data-act="tpl-save"]');
    await toastIs(session, 'Modern mine saved.');

    await click(session, '[data-act="st-mode"][data-v="preview"]');
    await click(session, '[data-act="pv-use"]');
    await toastIs(session, 'Northwind Studio now uses Modern mine. Invoices already saved keep their look.');
    await settled(session);
    assert.equal(dataFile(folder).issuers[0].template.id, forkId);

    // Saved invoices keep their look; the next one is drawn with the fork.
    await click(session, '#new-invoice');
    await until(session, 'return window.__tarnwickTest.S.view === "edit";', 'the invoice editor');
    await session.execute(`const el = document.getElementById('f-client');
      el.value = 'cl1'; el.dispatchEvent(new Event('change', { bubbles: true })); return 1;`);
    await until(session, 'return window.__tarnwickTest.S.draft?.client?.name === "Blue Finch Ltd";', 'the client chosen');
    await typeInto(session, '#li-desc-0', 'Design work');
    await typeInto(session, '#li-rate-0', '80');
    const number = await session.execute('return document.getElementById("f-number").value;');
    await click(session, '[data-act="invoice-save"]');
    await toastIs(session, `Invoice ${number} saved.`);
    await click(session, '[data-act="invoice-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    const pdf = pdfText(path.join(folder.dataDir, 'Invoices', `Northwind Studio - Blue Finch Ltd - ${number}.pdf`));
    assert.ok(pdf.replace(/\s+/g, '').includes('BLUEFINCHLTD'), 'the next PDF shows the changed CSS');

    // Customise: the accent and the issuer's name on the preview.
    await go(session, 'studio');
    await click(session, '[data-act="st-mode"][data-v="customise"]');
    await until(session, 'return document.querySelectorAll("#cz-pages .hot").length > 0;', 'the outlined spots', 20000);
    await click(session, `[data-act="cz-accent"][data-v="${PURPLE}"]`);
    // The pages are drawn again in the new colour before a spot is clicked: a click on a spot
    // that a redraw replaces could be sent twice, and a second click closes the popover.
    await until(session, 'return document.querySelector("#cz-pages svg")?.innerHTML.toLowerCase().includes(arguments[0]);', 'the pages in the new accent', 20000, PURPLE.slice(1).toLowerCase());
    await click(session, '#cz-pages .hot[data-v^="issuer.name|"]');
    await until(session, 'return document.getElementById("cz-pop")?.hidden === false && document.getElementById("cz-f-name");', 'the popover of the name');
    await typeInto(session, '#cz-f-name', 'Northwind Works', { clear: true });
    await until(session, 'return window.__tarnwickTest.S.pv.cz?.iss.name === "Northwind Works";', 'the working copy');

    // Meanwhile the issuer page saves another field of the same issuer.
    await go(session, 'issuers');
    await click(session, '[data-act="issuer-edit"][data-id="iss1"]');
    await typeInto(session, '#co-phone', '+44 117 000 0000', { clear: true });
    await click(session, '[data-act="issuer-save"]');
    await settled(session);
    await until(session, 'return window.__tarnwickTest.S.issuers[0].phone === "+44 117 000 0000" && !window.__tarnwickTest.S.idirty;', 'the issuer saved');

    await go(session, 'studio');
    await until(session, 'return document.querySelectorAll("#cz-pages .hot").length > 0;', 'Customise again', 20000);
    await click(session, '[data-act="cz-save"]');
    await toastIs(session, 'Saved for Northwind Works. Invoices already saved keep their look.');
    await settled(session);
  });

  const iss = dataFile(folder).issuers[0];
  assert.deepEqual([iss.name, iss.phone, iss.template.accent, iss.template.id], ['Northwind Works', '+44 117 000 0000', PURPLE, forkId]);
  const again = await startApp(folder);
  try {
    await loaded(again.session);
    const seen = await until(again.session, `const S = window.__tarnwickTest.S;
      return S.templates.some((e) => e.id === arguments[0]) && [S.issuers[0].name, S.issuers[0].template.accent];`, 'the library', 15000, forkId);
    assert.deepEqual(seen, ['Northwind Works', PURPLE]);
  } finally {
    await again.stop();
  }
});

const zip = (files) => Buffer.from(zipSync(Object.fromEntries(Object.entries(files).map(([k, v]) => [k, strToU8(v)]))));

const many = () => {
  const files = { 'template.json': '{}', 'invoice.html': '<p></p>' };
  for (let i = 0; i < 10001; i++) files[`a/${i}.txt`] = '';
  return zip(files);
};
/**
 * Shows a file of the package in the code editor. On a busy machine a tab clicked while the code
 * editor's script is still arriving is drawn over by the first file, so the click is repeated
 * until the editor names the file.
 */
async function openCodeTab(session, file) {
  const shown = 'return document.querySelector("#code-host .cm-content")?.getAttribute("aria-label") === arguments[0];';
  for (let attempt = 1; ; attempt++) {
    await click(session, `[data-act="tpl-tab"][data-v="${file}"]`);
    try {
      await until(session, shown, `${file} in the code editor`, 8000, file);
      return;
    } catch (e) {
      if (attempt >= 3) throw e;
    }
  }
}

const codeText = (session) => session.execute('return TarnwickCode.find(document.querySelector("#code-host .cm-content")).state.doc.toString();');

test('bad packages and drafts: refused imports, script that never runs, a broken template.json, a missing page, renaming and deleting refused', async (t) => {
  const folder = makeAppFolder({
    files: {
      'invoices.json': fixture('one-issuer-one-invoice.json'),
      'not-a-template.zip': zip({ 'readme.txt': 'hello' }),
      'bomb.zip': many(),
      'scripted.zip': zip({
        'template.json': JSON.stringify({ name: 'Scripted', entry: 'invoice.html' }),
        'invoice.html': '<script>parent.__pwned = 1</script><p onclick="parent.__pwned = 2">{{invoice.number}}</p><img src="https://example.com/x.png">',
        'style.css': '@import url(https://example.com/a.css); @font-face { font-family: X; src: url(https://example.com/x.woff2); }',
      }),
    },
  });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'templates');
    const importFile = async (name) => {
      await session.waitFor('#tpl-file');
      const input = await session.find('#tpl-file');
      await session.execute('document.getElementById("tpl-file").hidden = false; return 1;');
      await input.type(path.join(folder.dataDir, name));
    };
    await importFile('not-a-template.zip');
    const refused = await until(session, 'const d = document.getElementById("dlg"); return d.open && d.innerText;', 'the refusal');
    assert.match(refused, /not-a-template\.zip is not a template/);
    assert.match(refused, /The zip has no template\.json\./);
    assert.match(refused, /docs\/templates\.md/);
    await click(session, '#dlg .btn.primary');

    await importFile('bomb.zip');
    const bomb = await until(session, 'const d = document.getElementById("dlg"); return d.open && d.innerText;', 'the refusal of the bomb');
    assert.match(bomb, /bomb\.zip is not a template/);
    assert.match(bomb, /more than the 10000 allowed/);
    await click(session, '#dlg .btn.primary');

    await importFile('scripted.zip');
    const warned = await until(session, 'const d = document.getElementById("dlg"); return d.open && d.innerText.includes("Imported Scripted") && d.innerText;', 'the warnings');
    assert.match(warned, /script/i);
    await click(session, '#dlg .btn.primary');
    const id = await until(session, 'return window.__tarnwickTest.S.templates.find((e) => e.meta.name === "Scripted")?.id;', 'the imported template');
    await click(session, `.tcard[data-tpl="${id}"] [data-act="pv-open"]`);
    await sheetText(session, '#pv-sheet');
    assert.equal(await session.execute('return window.__pwned ?? null;'), null, 'nothing of the template ran');

    // A broken template.json: the preview keeps the last valid one, and nothing can be saved or renamed.
    const stored = path.join(folder.dataDir, 'templates', `${id}.zip`);
    const bytes = fs.readFileSync(stored);
    await click(session, '[data-act="st-mode"][data-v="code"]');
    await openCodeTab(session, 'template.json');
    await session.execute('TarnwickCode.find(document.querySelector("#code-host .cm-content")).focus(); return 1;');
    await press(session, CTRL, '\uE010');
    await typeKeys(session, ',');
    const err = await until(session, 'return document.getElementById("code-err")?.textContent;', 'the template.json error');
    assert.match(err, /^template\.json: .* \(the preview uses the last valid version\)$/);
    await click(session, '[data-act="tpl-save"]');
    await toastIs(session, 'Fix template.json before saving.');
    await click(session, '[data-act="tpl-rename"]');
    await toastIs(session, 'template.json has an error in your unsaved changes. Fix it or discard them, then rename.');
    assert.ok(await session.execute('return !!document.querySelector("#pv-sheet svg");'), 'the preview still stands');

    // A page file that does not exist: the save is refused and nothing is stored.
    await click(session, '#dirty-discard');
    await until(session, 'return !window.__tarnwickTest.S.tdirty && document.querySelector("#code-host .cm-content");', 'the changes discarded');
    await openCodeTab(session, 'template.json');
    await session.execute('TarnwickCode.find(document.querySelector("#code-host .cm-content")).focus(); return 1;');
    await press(session, CTRL, 'a');
    await typeKeys(session, '{"name": "Scripted", "entry": "gone.html"');
    await until(session, 'return window.__tarnwickTest.S.tdraft.tpl.meta.entry === "gone.html";', 'the new entry in the draft');
    assert.equal(await codeText(session), '{"name": "Scripted", "entry": "gone.html"}', 'brackets and quotes closed as typed');
    await click(session, '[data-act="tpl-save"]');
    await toastIs(session, 'template.json names "gone.html" as the page, but there is no such file.');
    assert.deepEqual(fs.readFileSync(stored), bytes, 'nothing was stored');
    await click(session, '#dirty-discard');

    // Deleting a template an issuer uses is refused and keeps it.
    await click(session, '[data-act="st-mode"][data-v="preview"]');
    await click(session, '[data-act="pv-use"]');
    await toastIs(session, 'Northwind Studio now uses Scripted. Invoices already saved keep their look.');
    await go(session, 'templates');
    await click(session, `.tcard[data-tpl="${id}"] [data-act="tpl-del"]`);
    const inUse = await until(session, 'const d = document.getElementById("dlg"); return d.open && d.innerText;', 'the refusal to delete');
    assert.match(inUse, /Scripted is in use/);
    assert.match(inUse, /Issuers using it: Northwind Studio\. It is kept so those invoices keep their look\. Pick another template for the issuers first\./);
    await click(session, '#dlg .btn.primary');
    assert.ok(fs.existsSync(stored), 'the template is kept');
  });
});

test('Export zip writes the template under its own name into the Templates folder', async (t) => {
  const folder = makeAppFolder();
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'templates');
    await click(session, '.tcard[data-tpl="builtin:classic"] [data-act="tpl-export"]');
    await toastIs(session, 'Exported Classic 1.0.zip to the Templates folder.');
    assert.deepEqual(fs.readdirSync(path.join(folder.dataDir, 'Templates')), ['Classic 1.0.zip']);
  });
});

test('Customise: the logo is chosen from the media library, kept in the working copy and saved into the issuer', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  let added = '';
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.execute('window.__tarnwickTest.openScreen("studio", { issuerId: "iss1", mode: "customise" }); return 1;');
    await until(session, 'return document.querySelectorAll("#cz-pages .hot").length > 0;', 'the outlined spots', 20000);
    await click(session, '.cz-side [data-act="cz-logo"]');
    // Uploaded from the picker itself, which then has it chosen.
    await until(session, 'return !!document.getElementById("mp-file");', 'the picker');
    await session.execute(`const c = document.createElement('canvas');
      c.width = 120; c.height = 40;
      const g = c.getContext('2d');
      g.fillStyle = '#2378d6'; g.fillRect(0, 0, 120, 40);
      c.toBlob((blob) => {
        const data = new DataTransfer();
        data.items.add(new File([blob], 'Wordmark.png', { type: 'image/png' }));
        const input = document.getElementById('mp-file');
        input.files = data.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }, 'image/png');
      return 1;`);
    added = await until(session, 'const b = document.querySelector(".mpick[aria-pressed=\\"true\\"]"); return !!b && !document.getElementById("mp-use").disabled && b.dataset.pick;', 'the upload chosen in the picker', 20000);
    await click(session, '#mp-use');
    await toastIs(session, 'Logo changed. Save to keep it.');
    await until(session, 'return window.__tarnwickTest.S.pv.cz?.dirty === true && window.__tarnwickTest.S.pv.cz.iss.logo === arguments[0];', 'the logo in the working copy', 15000, `media:${added}`);
    await until(session, 'return document.querySelector(".cz-side [data-act=\\"cz-logo\\"]")?.textContent === "Change…" && !!document.querySelector(".cz-side [data-act=\\"cz-logo-clear\\"]");', 'the panel offering Change and Remove');
    await click(session, '[data-act="cz-save"]');
    await toastIs(session, 'Saved for Northwind Studio. Invoices already saved keep their look.');
    await settled(session);
  });
  assert.equal(dataFile(folder).issuers[0].logo, `media:${added}`, 'the issuer keeps the chosen logo');
});
