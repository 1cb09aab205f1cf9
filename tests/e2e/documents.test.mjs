// Documents and the People list in the real program, clicked as a user would: people added,
// searched and deleted per issuer; documents made from the built-in types, saved as PDFs and
// read back with pdftotext; numbering clashes; final documents for those who may not change them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { invoke, makeAppFolder, withApp } from '../lib/app.mjs';
import { click, typeInto, until } from '../lib/page-actions.mjs';
import { bare, pdfText } from '../lib/pdf.mjs';
import { chooseOwnPassword, lockAndReload, signIn } from '../lib/sign-in.mjs';

const FIXTURES = path.resolve('tests/fixtures/documents');
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));
const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
const shot = async (session, name) => fs.writeFileSync(path.join(ARTIFACTS, `documents-${name}.png`), await session.screenshot());
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];', `the toast "${want}"`, 10000, want);
const dataFile = (folder) => JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8'));
/** The saves queued by the page have all been answered. */
const settled = (session) => session.evaluate('() => window.__tarnwickTest.saves.settled()');
const showView = (session, view) => session.execute('location.hash = arguments[0]; return 1;', view);
const rowsText = (session, css) => session.execute('return [...document.querySelectorAll(arguments[0])].map((r) => r.innerText.replace(/\\s+/g, " ").trim());', css);
const textIs = (session, css, want) => until(session, 'return document.querySelector(arguments[0])?.textContent.trim() === arguments[1];', `"${want}" in ${css}`, 10000, css, want);

test('People: added to an issuer, searched, and deleted while the documents that name them keep their details', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('two-issuers-people.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await showView(session, 'persons');
    await until(session, 'return document.querySelectorAll("table.persons tbody tr").length === 2;', 'both issuers\' people');
    const rows = await rowsText(session, 'table.persons tbody tr');
    assert.match(rows[0], /^Ana Lee Office manager 880101 4 Long Road, Bath Northwind Studio 3 New document/);
    assert.match(rows[1], /^Bo Park Driver bo@harbor\.example — .*Harbor Works 0 /);

    // A person without a name is refused in the form; with one, it belongs to the chosen issuer.
    await click(session, '[data-act="pers-new"]');
    await until(session, 'return Boolean(document.querySelector("#dlg[open] #cf-name"));', 'the person form');
    await click(session, '#cf-issuerId option[value="iss2"]');
    await typeInto(session, '#cf-name', '   ');
    await click(session, '#dlg button[type="submit"]');
    await textIs(session, '#cf-msg', 'Enter a name.');
    await typeInto(session, '#cf-name', 'Cy Dunn', { clear: true });
    await typeInto(session, '#cf-position', ' Site lead ');
    await typeInto(session, '#cf-email', 'cy@harbor.example');
    await shot(session, 'person-form');
    await click(session, '#dlg button[type="submit"]');
    await toastIs(session, 'Cy Dunn saved.');
    await settled(session);
    const cy = dataFile(folder).persons.find((p) => p.name === 'Cy Dunn');
    assert.deepEqual([cy.issuerId, cy.position, cy.email, 'contact' in cy], ['iss2', 'Site lead', 'cy@harbor.example', false]);

    await typeInto(session, '#pr-search', 'site DUNN');
    await until(session, 'return document.querySelectorAll("table.persons tbody tr").length === 1;', 'one match');
    await typeInto(session, '#pr-search', 'nobody', { clear: true });
    await textIs(session, '.card.empty span', 'No one matches "nobody"');
    await typeInto(session, '#pr-search', ' ', { clear: true });
    await until(session, 'return document.querySelectorAll("table.persons tbody tr").length === 3;', 'all three again');
    await shot(session, 'people');

    // Ana is named by three documents: the question says so, and the documents keep her details.
    await click(session, '[data-act="pers-del"][data-id="p-ana"]');
    await until(session, 'return document.querySelector("#dlg[open] p")?.textContent === "3 documents name Ana Lee; they keep the details they were made with.";', 'the question naming three documents');
    await click(session, '#dlg [data-ask="yes"]');
    await toastIs(session, 'Deleted.');
    await settled(session);
    const ws = dataFile(folder);
    assert.deepEqual(ws.persons.map((p) => p.name).sort(), ['Bo Park', 'Cy Dunn']);
    assert.equal(ws.documents.filter((d) => Object.values(d.fields).some((v) => v?.snap?.name === 'Ana Lee')).length, 3);
  });
});

const pad = (n) => String(n).padStart(2, '0');
const TODAY = (() => { const d = new Date(); return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`; })();
const YEAR = TODAY.slice(0, 4);

/** Sets a date field as the webview's date control does after a pick. */
const setDateField = (session, css, value) => session.execute(`const el = document.querySelector(arguments[0]);
  el.value = arguments[1]; el.dispatchEvent(new Event('input', { bubbles: true })); return el.value;`, css, value);
/** Chooses an option as a click on it does, with its select scrolled to the middle first. */
const choose = async (session, select, value) => {
  await session.execute('document.querySelector(arguments[0]).scrollIntoView({ block: "center" }); return 1;', select);
  await click(session, `${select} option[value="${value}"]`);
};
const docsIn = (folder) => {
  const dir = path.join(folder.dataDir, 'Documents');
  return fs.existsSync(dir) ? fs.readdirSync(dir).filter((f) => f.endsWith('.pdf')).sort() : [];
};

/** Starts a new document of a type through the "New document" dialog. */
async function newDoc(session, typeId) {
  await showView(session, 'documents');
  await click(session, '.phead [data-act="doc-new"], .card [data-act="doc-new"]');
  await click(session, `#dlg [data-type="${typeId}"]`);
  await until(session, 'return window.__tarnwickTest.S.view === "doc" && window.__tarnwickTest.S.ddraft?.typeId === arguments[0] && Boolean(document.getElementById("doc-body"));', `the editor of ${typeId}`, 15000, typeId);
}

/** The words of the type's standard text as printed: tags and placeholders left out. */
const standardWords = (session, typeId) => session.execute(`const t = window.__tarnwickTest.S.templates.find((x) => x.id === arguments[0]);
  const body = t.meta.document.body.replace(/\\{\\{[^}]*\\}\\}/g, ' ').replace(/<[^>]*>/g, ' ')
    .replace(/&nbsp;/g, ' ').replace(/&amp;/g, '&').replace(/&[a-z#0-9]+;/g, ' ');
  return body.split(/\\s+/).filter((w) => w.length > 3);`, typeId);

/** The labels of the type's required fields. */
const requiredLabels = (session, typeId) => session.execute(`const t = window.__tarnwickTest.S.templates.find((x) => x.id === arguments[0]);
  return t.meta.document.fields.filter((f) => f.required).map((f) => f.label);`, typeId);

async function fill(session, values) {
  for (const [id, value] of Object.entries(values)) {
    const css = `#df-${id}`;
    const kind = await session.execute('const el = document.querySelector(arguments[0]); return el ? (el.tagName === "SELECT" ? "select" : el.type) : null;', css);
    if (kind === 'select') await choose(session, css, value);
    else if (kind === 'date') await setDateField(session, css, value);
    else if (kind) await typeInto(session, css, value, { clear: true });
  }
}

async function fillItems(session, items) {
  for (const [i, [desc, qty, rate]] of items.entries()) {
    if (i > 0) await click(session, '[data-act="doc-item-add"]');
    await typeInto(session, `#di-desc-${i}`, desc, { clear: true });
    await typeInto(session, `#di-qty-${i}`, String(qty), { clear: true });
    await typeInto(session, `#di-rate-${i}`, String(rate), { clear: true });
  }
}

const saveDoc = async (session, toast) => {
  await click(session, '[data-act="doc-save"]');
  await toastIs(session, toast);
  await settled(session);
};

/** Saves the open document's PDF and gives the text of the file it wrote. */
async function savePdf(session, folder, before) {
  await click(session, '[data-act="doc-pdf-draft"]');
  await until(session, 'return ["PDF saved in the Documents folder.", "PDF saved. Some characters are not supported by the font and were replaced with ?."].includes(document.getElementById("toast").textContent);', 'the PDF toast', 20000);
  const added = docsIn(folder).filter((f) => !before.includes(f));
  assert.equal(added.length, 1, `one new PDF (${added.join(', ')})`);
  return { name: added[0], text: pdfText(path.join(folder.dataDir, 'Documents', added[0])) };
}

const QUOTE = {
  fields: { client: 'cl1', validUntil: '2031-05-09', delivery: 'Four weeks after the order', payment: 'Thirty days net', signerRole: 'Managing director', signerName: 'Nora Wind' },
  items: [['Brand strategy workshop', 2, 450], ['Logo design with three revisions', 1, 900]],
  printed: ['Blue Finch Ltd', '9 Mill Lane', 'Four weeks after the order', 'Thirty days net', 'Managing director', 'Nora Wind', 'Brand strategy workshop', 'Logo design with three revisions'],
  money: [1800, 2160],
};
const DELIVERY = {
  fields: { client: 'cl2', address: 'Gate 3, Cedar Yard, York', orderRef: 'PO-5521', signerRole: 'Warehouse lead', signerName: 'Ivo Stone', receivedBy: 'Tom Cedar' },
  items: [['Printed catalogues, boxed', 12, 15]],
  printed: ['Cedar & Sons', 'Gate 3, Cedar Yard, York', 'PO-5521', 'Warehouse lead', 'Ivo Stone', 'Tom Cedar', 'Printed catalogues, boxed'],
};

test('a quote and a delivery note from the built-in types: every field, item and standard text in their PDFs, both there after a restart', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-two-clients.json') } });
  const made = [];
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    for (const [typeId, plan, toast] of [
      ['builtin:doc-quote', QUOTE, `QUOTE No. Q-1/${YEAR} saved.`],
      ['builtin:doc-delivery', DELIVERY, `DELIVERY NOTE No. DN-1/${YEAR} saved.`],
    ]) {
      await newDoc(session, typeId);
      await fill(session, plan.fields);
      await fillItems(session, plan.items);
      await choose(session, '#d-status', 'final');
      await saveDoc(session, toast);
      await shot(session, typeId.slice(8));
      const pdf = await savePdf(session, folder, docsIn(folder));
      const printed = bare(pdf.text);
      const sums = await session.execute('return arguments[0].map((n) => TarnwickEngine.money(n, "EUR"));', plan.money ?? []);
      const missing = [...plan.printed, ...sums, ...(await standardWords(session, typeId))].filter((w) => !printed.includes(bare(w)));
      assert.deepEqual(missing, [], `${pdf.name} prints every field, item and standard word`);
      made.push(pdf.name);
    }
    assert.deepEqual(made, [`QUOTE - Blue Finch Ltd - Q-1 ${YEAR}.pdf`, `DELIVERY NOTE - Cedar & Sons - DN-1 ${YEAR}.pdf`]);
  });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await showView(session, 'documents');
    await until(session, 'return document.querySelectorAll("table.documents tbody tr").length === 2;', 'both documents after a restart');
    const rows = await rowsText(session, 'table.documents tbody tr');
    assert.ok(rows.some((r) => r.includes(`Q-1/${YEAR}`) && r.includes('Blue Finch Ltd') && r.includes('Final')), rows.join('\n'));
    assert.ok(rows.some((r) => r.includes(`DN-1/${YEAR}`) && r.includes('Cedar & Sons')), rows.join('\n'));
    await shot(session, 'list');
  });
});

test('two letters the same day keep two PDFs; a number used twice is refused, an empty one is not; an issuer numbers receipts its own way; a final document needs its required fields; a confirmation started from People', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-two-clients.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const letters = [];
    for (const subject of ['Opening hours', 'New address']) {
      await newDoc(session, 'builtin:doc-letter');
      await fill(session, { to: 'Ana Lee, 4 Long Road, Bath', subject, signerName: 'Nora Wind' });
      if (!letters.length) {
        // A field put into the text from "+ Field" is kept as its placeholder and printed filled.
        await choose(session, '#doc-chip', 'fields.subject');
        await until(session, 'return document.querySelector("#doc-body .fchip[data-ph=\'fields.subject\']")?.textContent === "Subject";', 'the Subject chip in the text');
        await shot(session, 'letter-text');
      }
      await saveDoc(session, 'Business letter saved.');
      const pdf = await savePdf(session, folder, docsIn(folder));
      assert.ok(bare(pdf.text).includes(bare(subject)), `${pdf.name} is the letter about ${subject}`);
      letters.push(pdf.name);
    }
    assert.equal(new Set(letters).size, 2, `two files: ${letters.join(', ')}`);
    const [withChip] = dataFile(folder).documents.filter((d) => d.typeId === 'builtin:doc-letter');
    assert.match(withChip.body, /\{\{fields\.subject\}\} <\/p>$/, 'the chip is stored as its placeholder at the end of the text');
    assert.equal(docsIn(folder).length, 2);

    // The first quote takes Q-1; a second one typed to the same number is refused with the sentence.
    await newDoc(session, 'builtin:doc-quote');
    await fill(session, { client: 'cl1' });
    await saveDoc(session, `QUOTE No. Q-1/${YEAR} saved.`);
    await newDoc(session, 'builtin:doc-quote');
    assert.equal(await session.execute('return document.getElementById("d-number").value;'), `Q-2/${YEAR}`);
    await typeInto(session, '#d-number', `Q-1/${YEAR}`, { clear: true });
    await click(session, '[data-act="doc-save"]');
    await textIs(session, '#doc-msg', `Number Q-1/${YEAR} is already used by another quote of Northwind Studio.`);
    // An empty number is no number: two quotes without one are both kept.
    await typeInto(session, '#d-number', ' ', { clear: true });
    await saveDoc(session, 'QUOTE saved.');
    await newDoc(session, 'builtin:doc-quote');
    await typeInto(session, '#d-number', ' ', { clear: true });
    await saveDoc(session, 'QUOTE saved.');
    assert.equal(dataFile(folder).documents.filter((d) => d.typeId === 'builtin:doc-quote' && d.number === '').length, 2);

    // An issuer's own format for receipts, even an empty one, wins over the type's.
    await newDoc(session, 'builtin:doc-receipt');
    assert.equal(await session.execute('return document.getElementById("d-number").value;'), `R-1/${YEAR}`);
    await click(session, '[data-act="doc-numfmt"]');
    await until(session, 'return document.getElementById("dn-next")?.textContent === arguments[0];', 'the next number', 5000, `The next one: R-1/${YEAR}`);
    await typeInto(session, '#dn-fmt', ' ', { clear: true });
    await textIs(session, '#dn-next', 'No numbers.');
    await click(session, '#dlg button[type="submit"]');
    await toastIs(session, 'Saved for Northwind Studio.');
    await until(session, 'return window.__tarnwickTest.S.ddraft.number === "" && !document.getElementById("d-number");', 'the receipt without a number');
    await settled(session);
    assert.deepEqual(dataFile(folder).issuers[0].docNumbers, { 'builtin:doc-receipt': '' });

    // Required fields left empty: a draft saves, a final one is refused naming them.
    await newDoc(session, 'builtin:doc-delivery');
    await choose(session, '#d-status', 'final');
    await click(session, '[data-act="doc-save"]');
    const labels = await requiredLabels(session, 'builtin:doc-delivery');
    await textIs(session, '#doc-msg', `Fill in ${labels.join(', ')} before making it final, or keep it as a draft.`);
    await choose(session, '#d-status', 'draft');
    await saveDoc(session, `DELIVERY NOTE No. DN-1/${YEAR} saved.`);

    // From People: a confirmation about Ana starts with her in its person field; it prints her details.
    await showView(session, 'persons');
    await click(session, '[data-act="pers-doc"][data-id="p-ana"]');
    await click(session, '#dlg [data-type="builtin:doc-confirmation"]');
    await until(session, 'return document.getElementById("df-employee")?.value === "p-ana";', 'Ana preset as the employee');
    await setDateField(session, '#df-since', '2021-09-01');
    await choose(session, '#d-status', 'final');
    await saveDoc(session, 'CONFIRMATION saved.');
    const pdf = await savePdf(session, folder, docsIn(folder));
    assert.equal(pdf.name, 'CONFIRMATION - Ana Lee.pdf');
    for (const word of ['Ana Lee', 'Office manager', '4 Long Road', 'Bath']) assert.ok(bare(pdf.text).includes(bare(word)), `${word} is printed`);
  });
});

test('a final document in a protected folder: an editor without the right to change it and a viewer may look and save its PDF, not change it', { timeout: 300000 }, async (t) => {
  const ws = JSON.parse(fixture('one-issuer-two-clients.json'));
  ws.documents = [{
    id: 'd-final', issuerId: 'iss1', typeId: 'builtin:doc-letter', title: '', number: '', date: '2026-03-02', place: 'Bristol', status: 'final',
    fields: { to: 'Ana Lee\n4 Long Road, Bath', subject: 'Opening hours', signerName: 'Nora Wind' }, body: '<p>We open at nine.</p>',
    marks: [{ id: 'sig', kind: 'signature', page: 0, x: 380, y: 640, w: 150, h: 50, src: '' }],
    createdAt: '2026-03-02T09:00:00.000Z', updatedAt: '2026-03-02T09:00:00.000Z',
  }];
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(ws) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.evaluate('() => window.__tarnwickTest.persist()');
    await invoke(session, 'vault_setup', { name: 'Ann Admin', password: 'harbour lights 42' });
    await lockAndReload(session);
    await signIn(session, 'Ann Admin', 'harbour lights 42');
    await until(session, 'return window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");', 'the data to load');
    for (const [name, role] of [['Eve Editor', 'editor'], ['Vic Viewer', 'viewer']]) {
      await invoke(session, 'vault_add_person', { name, role, issuers: ['iss1'], rights: { editIssued: false }, password: `${role} temporary` });
    }
    for (const [name, role, reason] of [
      ['Eve Editor', 'editor', 'This document is final. Changing it needs the right to change issued and paid invoices and final documents.'],
      ['Vic Viewer', 'viewer', 'You can view this document and download its PDF, not change it.'],
    ]) {
      await lockAndReload(session);
      await signIn(session, name, `${role} temporary`);
      await chooseOwnPassword(session, `${role} temporary`, `${role} own password`);
      await until(session, 'return window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");', 'the data to load');
      await showView(session, 'documents');
      await click(session, '[data-act="doc-open"][data-id="d-final"] td');
      await textIs(session, '.editor .form > .note.info', reason);
      assert.deepEqual(await session.execute(`const f = document.querySelector('.editor .form');
        return [[...f.querySelectorAll('input, select, textarea')].every((el) => el.disabled), document.getElementById('doc-body').isContentEditable];`),
      [true, false], `${role}: every input is off and the text cannot be edited`);
      await shot(session, `final-${role}`);
      // Nothing that changes it is offered; its PDF is.
      assert.deepEqual(await session.execute(`return ['doc-save', 'doc-fmt', 'doc-reset-body', 'doc-del', 'doc-pdf-draft']
        .map((act) => document.querySelector('[data-act="' + act + '"]')?.checkVisibility() ?? null);`),
      [false, false, false, false, true], `${role}: the buttons offered`);
      // Its signature spot stays where it is: read-only pages, no corner handle, no spot buttons.
      await until(session, 'return document.querySelector("#doc-sheet .pgw.ro [data-mark]") !== null;', `${role}: the read-only preview`);
      assert.deepEqual(await session.execute(`return [document.querySelector('#doc-sheet [data-mark-corner]'),
        ...['doc-mark-add', 'doc-mark-draw', 'doc-mark-image', 'doc-mark-del'].map((act) => document.querySelector('[data-act="' + act + '"]')?.checkVisibility() ?? null)];`),
      [null, false, false, false, false], `${role}: the spot cannot be changed`);
      await click(session, '[data-act="doc-pdf-draft"]');
      await toastIs(session, 'PDF saved in the Documents folder.');
      assert.deepEqual(docsIn(folder), ['Business letter.pdf'], `${role}: the PDF is saved, again under its own name`);
    }
    assert.equal(JSON.parse(await invoke(session, 'load_data', {})).documents[0].status, 'final');
  });
});
