// Moving data with the Data dialog's Export and Import in the real program: a readable copy made
// in a protected folder comes back whole in an empty folder and adds to a folder with data, and
// the encrypted workspace replaces a folder without passwords; every button of the Data dialog
// does its work; a zip bomb is refused on reading; an import stopped half way shows the refusal
// and what it had done; someone who may not add PDFs is told before the import and gets
// everything else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { strToU8, zipSync } from 'fflate';
import { invoke, makeAppFolder, withApp } from '../lib/app.mjs';
import { click, sleep, typeInto, until } from '../lib/page-actions.mjs';
import { buildZip } from '../page/templates/zip-build.mjs';

const PNG = fs.readFileSync(path.resolve('tests/fixtures/pdf/red-2x2.png'));
const PDF = (title) => strToU8(`%PDF-1.4\n% ${title}\n%%EOF\n`);
const ADMIN_PW = 'harbour lights 42';

const invoice = (id, issuerId, number) => ({
  id, issuerId, number, clientId: 'cl1', client: { name: 'Blue Finch Ltd' }, date: '2026-03-10', due: '2099-03-24',
  currency: 'EUR', taxRate: 20, items: [{ desc: 'Work', qty: 1, rate: 100, amount: 100 }], notes: '', status: 'issued',
  paidOn: '', createdAt: '2026-03-10T09:00:00.000Z', updatedAt: '2026-03-10T09:00:00.000Z', subtotal: 100, tax: 20, total: 120,
});
const issuer = (id, name) => ({ id, name, city: 'Bristol', currency: 'EUR', taxRate: 20, termsDays: 14, numberFormat: '{n}-{yyyy}', template: { id: 'builtin:classic' } });
const workspace = (parts) => JSON.stringify({ version: 2, issuers: [], clients: [], invoices: [], documents: [], persons: [], languages: [], ...parts }, null, 2);

const SOURCE = workspace({
  issuers: [issuer('iss-n', 'Northwind Studio'), issuer('iss-s', 'Southgate Works')],
  clients: [{ id: 'cl1', name: 'Blue Finch Ltd', city: 'Leeds' }],
  invoices: [invoice('inv-n1', 'iss-n', 'N1-2026'), invoice('inv-n2', 'iss-n', 'N2-2026'), invoice('inv-s1', 'iss-s', 'S1-2026')],
  documents: [{ id: 'doc-1', issuerId: 'iss-n', title: 'Letter of thanks', number: '', status: 'draft' }],
  persons: [{ id: 'per-1', issuerId: 'iss-n', name: 'Pat Quayle' }],
  languages: [{ format: 'tarnwick-language', code: 'mk', name: 'Македонски', english: 'Macedonian', words: {} }],
});

const templateZip = () => Array.from(zipSync({
  'template.json': strToU8(JSON.stringify({ name: 'Harbour', entry: 'invoice.html', styles: ['style.css'] })),
  'invoice.html': strToU8('<p>{{invoice.number}}</p>'),
  'style.css': strToU8('p{}'),
}));

const S = (session, expr) => session.execute(`const S = window.__tarnwickTest.S; return ${expr};`);
const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");', 'the data to load', 30000);
const toastMatch = (session, re) => until(session, 'const t = document.getElementById("toast").textContent; return new RegExp(arguments[0]).test(t) ? t : null;', `a toast like ${re}`, 60000, re.source);
const dialogTitle = (session, title) => until(session, 'return document.querySelector("dialog[open] h2")?.textContent === arguments[0];', `the dialog "${title}"`, 30000, title);
const dialogText = (session) => session.execute('return document.querySelector("dialog[open]")?.innerText ?? "";');

async function openData(session) {
  // The sidebar's button lies behind any dialog still open.
  await session.execute('document.querySelector("dialog[open]")?.close(); return 1;');
  await click(session, '[data-act="data-open"]');
  await until(session, 'return !!document.querySelector("dialog[open] [data-act=\\"dlg-close\\"]");', 'the Data dialog');
}

/** Chooses a file (bytes) in the Data dialog's import input, as the file chooser would. */
async function chooseImport(session, name, bytes) {
  await openData(session);
  await session.execute(`const input = document.getElementById('data-import');
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(arguments[1])], arguments[0]));
    input.files = data.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
    return 1;`, name, Array.from(bytes));
}

/** Runs the import in hand with a mode and waits for the message that follows; its lines. */
async function importAs(session, name, mode) {
  await dialogTitle(session, 'Import');
  await click(session, `input[name="im-mode"][value="${mode}"]`);
  await click(session, '#im-go');
  await dialogTitle(session, `Imported ${name}`);
  return session.execute('return [...document.querySelectorAll("dialog[open] p")].map((p) => p.textContent);');
}

async function reloadSignedIn(session) {
  await session.execute('window.__goingAway = true; location.reload(); return 1;');
  await until(session, 'return !window.__goingAway && window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");', 'the page signed in', 30000);
}

/** Exports a readable copy from a protected folder holding every kind of record; its name and bytes. */
async function exportReadable() {
  let made;
  await withApp({ name: 'transfer-source' }, { folder: makeAppFolder({ files: {
    'invoices.json': SOURCE, 'Invoices/N1-2026.pdf': PDF('N1'), 'Documents/Letter of thanks.pdf': PDF('letter'),
  } }) }, async ({ session, folder }) => {
    await loaded(session);
    await invoke(session, 'save_template', templateZip(), { headers: { 'x-template-id': 'harbour', 'x-day': '2026-03-10' } });
    await invoke(session, 'media_add', Array.from(PNG), { headers: { 'x-info': JSON.stringify({ name: 'Harbour logo', tags: ['logo'], w: 2, h: 2 }), 'x-day': '2026-03-10' } });
    // The bridge percent-encodes header values itself; the template's name was encoded twice and
    // its zip written as "Harbour%201.0.zip".
    await reloadSignedIn(session);
    await session.execute('location.hash = "templates"; return 1;');
    await click(session, '[data-act="tpl-export"][data-id="harbour"]');
    await toastMatch(session, /^Exported Harbour 1\.0\.zip to the Templates folder\.$/);
    assert.deepEqual(fs.readdirSync(path.join(folder.dataDir, 'Templates')), ['Harbour 1.0.zip']);

    await invoke(session, 'vault_setup', { name: 'Ann Admin', password: ADMIN_PW });
    await reloadSignedIn(session);
    await openData(session);
    await click(session, '[data-act="data-export"]');
    await dialogTitle(session, 'Export');
    await click(session, 'input[name="ex-kind"][value="readable"]');
    assert.equal(await session.execute('return document.getElementById("ex-backups-row").hidden && document.getElementById("ex-pdfs").checked;'), true,
      'a readable copy offers no backups; an admin gets the PDFs');
    await click(session, '#ex-go');
    const toast = await toastMatch(session, /^Exported .* to the Exports folder beside the data\.$/);
    const name = /^Exported (.*) to the Exports/.exec(toast)[1];
    assert.match(name, /^Tarnwick readable copy \d{4}-\d\d-\d\d-\d{4}\.zip$/);
    made = { name, bytes: fs.readFileSync(path.join(folder.dataDir, 'Exports', name)) };

    // The whole workspace as stored, the admin's first choice.
    await openData(session);
    await click(session, '[data-act="data-export"]');
    await dialogTitle(session, 'Export');
    assert.equal(await session.execute('return document.querySelector("input[name=\\"ex-kind\\"]:checked").value;'), 'workspace');
    await click(session, '#ex-go');
    const second = /^Exported (.*) to the Exports/.exec(await toastMatch(session, /^Exported Tarnwick workspace .* to the Exports folder beside the data\.$/))[1];
    made.workspace = { name: second, bytes: fs.readFileSync(path.join(folder.dataDir, 'Exports', second)) };
  });
  return made;
}

test('a readable export comes back whole in an empty folder and adds to a folder with data; an encrypted workspace replaces a folder and its people sign in', { timeout: 400000 }, async (t) => {
  const { name, bytes, workspace: whole } = await exportReadable();

  await withApp(t, { folder: makeAppFolder() }, async ({ session, folder }) => {
    await loaded(session);
    await chooseImport(session, name, bytes);
    await dialogTitle(session, 'Import');
    assert.match(await dialogText(session), /has 2 issuers, 1 client, 3 invoices, 1 template, 1 image and 2 PDFs\./);
    const lines = await importAs(session, name, 'add');
    assert.deepEqual(lines, ['Added 2 issuers, 1 client, 3 invoices, 1 document, 1 person.', '1 template, 1 image and 2 PDFs added.']);
    assert.deepEqual(await S(session, '[S.issuers.map((i) => i.name), S.clients.map((c) => c.name), S.invoices.map((i) => i.number), S.documents.map((d) => d.title), S.persons.map((p) => p.name), S.languages.map((p) => p.code)]'),
      [['Northwind Studio', 'Southgate Works'], ['Blue Finch Ltd'], ['N1-2026', 'N2-2026', 'S1-2026'], ['Letter of thanks'], ['Pat Quayle'], ['mk']]);
    assert.deepEqual(await S(session, 'S.templates.filter((t) => !t.builtin).map((t) => [t.id, t.meta.name])'), [['harbour', 'Harbour']]);
    assert.deepEqual(await S(session, 'S.media.images.map((m) => [m.name, m.tags])'), [['Harbour logo', ['logo']]]);
    assert.deepEqual(fs.readFileSync(path.join(folder.dataDir, 'Invoices', 'N1-2026.pdf')), Buffer.from(PDF('N1')));
    assert.deepEqual(fs.readFileSync(path.join(folder.dataDir, 'Documents', 'Letter of thanks.pdf')), Buffer.from(PDF('letter')));
    // What came in was saved: the folder reads it back after a restart of the page.
    await session.execute('window.__goingAway = true; location.reload(); return 1;');
    await until(session, 'return !window.__goingAway && window.__tarnwickTest?.S.loaded === true;', 'the page again', 30000);
    assert.deepEqual(await S(session, '[S.invoices.length, S.languages.length, S.templates.some((t) => t.id === "harbour")]'), [3, 1, true]);
  });

  const mine = workspace({
    issuers: [issuer('iss-c', 'Cedar Books')],
    clients: [{ id: 'cl1', name: 'Blue Finch (my own record)' }],
    invoices: [invoice('inv-c1', 'iss-c', 'C1-2026')],
  });
  await withApp(t, { folder: makeAppFolder({ files: { 'invoices.json': mine } }) }, async ({ session }) => {
    await loaded(session);
    await chooseImport(session, name, bytes);
    const lines = await importAs(session, name, 'add');
    assert.equal(lines[0], 'Added 2 issuers, 0 clients, 3 invoices, 1 document, 1 person. 1 you already had stayed as they are.');
    assert.deepEqual(await S(session, '[S.issuers.map((i) => i.name), S.clients.map((c) => c.name), S.invoices.map((i) => i.number)]'),
      [['Cedar Books', 'Northwind Studio', 'Southgate Works'], ['Blue Finch (my own record)'], ['C1-2026', 'N1-2026', 'N2-2026', 'S1-2026']]);
  });

  // The encrypted workspace replaces a folder without passwords; its own people sign in.
  await withApp(t, { folder: makeAppFolder({ files: { 'invoices.json': workspace({ issuers: [issuer('iss-x', 'Gone Soon')] }) } }) }, async ({ session, folder }) => {
    await loaded(session);
    await chooseImport(session, whole.name, whole.bytes);
    await dialogTitle(session, 'Import');
    const said = await dialogText(session);
    assert.match(said, new RegExp(`${whole.name.replace(/[.]/g, '\\.')} is an encrypted workspace of Ann Admin\\.`));
    assert.match(said, /This folder has no passwords now\. After the import it is protected like the workspace\./);
    await click(session, '#im-go');
    const note = await until(session, 'return document.querySelector("#lk-form[data-mode=\\"signin\\"] .hint")?.textContent;', 'the sign-in card', 30000);
    assert.match(note, new RegExp(`^Imported ${whole.name.replace(/[.]/g, '\\.')} \\(the previous data is in backups/before-import-[0-9-]+\\)\\. Sign in with a password from that workspace\\.$`));
    assert.equal(fs.existsSync(path.join(folder.dataDir, 'invoices.json')), false, 'the plain data file went into the copy');
    await typeInto(session, '#lk-pass', ADMIN_PW);
    await click(session, '#lk-go');
    await loaded(session);
    assert.deepEqual(await S(session, 'S.issuers.map((i) => i.name)'), ['Northwind Studio', 'Southgate Works']);
  });
});

test('every button of the Data dialog does its work; a zip bomb is refused when it is read; an import stopped half way lists what it did', { timeout: 200000 }, async (t) => {
  await withApp(t, { folder: makeAppFolder({ files: { 'invoices.json': SOURCE } }) }, async ({ session, folder, launches }) => {
    await loaded(session);
    // The file choosers are the system's own windows: their inputs note the click instead.
    const stubChoosers = () => session.execute(`for (const id of ['data-import', 'extras-file']) {
        const input = document.getElementById(id);
        if (input) input.click = () => { window.__chose = id; };
      }
      return 1;`);
    const done = {
      'data-folder': async () => {
        for (let i = 0; i < 200 && !launches().flat().some((a) => a.startsWith(folder.dataDir)); i++) await sleep(50);
        assert.ok(launches().flat().some((a) => a.startsWith(folder.dataDir)), 'the file manager was asked to show the folder');
      },
      'data-export': async () => {
        await dialogTitle(session, 'Export');
        assert.equal(await session.execute('return document.querySelector("input[name=\\"ex-kind\\"]").type;'), 'hidden', 'without passwords the kind is the workspace');
        await click(session, '#ex-go');
        await toastMatch(session, /^Exported Tarnwick workspace \d{4}-\d\d-\d\d-\d{4}\.zip to the Exports folder beside the data\.$/);
      },
      'data-import': () => until(session, 'return window.__chose === "data-import";', 'the import file chooser'),
      'data-protect': () => dialogTitle(session, 'Protect with passwords'),
      'extras-install': () => until(session, 'return window.__chose === "extras-file";', 'the extras file chooser'),
      'dlg-close': () => until(session, 'return !document.querySelector("dialog[open]");', 'the dialog to close'),
    };
    await openData(session);
    const buttons = await session.execute('return [...document.querySelectorAll("dialog[open] [data-act]")].map((b) => b.dataset.act);');
    assert.deepEqual([...buttons].sort(), Object.keys(done).sort(), 'every button of the dialog is checked here');
    for (const act of buttons) {
      await session.execute('window.__chose = null; document.getElementById("toast").textContent = ""; return 1;');
      await openData(session);
      await stubChoosers();
      await click(session, `dialog[open] [data-act="${act}"]`);
      await done[act]();
      assert.notEqual(await session.execute('return document.getElementById("toast").textContent;'), 'This is not available yet.', act);
    }
    const exports = fs.readdirSync(path.join(folder.dataDir, 'Exports'));
    assert.equal(exports.length, 1);

    // A zip whose listing says it unpacks to 3 GiB: refused at once, and no Import dialog opens.
    const bomb = buildZip([{ name: 'invoices.json', data: '{}' }, { name: 'Invoices/huge.pdf', data: 'x', zip64Size: 3 * 1024 ** 3 }]);
    await chooseImport(session, 'bomb.zip', bomb);
    await toastMatch(session, /^Could not read bomb\.zip: The zip would unpack to more than 2048 MB, so nothing was unpacked\.$/);
    assert.notEqual(await session.execute('return document.querySelector("dialog[open] h2")?.textContent ?? null;'), 'Import');

    // A PDF the folder refuses stops the import half way: the refusal is shown with what was done.
    const halfway = zipSync({
      'invoices.json': strToU8(workspace({ clients: [{ id: 'cl-new', name: 'Gull Cafe' }] })),
      'templates/harbour.zip': new Uint8Array(templateZip()),
      'Invoices/..pdf': PDF('nameless'),
    });
    await chooseImport(session, 'halfway.zip', halfway);
    await dialogTitle(session, 'Import');
    await click(session, '#im-go');
    await until(session, 'return document.getElementById("im-msg")?.textContent === "Only PDFs are added to the Invoices folder.";', 'the refusal');
    assert.deepEqual(await session.execute('const l = document.getElementById("im-done"); return l.hidden ? null : [...l.children].map((li) => li.textContent);'),
      ['Done before it stopped:', 'Added 0 issuers, 1 client, 0 invoices.', '1 template, 0 images and 0 PDFs added.']);
    assert.equal(await session.execute('return document.getElementById("im-go").disabled;'), false, 'it can be tried again');
    assert.deepEqual(await S(session, '[S.clients.at(-1).name, S.templates.some((t) => t.id === "harbour")]'), ['Gull Cafe', true]);
    assert.ok(fs.existsSync(path.join(folder.dataDir, 'templates', 'harbour.zip')));
  });
});

test('someone who may not add PDFs is told before the import; the records come in and the PDFs stay out', { timeout: 200000 }, async (t) => {
  await withApp(t, { folder: makeAppFolder({ files: { 'invoices.json': SOURCE } }) }, async ({ session, folder }) => {
    await loaded(session);
    await invoke(session, 'vault_setup', { name: 'Ann Admin', password: ADMIN_PW });
    const rights = await session.execute('return Object.fromEntries(TarnwickEngine.RIGHTS.map((r) => [r, true]));');
    await invoke(session, 'vault_add_person', { name: 'Ed Editor', role: 'editor', issuers: 'all', rights, password: 'temporary 123' });
    const ed = (await invoke(session, 'vault_people', {})).people.find((p) => p.name === 'Ed Editor');
    await invoke(session, 'vault_lock', { reason: 'button' });
    await invoke(session, 'vault_unlock', { person: ed.id, password: 'temporary 123' });
    await invoke(session, 'vault_change_password', { current: 'temporary 123', password: 'my own words 456' });
    await reloadSignedIn(session);

    const zip = zipSync({
      'invoices.json': strToU8(workspace({ clients: [{ id: 'cl-new', name: 'Gull Cafe' }] })),
      'Invoices/G1-2026.pdf': PDF('G1'),
    });
    await chooseImport(session, 'from the accountant.zip', zip);
    await dialogTitle(session, 'Import');
    const note = 'Only an admin can add PDFs, so the 1 PDF in this file is left out.';
    assert.equal(await session.execute('return document.getElementById("im-no-pdfs")?.textContent;'), note);

    // Replacing needs the before-import copy, which only an admin may make: it stops at once.
    await click(session, 'input[name="im-mode"][value="replace"]');
    await click(session, '#im-go');
    await until(session, 'return document.getElementById("im-msg")?.textContent === "Only an admin can do that.";', 'the refusal');
    assert.equal(await S(session, 'S.clients.length'), 1, 'nothing was changed');

    const lines = await importAs(session, 'from the accountant.zip', 'add');
    assert.deepEqual(lines, ['Added 0 issuers, 1 client, 0 invoices.', '0 templates, 0 images and 0 PDFs added.', note]);
    assert.deepEqual(await S(session, 'S.clients.map((c) => c.name)'), ['Blue Finch Ltd', 'Gull Cafe']);
    assert.equal(fs.existsSync(path.join(folder.dataDir, 'Invoices', 'G1-2026.pdf')), false);
  });
});
