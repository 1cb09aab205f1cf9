// Documents and the People list in the real program, clicked as a user would: people added,
// searched and deleted per issuer; documents made from the built-in types, saved as PDFs and
// read back with pdftotext; numbering clashes; final documents for those who may not change them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { click, typeInto, until } from '../lib/page-actions.mjs';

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
    await typeInto(session, '#pr-search', '', { clear: true });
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
