// The extras package in the real program: a package built here is installed from the page, its
// files come back through the "extras" scheme with their types and headers, a second install
// replaces it, and extras_status tells the page what is there. The templates a package brings are
// in the template library at once, to preview, use and fork, and go when another package replaces it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { zipSync, strToU8 } from 'fflate';
import { invoke, makeAppFolder, withApp } from '../lib/app.mjs';
import { chooseExtrasZip, click, typeInto, until } from '../lib/page-actions.mjs';

const PNG = fs.readFileSync(path.resolve('tests/fixtures/pdf/red-2x2.png'));

function packageZip(name, files) {
  const manifest = { format: 'tarnwick-extras', name, samples: Object.keys(files).filter((f) => f.startsWith('samples/')) };
  return Array.from(zipSync({ 'pkg/extras.json': strToU8(JSON.stringify(manifest)), ...Object.fromEntries(
    Object.entries(files).map(([f, bytes]) => [`pkg/${f}`, bytes])) }));
}

/** Fetches each path of the extras from the page: status, the headers that matter and the body. */
function fetchAll(session, paths) {
  return session.evaluate(`async (paths) => {
    const out = [];
    // The base address of the scheme, with the package path appended as the page does.
    let base = window.__TARNWICK__.convertFileSrc('');
    if (!base.endsWith('/')) base += '/';
    for (const p of paths) {
      const r = await fetch(base + p);
      const bytes = new Uint8Array(await r.arrayBuffer());
      out.push({ path: p, status: r.status, type: r.headers.get('content-type'), cache: r.headers.get('cache-control'),
                 size: bytes.length,
                 text: bytes.length < 200 ? new TextDecoder().decode(bytes) : '' });
    }
    return out;
  }`, paths);
}

test('an extras package installs from the page and its files come back through the extras scheme', { timeout: 120000 }, async (t) => {
  await withApp(t, {}, async ({ session, folder }) => {
    const before = await invoke(session, 'extras_status', {});
    assert.equal(before.installed, false);
    assert.equal(before.ai, false);

    const first = packageZip('First package', { 'samples/Logo.PNG': PNG, 'docs/read me.md': strToU8('# Extras'), 'templates/t.zip': strToU8('PK not really') });
    const installed = await invoke(session, 'extras_install', first);
    assert.equal(installed.installed, true);
    assert.equal(installed.manifest.name, 'First package');
    assert.equal(installed.dir, path.join(folder.app, 'extras'));
    fs.writeFileSync(path.join(folder.app, 'secret.txt'), 'not for the page');

    const answers = await fetchAll(session, ['extras.json', 'samples/Logo.PNG', 'docs/read me.md', 'templates/t.zip',
      'samples/Logo.PNG?v=2', 'samples/none.png', '%2e%2e/secret.txt', '..%2Fsecret.txt', 'samples', '']);
    const row = (p) => answers.find((a) => a.path === p);
    // The page's origin is app://localhost: each of these cross-origin fetches resolved only because
    // the answer allowed every origin (a header the page itself is not shown).
    for (const a of answers) assert.equal(a.cache, 'no-cache', `${a.path}: Cache-Control`);
    assert.deepEqual([row('extras.json').status, row('extras.json').type], [200, 'application/json']);
    assert.equal(JSON.parse(row('extras.json').text).name, 'First package');
    assert.deepEqual([row('samples/Logo.PNG').status, row('samples/Logo.PNG').type, row('samples/Logo.PNG').size], [200, 'image/png', PNG.length]);
    assert.deepEqual([row('docs/read me.md').type, row('docs/read me.md').text], ['text/plain; charset=utf-8', '# Extras']);
    assert.equal(row('templates/t.zip').type, 'application/zip');
    assert.deepEqual([row('samples/Logo.PNG?v=2').status, row('samples/Logo.PNG?v=2').size], [200, PNG.length], 'a query is ignored');
    for (const p of ['samples/none.png', '%2e%2e/secret.txt', '..%2Fsecret.txt', 'samples', '']) {
      assert.deepEqual([row(p).status, row(p).type, row(p).text], [404, 'text/plain', 'Not in the extras.'], p);
    }

    // The picture is usable as an image of the page.
    const drawn = await session.evaluate(`async () => {
      const img = new Image();
      img.src = window.__TARNWICK__.convertFileSrc('samples/Logo.PNG');
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }`);
    assert.deepEqual(drawn, [2, 2]);

    const second = packageZip('Second package', { 'samples/other.png': PNG });
    assert.equal((await invoke(session, 'extras_install', second)).manifest.name, 'Second package');
    const status = await invoke(session, 'extras_status', {});
    assert.deepEqual([status.installed, status.manifest.name, status.manifest.samples], [true, 'Second package', ['samples/other.png']]);
    const after = await fetchAll(session, ['samples/Logo.PNG', 'samples/other.png']);
    assert.deepEqual(after.map((a) => a.status), [404, 200], 'the second package replaced the first');
    assert.deepEqual(fs.readdirSync(folder.app).filter((n) => n.startsWith('extras')), ['extras'], 'nothing of the install is left beside it');

    await assert.rejects(invoke(session, 'extras_install', Array.from(strToU8('not a zip'))), (e) => {
      assert.match(String(e.message ?? e), /This file is not a zip\./);
      return true;
    });
  });
});

const zipOf = (files) => Array.from(zipSync(Object.fromEntries(Object.entries(files).map(([f, v]) => [f, typeof v === 'string' ? strToU8(v) : v]))));
const REPORT = zipSync({
  'template.json': strToU8(JSON.stringify({ format: 1, name: 'Harbour Report', version: '1.0', author: 'Kit maker', description: 'Calm and wide.',
    category: 'elegant', entry: 'invoice.html', styles: ['style.css'] })),
  'invoice.html': strToU8('<h1>Harbour {{invoice.number}}</h1><p>{{issuer.name}}</p>'),
  'style.css': strToU8('h1 { color: #123456; }'),
});
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];', `the toast "${want}"`, 20000, want);
const cardActs = (session, id) => session.execute(`return [...document.querySelectorAll('.tcard[data-tpl="' + arguments[0] + '"] [data-act]')].map((b) => b.dataset.act);`, id);

/** Installs a package from the Data dialog as an admin does, then closes the dialog it comes back to. */
async function installFromPage(session, file, manifest, files = {}) {
  await click(session, '[data-act="data-open"]');
  await chooseExtrasZip(session, file, zipOf({ 'extras.json': JSON.stringify({ format: 'tarnwick-extras', ...manifest }), ...files }));
}

test('the templates of an installed package join the library at once and go when another package replaces it', { timeout: 180000 }, async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fs.readFileSync(path.resolve('tests/fixtures/invoicing/one-issuer-one-invoice.json')) } });
  await withApp(t, { folder }, async ({ session }) => {
    await until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
    await installFromPage(session, 'kit.zip', { name: 'Design kit', templates: ['templates/Report.ZIP'] }, { 'templates/Report.ZIP': REPORT });
    await toastIs(session, 'Installed. Design kit: 1 extra template.');
    await click(session, 'dialog [data-act="dlg-close"]');

    await session.execute('location.hash = "templates"; return 1;');
    // Listed under its category like a built-in design, drawn, and offered as built-in ones are.
    await until(session, 'return document.querySelector(\'#tsec-elegant .tcard[data-tpl="extra:Report"] .tthumb svg\');', 'the extra design drawn among the elegant ones', 60000);
    assert.equal(await session.execute('return document.querySelector(\'.tcard[data-tpl="extra:Report"] .hint\').textContent;'), 'Built-in · by Kit maker');
    assert.deepEqual(await cardActs(session, 'extra:Report'), ['pv-open', 'pv-open', 'tpl-fork', 'tpl-export']);

    await click(session, '.tcard[data-tpl="extra:Report"] [data-act="pv-open"]');
    await until(session, 'return document.querySelector("#pv-sheet")?.textContent.includes("Harbour");', 'the preview of the extra design', 30000);
    await click(session, '[data-act="pv-use"]');
    await toastIs(session, 'Northwind Studio now uses Harbour Report. Invoices already saved keep their look.');
    await session.evaluate('() => window.__tarnwickTest.saves.settled()');
    assert.equal(JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8')).issuers[0].template.id, 'extra:Report');

    await session.execute('location.hash = "templates"; return 1;');
    await click(session, '.tcard[data-tpl="extra:Report"] [data-act="tpl-fork"]');
    await typeInto(session, '#tname-name', 'Harbour mine', { clear: true });
    await click(session, '#tname-form [data-ask="yes"]');
    await toastIs(session, 'Created Harbour mine.');
    const forkId = await until(session, 'return window.__tarnwickTest.S.templates.find((e) => e.meta.name === "Harbour mine")?.id;', 'the fork');

    await installFromPage(session, 'plain.zip', { name: 'Plain kit' });
    await toastIs(session, 'Installed. Plain kit.');
    await click(session, 'dialog [data-act="dlg-close"]');
    await until(session, `return !window.__tarnwickTest.S.templates.some((e) => e.id === 'extra:Report')
      && !document.querySelector('.tcard[data-tpl="extra:Report"]') && document.querySelector('.tcard[data-tpl="' + arguments[0] + '"]');`,
    'the replaced package\'s design gone, the fork kept', 20000, forkId);
  });
});
