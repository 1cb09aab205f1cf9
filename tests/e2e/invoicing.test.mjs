// Invoicing in the real program, clicked as a new user would: from an empty folder to a saved
// invoice that survives a restart; PDFs written into Invoices and read back with pdftotext;
// showing and mailing through the stub xdg-open; marking paid, filtering, deleting; numbers of
// new invoices in two tabs; bad input refused with the form's sentences while nothing saved
// changes; and a workspace of 10,000 invoices.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { KEY, click, press, sleep, typeInto, until } from '../lib/page-actions.mjs';
import { bigWorkspace } from '../lib/workspaces.mjs';

const FIXTURES = path.resolve('tests/fixtures/invoicing');
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));
const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });

const pad = (n) => String(n).padStart(2, '0');
const dayOf = (d) => `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
const TODAY = dayOf(new Date());
const YEAR = TODAY.slice(0, 4);
const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
const fmtDate = (s) => `${MONTHS[Number(s.slice(5, 7)) - 1]} ${Number(s.slice(8, 10))}, ${s.slice(0, 4)}`;

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
const shot = async (session, name) => fs.writeFileSync(path.join(ARTIFACTS, `invoicing-${name}.png`), await session.screenshot());

/** Chooses an option of a select by its value, as a click on the option does. */
const choose = (session, select, value) => click(session, `${select} option[value="${value}"]`);

/**
 * Sets a date field: typing into the webview's date control goes segment by segment, so the
 * value is set and the input event sent as the control does after a pick.
 */
const setDateField = (session, css, value) => session.execute(`const el = document.querySelector(arguments[0]);
  el.value = arguments[1]; el.dispatchEvent(new Event('input', { bubbles: true })); return el.value;`, css, value);

const text = (session, css) => session.execute('return document.querySelector(arguments[0])?.innerText ?? null;', css);

/** Waits until the toast shows exactly `want` (it is cleared after a few seconds). */
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];', `the toast "${want}"`, 10000, want);

const formMsg = (session) => text(session, '#form-msg');
const dataFile = (folder) => JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8'));
const pdfText = (file) => execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });

/** The saves queued by the page have all been answered. */
const settled = (session) => session.evaluate('() => window.__tarnwickTest.saves.settled()');

/** The disk refuses the page's next save_data once, as a full disk would. */
const failNextSave = (session) => session.execute(`const T = window.__tarnwickTest;
  const real = T.S.local;
  let failed = false;
  T.S.local = (name, args, options) => {
    if (name === 'save_data' && !failed) { failed = true; return Promise.reject('Could not write invoices.json: No space left on device.'); }
    return real(name, args, options);
  };
  return 1;`);

test('from an empty folder: an issuer, a client and a three-line invoice at 20 %, found again after a restart', async (t) => {
  const folder = makeAppFolder();
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await click(session, '#new-invoice');
    await toastIs(session, 'First add who the invoice is from.');
    await typeInto(session, '#co-name', 'Northwind Studio');
    await typeInto(session, '#co-street', '1 Harbour Road');
    await typeInto(session, '#co-postalCode', 'BS1 4QA');
    await typeInto(session, '#co-city', 'Bristol');
    await click(session, '[data-act="issuer-tab"][data-v="defaults"]');
    await typeInto(session, '#co-taxRate', '20', { clear: true });
    await click(session, '[data-act="issuer-save"]');
    await toastIs(session, 'Northwind Studio saved.');

    await click(session, '#new-invoice');
    await until(session, 'return window.__tarnwickTest.S.view === "edit";', 'the invoice editor');
    assert.equal(await session.execute('return document.getElementById("f-number").value;'), `1-${YEAR}`, 'the proposed number');
    await choose(session, '#f-client', '__new');
    await until(session, 'return document.getElementById("dlg").open;', 'the client form');
    assert.equal(await text(session, '#dlg h2'), 'New client');
    await typeInto(session, '#cf-name', 'Blue Finch Ltd');
    await typeInto(session, '#cf-city', 'Leeds');
    await typeInto(session, '#cf-email', 'accounts@bluefinch.example');
    await click(session, '#dlg button[value="ok"]');
    await until(session, 'return window.__tarnwickTest.S.draft?.client?.name === "Blue Finch Ltd";', 'the new client chosen');

    const lines = [['Design work', '10', '80'], ['Hosting', '1', '250'], ['Support', '2', '100']];
    for (const [i, [desc, qty, rate]] of lines.entries()) {
      if (i) await click(session, '[data-act="invoice-item-add"]');
      await typeInto(session, `#li-desc-${i}`, desc);
      await typeInto(session, `#li-qty-${i}`, qty, { clear: true });
      await typeInto(session, `#li-rate-${i}`, rate);
    }
    assert.equal(await session.execute('return document.getElementById("f-tax").value;'), '20', 'the issuer tax rate');
    const totals = await session.execute(`return ['li-amt-0', 'li-amt-1', 'li-amt-2', 't-sub', 't-tax', 't-total'].map((id) => document.getElementById(id).textContent);`);
    assert.deepEqual(totals, ['€ 800.00', '€ 250.00', '€ 200.00', '€ 1 250.00', '€ 250.00', '€ 1 500.00']);
    await until(session, 'return document.querySelector("#sheet svg")?.textContent.includes("Support");', 'the preview with every line');
    await shot(session, 'editor-new');
    await click(session, '[data-act="invoice-save"]');
    await toastIs(session, `Invoice 1-${YEAR} saved.`);
    await settled(session);
  });

  const data = dataFile(folder);
  assert.deepEqual(Object.keys(data), ['version', 'issuers', 'clients', 'invoices', 'documents', 'persons', 'languages']);
  assert.equal(data.issuers[0].name, 'Northwind Studio');
  assert.equal(data.issuers[0].taxRate, 20);
  assert.deepEqual([data.clients[0].name, data.clients[0].email], ['Blue Finch Ltd', 'accounts@bluefinch.example']);
  const inv = data.invoices[0];
  assert.deepEqual(Object.keys(inv), ['issuerId', 'issuer', 'sentOn', 'number', 'clientId', 'client', 'date', 'due', 'currency',
    'items', 'taxRate', 'notes', 'status', 'paidOn', 'createdAt', 'updatedAt', 'subtotal', 'tax', 'total', 'id']);
  assert.deepEqual(
    [inv.issuerId, inv.clientId, inv.number, inv.date, inv.currency, inv.taxRate, inv.status, inv.sentOn, inv.paidOn],
    [data.issuers[0].id, data.clients[0].id, `1-${YEAR}`, TODAY, 'EUR', 20, 'issued', '', ''],
  );
  assert.deepEqual(inv.items, [
    { desc: 'Design work', qty: 10, rate: 80, amount: 800 },
    { desc: 'Hosting', qty: 1, rate: 250, amount: 250 },
    { desc: 'Support', qty: 2, rate: 100, amount: 200 },
  ]);
  assert.deepEqual([inv.subtotal, inv.tax, inv.total], [1250, 250, 1500]);
  assert.deepEqual([inv.issuer.name, inv.issuer.street, inv.client.name, inv.client.city], ['Northwind Studio', '1 Harbour Road', 'Blue Finch Ltd', 'Leeds']);
  assert.match(inv.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);

  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const row = await text(session, `tr[data-id="${inv.id}"]`);
    assert.match(row, new RegExp(`1-${YEAR}\\s+Blue Finch Ltd\\s+${fmtDate(TODAY)}`));
    assert.match(row, /€ 1 500\.00\s+Issued/);
    assert.match(await text(session, '.tiles'), new RegExp(`Invoiced in ${YEAR}\\s+€ 1 500\\.00\\s+1 invoice\\b`));
    await shot(session, 'list-after-restart');
    await click(session, `tr[data-id="${inv.id}"] td.num`);
    await until(session, 'return window.__tarnwickTest.S.view === "edit";', 'the saved invoice open');
    assert.deepEqual(await session.execute('return [0, 1, 2].map((i) => document.getElementById("li-desc-" + i).value);'), ['Design work', 'Hosting', 'Support']);
    assert.equal(await text(session, '#t-total'), '€ 1 500.00');
    assert.equal(await text(session, 'h1'), `Invoice 1-${YEAR}`);
  });
});

test('Download PDF writes the invoice into Invoices; Send shows it and opens a prepared mail, then records the day', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session, launches }) => {
    await loaded(session);
    await click(session, 'tr[data-id="inv1"] [data-act="inv-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    const file = path.join(folder.dataDir, 'Invoices', 'Northwind Studio - Blue Finch Ltd - 1-2026.pdf');
    const pdf = pdfText(file);
    for (const want of ['1-2026', 'Blue Finch Ltd', 'Design work', 'Hosting', 'Support', '1 500.00', 'Northwind Studio']) {
      assert.ok(pdf.includes(want), `the PDF shows ${want}`);
    }
    const invoices = path.join(folder.dataDir, 'Invoices');
    assert.deepEqual(launches(), [['xdg-open', invoices]], 'the file manager shows the folder');
    assert.equal(dataFile(folder).invoices[0].sentOn, '', 'a PDF alone is not a sending');

    await click(session, 'tr[data-id="inv1"] [data-act="inv-send"]');
    await toastIs(session, 'Email opened. Drag the PDF from the folder into it.');
    await settled(session);
    const end = Date.now() + 5000;
    while (launches().length < 3 && Date.now() < end) await sleep(50);
    const mail = 'mailto:accounts@bluefinch.example?subject=Invoice%201-2026%20from%20Northwind%20Studio'
      + '&body=Hello,%0D%0A%0D%0APlease%20find%20attached%20invoice%201-2026%20for%20%E2%82%AC%201%20500.00,'
      + '%20due%20on%20Feb%2024,%202099.%0D%0A%0D%0AKind%20regards,%0D%0ANorthwind%20Studio';
    // The file manager and the mail program start side by side: their order in the log may vary.
    assert.deepEqual(launches().map((l) => l.join(' ')).sort(), [`xdg-open ${invoices}`, `xdg-open ${invoices}`, `xdg-open ${mail}`].sort());
    assert.equal(dataFile(folder).invoices[0].sentOn, TODAY);
    assert.match(await text(session, 'tr[data-id="inv1"]'), new RegExp(`Sent ${fmtDate(TODAY)}`));
    await shot(session, 'list-sent');
  });
});

test('sending to a client without an email asks for the address; a failing mail program marks nothing as sent', async (t) => {
  const ws = JSON.parse(fixture('one-issuer-one-invoice.json'));
  ws.invoices[0].clientId = 'cl2';
  ws.invoices[0].client.name = 'Quiet Owl';
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(ws) } });
  await withApp(t, { folder }, async ({ session, launches }) => {
    await loaded(session);
    await click(session, 'tr[data-id="inv1"] [data-act="inv-send"]');
    await toastIs(session, "Email opened. Add Quiet Owl's address and drag the PDF into it.");
    const end = Date.now() + 5000;
    while (launches().length < 2 && Date.now() < end) await sleep(50);
    const mail = launches().map((l) => l[1]).find((a) => a.startsWith('mailto:'));
    assert.match(mail, /^mailto:\?subject=Invoice%201-2026%20from%20Northwind%20Studio&body=/);
    await settled(session);
    const sent = fs.readFileSync(path.join(folder.dataDir, 'invoices.json'));
    assert.equal(JSON.parse(sent).invoices[0].sentOn, TODAY);

    // The mail program cannot be started: open_mail answers the native side's sentence.
    await session.execute(`const T = window.__tarnwickTest;
      const real = T.S.local;
      T.S.local = (name, args, options) => (name === 'open_mail' ? Promise.reject('Could not open the mail app: no handler.') : real(name, args, options));
      T.put('invoices', 'inv1', { ...T.S.invoices[0], sentOn: '2026-01-01' }); return 1;`);
    await settled(session);
    await click(session, 'tr[data-id="inv1"] [data-act="inv-send"]');
    await toastIs(session, 'Could not open the mail app: no handler.');
    await sleep(300);
    assert.equal(dataFile(folder).invoices[0].sentOn, '2026-01-01', 'not marked as sent');
  });
});

test('Mark paid, the status filters and the search; deleting asks first and removes the invoice and its tab', async (t) => {
  const ws = JSON.parse(fixture('one-issuer-one-invoice.json'));
  const base = ws.invoices[0];
  ws.invoices.push(
    { ...base, id: 'inv2', number: '2-2026', date: '2026-03-01', due: '2026-03-15', createdAt: '2026-03-01T09:00:00.000Z' },
    { ...base, id: 'inv3', number: '3-2026', date: '2026-04-01', status: 'draft', createdAt: '2026-04-01T09:00:00.000Z' },
  );
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(ws) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const rows = () => session.execute('return [...document.querySelectorAll("tbody tr[data-id]")].map((r) => r.dataset.id);');
    assert.deepEqual(await rows(), ['inv3', 'inv2', 'inv1'], 'newest first');
    const pills = await session.execute('return [...document.querySelectorAll("tbody .pill")].map((p) => p.textContent);');
    assert.deepEqual(pills, ['Draft', 'Overdue', 'Issued']);

    await click(session, 'tr[data-id="inv2"] [data-act="inv-paid"]');
    await toastIs(session, 'Invoice 2-2026 marked as paid.');
    await settled(session);
    const paid = dataFile(folder).invoices.find((i) => i.id === 'inv2');
    assert.deepEqual([paid.status, paid.paidOn], ['paid', TODAY]);
    assert.equal(await session.execute('return window.__tarnwickTest.S.view;'), 'invoices', 'the row was not opened');

    const FILTERS = [['paid', ['inv2']], ['draft', ['inv3']], ['issued', ['inv1']], ['overdue', []], ['all', ['inv3', 'inv2', 'inv1']]];
    for (const [v, want] of FILTERS) {
      await click(session, `[data-act="invoice-filter"][data-v="${v}"]`);
      assert.deepEqual(await rows(), want, v);
      assert.equal(await session.execute(`return document.querySelector('[data-act="invoice-filter"][data-v="${v}"]').getAttribute('aria-pressed');`), 'true');
    }
    await click(session, '[data-act="invoice-filter"][data-v="overdue"]');
    assert.equal((await text(session, '.card.empty')).trim(), 'No invoices match this filter.');
    await click(session, '[data-act="invoice-filter"][data-v="all"]');
    await typeInto(session, '#search', '3-20');
    assert.deepEqual(await rows(), ['inv3']);
    assert.deepEqual(await session.execute('const s = document.getElementById("search"); return [document.activeElement === s, s.selectionStart];'), [true, 4], 'the caret stays in the search');
    await session.execute('const s = document.getElementById("search"); s.value = ""; s.dispatchEvent(new Event("input", { bubbles: true })); return 1;');
    assert.equal((await rows()).length, 3);

    // Delete from the editor: the question, then the tab closes and the file loses the invoice.
    await click(session, 'tr[data-id="inv1"] td.num');
    await until(session, 'return window.__tarnwickTest.S.draft?.id === "inv1";', 'inv1 open');
    await click(session, '[data-act="invoice-del"]');
    await until(session, 'return document.getElementById("dlg").open;', 'the question');
    assert.deepEqual(await session.execute('const d = document.getElementById("dlg"); return [d.querySelector("h2").textContent, d.querySelector("p").textContent, d.querySelector("[data-ask=yes]").textContent];'),
      ['Delete invoice 1-2026?', 'This removes it from your records for good.', 'Delete invoice']);
    await click(session, '#dlg [data-ask="no"]');
    assert.equal(dataFile(folder).invoices.length, 3, 'Cancel keeps it');
    await click(session, '[data-act="invoice-del"]');
    await click(session, '#dlg [data-ask="yes"]');
    await toastIs(session, 'Invoice deleted.');
    await settled(session);
    assert.deepEqual(dataFile(folder).invoices.map((i) => i.id), ['inv2', 'inv3']);
    assert.equal(await session.execute('return window.__tarnwickTest.S.view + " " + window.__tarnwickTest.S.tabs.length;'), 'invoices 0');
  });
});

test('two new invoices in two tabs get consecutive numbers and keep them; an untouched new invoice is replaced', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    // The fixture's invoice 1-2026 counts only in its own year.
    const taken = YEAR === '2026' ? 1 : 0;
    const no = (k) => `${taken + k}-${YEAR}`;
    const number = () => session.execute('return document.getElementById("f-number").value;');
    const newInvoice = async (desc) => {
      await click(session, '#new-invoice');
      await until(session, 'return window.__tarnwickTest.S.view === "edit" && !window.__tarnwickTest.S.dirty;', 'a new invoice');
      if (!desc) return;
      await typeInto(session, '#li-desc-0', desc);
      await typeInto(session, '#li-rate-0', '10');
    };
    await newInvoice('');
    await newInvoice('First');
    assert.equal(await session.execute('return window.__tarnwickTest.S.tabs.length;'), 1, 'the untouched one was replaced');
    assert.equal(await number(), no(1));
    await newInvoice('Second');
    assert.equal(await number(), no(2), 'the next number, not the one the first tab holds');

    await click(session, '#tabs .wtab:first-child .wtab-go');
    await until(session, 'return window.__tarnwickTest.S.draft?.items[0].desc === "First";', 'the first tab');
    assert.equal(await number(), no(1), 'the parked invoice kept its number');
    await click(session, '[data-act="invoice-save"]');
    await toastIs(session, `Invoice ${no(1)} saved.`);
    await click(session, '#tabs .wtab:last-child .wtab-go');
    await until(session, 'return window.__tarnwickTest.S.draft?.items[0].desc === "Second";', 'the second tab');
    assert.equal(await number(), no(2));
    await click(session, '[data-act="invoice-save"]');
    await toastIs(session, `Invoice ${no(2)} saved.`);
    await settled(session);
    const saved = dataFile(folder).invoices.slice(1).map((i) => [i.number, i.items[0].desc]);
    assert.deepEqual(saved, [[no(1), 'First'], [no(2), 'Second']]);

    // Closing a new invoice gives the one after it the lower number again.
    await newInvoice('Third');
    await newInvoice('Fourth');
    assert.equal(await number(), no(4));
    await shot(session, 'two-new-tabs');
    const third = await session.execute(`return window.__tarnwickTest.S.tabs.find((t) => t.park?.draft?.items[0].desc === 'Third').n;`);
    await click(session, `#tabs [data-act="tab-close"][data-v="${third}"]`);
    await until(session, 'return document.getElementById("dlg").open;', 'the question');
    assert.equal(await text(session, '#dlg h2'), `Close new invoice ${no(3)}?`);
    await click(session, '#dlg [data-ask="yes"]');
    await until(session, 'return document.getElementById("f-number").value === arguments[0];', 'the lower number', 10000, no(3));
  });
});

test('bad input gets the form sentences, totals stay right, and nothing saved changes', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await click(session, 'tr[data-id="inv1"] td.num');
    await until(session, 'return window.__tarnwickTest.S.draft?.id === "inv1";', 'inv1 open');
    const before = fs.readFileSync(path.join(folder.dataDir, 'invoices.json'));

    await typeInto(session, '#f-number', '   ', { clear: true });
    await click(session, '[data-act="invoice-save"]');
    assert.equal(await formMsg(session), 'Add an invoice number.');

    await typeInto(session, '#f-number', '1-2026', { clear: true });
    await setDateField(session, '#f-due', '2026-02-30');
    await click(session, '[data-act="invoice-save"]');
    assert.equal(await formMsg(session), 'Set the invoice date and the due date.', 'an impossible date counts as none');
    await setDateField(session, '#f-due', '2026-03-01');

    // Text in amount fields reads as far as it is a number; the totals follow.
    await typeInto(session, '#li-rate-1', 'abc', { clear: true });
    await typeInto(session, '#li-qty-2', '2,5', { clear: true });
    await typeInto(session, '#li-rate-2', '12abc', { clear: true });
    assert.deepEqual(await session.execute(`return ['li-amt-1', 'li-amt-2', 't-sub', 't-tax', 't-total'].map((id) => document.getElementById(id).textContent);`),
      ['€ 0.00', '€ 30.00', '€ 830.00', '€ 166.00', '€ 996.00']);

    await typeInto(session, '#li-qty-0', '1e300', { clear: true });
    await typeInto(session, '#li-rate-0', '1e300', { clear: true });
    assert.equal(await text(session, '#t-total'), '—');
    await click(session, '[data-act="invoice-save"]');
    assert.equal(await formMsg(session), 'The amounts are too large to add up exactly. Check the quantities and rates.');
    await typeInto(session, '#li-qty-0', '10', { clear: true });
    await typeInto(session, '#li-rate-0', '80', { clear: true });

    for (const i of [0, 1, 2]) await typeInto(session, `#li-desc-${i}`, ' ', { clear: true });
    await click(session, '[data-act="invoice-save"]');
    assert.equal(await formMsg(session), 'Add at least one item with a description.');
    assert.deepEqual(fs.readFileSync(path.join(folder.dataDir, 'invoices.json')), before, 'refused saves wrote nothing');

    // A second invoice may not take the number of the first.
    await click(session, '[data-act="invoice-discard"]');
    await click(session, '#new-invoice');
    await typeInto(session, '#f-number', '1-2026', { clear: true });
    await typeInto(session, '#li-desc-0', 'Anything');
    await click(session, '[data-act="invoice-save"]');
    assert.equal(await formMsg(session), 'Invoice number 1-2026 is already used by Northwind Studio. Pick another.');
    assert.deepEqual(fs.readFileSync(path.join(folder.dataDir, 'invoices.json')), before);

    // Long and non-Latin text: saved whole, printed into the PDF, and the page keeps its width.
    const longName = 'Сметка за услуги — Δοκιμή '.repeat(12).trim();
    const notes = 'Благодарам! Ευχαριστούμε! '.repeat(40).trim();
    await typeInto(session, '#f-number', 'Ф-1', { clear: true });
    await typeInto(session, '#li-desc-0', longName, { clear: true });
    await typeInto(session, '#li-rate-0', '99.99', { clear: true });
    await typeInto(session, '#f-notes', notes);
    await click(session, '[data-act="invoice-save"]');
    await toastIs(session, 'Invoice Ф-1 saved.');
    await settled(session);
    const saved = dataFile(folder).invoices.find((i) => i.number === 'Ф-1');
    assert.deepEqual([saved.items[0].desc, saved.notes, saved.total], [longName, notes, 119.99]);
    const wide = await session.execute('return document.documentElement.scrollWidth <= window.innerWidth;');
    assert.ok(wide, 'nothing pushes the page sideways');
    await shot(session, 'long-non-latin');
    await click(session, '[data-act="invoice-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    const pdf = pdfText(path.join(folder.dataDir, 'Invoices', 'Northwind Studio - Blue Finch Ltd - Ф-1.pdf'));
    for (const want of ['Ф-1', 'Сметка за услуги', 'Δοκιμή', 'Благодарам!', '119.99']) assert.ok(pdf.includes(want), `the PDF shows ${want}`);
    assert.equal(dataFile(folder).invoices[0].number, '1-2026', 'the first invoice is untouched');
  });
});

test('a save that fails leaves the invoice unsaved, and saving again writes it once', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await click(session, '#new-invoice');
    await typeInto(session, '#li-desc-0', 'Workshop');
    await typeInto(session, '#li-rate-0', '400');
    await failNextSave(session);
    await click(session, '[data-act="invoice-save"]');
    await toastIs(session, 'Could not save: Could not write invoices.json: No space left on device.');
    assert.equal(await session.execute('return window.__tarnwickTest.S.dirty;'), true, 'still unsaved');
    assert.equal(dataFile(folder).invoices.length, 1, 'nothing written');
    await click(session, '[data-act="invoice-save"]');
    await until(session, 'return document.getElementById("toast").textContent.endsWith(" saved.");', 'the second save');
    await settled(session);
    assert.deepEqual(dataFile(folder).invoices.map((i) => i.items[0].desc), ['Design work', 'Workshop'], 'one new invoice, not two');
  });
});

test('an issuer change after saving shows the kept details; the PDF prints the old address until they are taken over', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.execute('location.hash = "issuers"; return 1;');
    await click(session, '.icard [data-act="issuer-edit"].btn');
    await typeInto(session, '#co-street', '99 New Street', { clear: true });
    await click(session, '[data-act="issuer-tab"][data-v="defaults"]');
    await typeInto(session, '#co-numberFormat', 'INV-{yyyy}', { clear: true });
    await click(session, '[data-act="issuer-save"]');
    assert.equal(await text(session, '#co-msg'), 'The number format needs {n} for the running number.');
    await typeInto(session, '#co-numberFormat', '{n}-{yyyy}', { clear: true });
    await click(session, '[data-act="issuer-save"]');
    await toastIs(session, 'Northwind Studio saved.');
    await settled(session);
    assert.equal(dataFile(folder).issuers[0].street, '99 New Street');

    await session.execute('location.hash = "invoices"; return 1;');
    await click(session, 'tr[data-id="inv1"] td.num');
    await until(session, 'return document.querySelector(".note.info")?.textContent.includes("keeps the details and design Northwind Studio had");', 'the note');
    await click(session, '[data-act="invoice-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    const file = path.join(folder.dataDir, 'Invoices', 'Northwind Studio - Blue Finch Ltd - 1-2026.pdf');
    assert.ok(pdfText(file).includes('1 Harbour Road'), 'the old address');
    await click(session, '[data-act="invoice-issuer-refresh"]');
    await toastIs(session, 'Using the current details. Save to keep them on this invoice.');
    await click(session, '[data-act="invoice-save"]');
    await toastIs(session, 'Invoice 1-2026 saved.');
    await settled(session);
    assert.equal(dataFile(folder).invoices[0].issuer.street, '99 New Street');
    await click(session, '[data-act="invoice-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    assert.ok(pdfText(file).includes('99 New Street'), 'the new address');

    // An issuer that still has invoices is kept.
    await session.execute('location.hash = "issuers"; return 1;');
    await click(session, '.icard [data-act="issuer-del"]');
    await toastIs(session, 'Northwind Studio has 1 invoice, so it is kept to keep those records complete.');
    assert.equal(await session.execute('return document.getElementById("dlg").open;'), false);
  });
});

test('the clients page: figures per client, editing in the form, deleting keeps the invoices', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.execute('location.hash = "clients"; return 1;');
    await session.waitFor('table.clients');
    const rows = await session.execute('return [...document.querySelectorAll("table.clients tbody tr")].map((r) => [...r.cells].slice(0, 5).map((c) => c.innerText.replace(/\\s+/g, " ").trim()));');
    assert.deepEqual(rows, [
      ['Blue Finch Ltd accounts@bluefinch.example', 'Leeds', '1', '€ 1 500.00', 'Feb 10, 2026 No. 1-2026'],
      ['Quiet Owl', 'York', '0', '—', '—'],
    ]);
    await shot(session, 'clients');
    await click(session, '[data-act="client-edit"][data-id="cl2"]');
    await until(session, 'return document.getElementById("dlg").open;', 'the client form');
    assert.equal(await text(session, '#dlg h2'), 'Edit Quiet Owl');
    await click(session, '[data-act="cid-add"]');
    await typeInto(session, '#cf-ids-0-label', 'EORI');
    await click(session, '[data-act="cid-add"]');
    await typeInto(session, '#cf-ids-1-label', 'PO');
    await typeInto(session, '#cf-ids-1-value', ' 42 ');
    await click(session, '#dlg button[value="ok"]');
    await toastIs(session, 'Quiet Owl saved.');
    await settled(session);
    assert.deepEqual(dataFile(folder).clients[1].ids, [{ label: 'PO', value: '42' }], 'a row without a value is dropped');

    await click(session, '[data-act="client-del"][data-id="cl1"]');
    await until(session, 'return document.getElementById("dlg").open;', 'the question');
    assert.equal(await text(session, '#dlg h2'), 'Delete Blue Finch Ltd?');
    await click(session, '#dlg [data-ask="yes"]');
    await toastIs(session, 'Client deleted.');
    await settled(session);
    const data = dataFile(folder);
    assert.deepEqual([data.clients.length, data.invoices.length], [1, 1]);
    await session.execute('location.hash = "invoices"; return 1;');
    await click(session, 'tr[data-id="inv1"] td.num');
    await until(session, 'return document.querySelector("#f-client option:checked")?.textContent === "Blue Finch Ltd (no longer in clients)";', 'the kept client');
  });
});

// An unsaved draft numbered like another invoice replaced that invoice's PDF with "PDF saved", and
// a rate of 1e308 printed a 309-digit amount due: the editor's PDF skipped the checks of Save.
test('Download PDF from the editor refuses what Save refuses and leaves the other invoice\'s PDF alone', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const invoices = path.join(folder.dataDir, 'Invoices');
    const sum = (name) => crypto.createHash('sha256').update(fs.readFileSync(path.join(invoices, name))).digest('hex');
    const first = 'Northwind Studio - Blue Finch Ltd - 1-2026.pdf';
    await click(session, 'tr[data-id="inv1"] [data-act="inv-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    const before = sum(first);

    await click(session, '#new-invoice');
    await until(session, 'return window.__tarnwickTest.S.view === "edit" && !window.__tarnwickTest.S.draft.id;', 'a new invoice');
    await typeInto(session, '#f-number', '1-2026', { clear: true });
    await typeInto(session, '#li-desc-0', 'Anything');
    await typeInto(session, '#li-rate-0', '5');
    await click(session, '[data-act="invoice-pdf"]');
    await until(session, 'return document.getElementById("form-msg").textContent === arguments[0];', 'the taken number refused', 10000,
      'Invoice number 1-2026 is already used by Northwind Studio. Pick another.');

    await typeInto(session, '#f-number', '2-2026', { clear: true });
    await typeInto(session, '#li-rate-0', '1e308', { clear: true });
    await click(session, '[data-act="invoice-pdf"]');
    await until(session, 'return document.getElementById("form-msg").textContent === arguments[0];', 'the huge amount refused', 10000,
      'The amounts are too large to add up exactly. Check the quantities and rates.');

    // Once the draft passes, its PDF is written beside the other one.
    await typeInto(session, '#li-rate-0', '5', { clear: true });
    await click(session, '[data-act="invoice-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    assert.equal(await formMsg(session), '');
    assert.deepEqual(fs.readdirSync(invoices).sort(), [first, 'Northwind Studio - Blue Finch Ltd - 2-2026.pdf']);
    assert.equal(sum(first), before, 'the PDF of invoice 1-2026 is the one it had');
    assert.ok(pdfText(path.join(invoices, 'Northwind Studio - Blue Finch Ltd - 2-2026.pdf')).includes('6.00'), 'the passing draft printed');
  });
});

// The preview squeezed its pages into a short box, so "2 pages" and "Live preview. ..." were drawn
// over the second page; and an amount no invoice can print ran the table off the page.
test('the editor\'s preview keeps its captions below the pages and draws no amount that cannot be printed', async (t) => {
  const ws = JSON.parse(fixture('one-issuer-one-invoice.json'));
  ws.invoices[0].items = Array.from({ length: 30 }, (_, i) => ({ desc: `Line ${i + 1} of a long invoice`, qty: 1, rate: 10, amount: 10 }));
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(ws) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await click(session, 'tr[data-id="inv1"] td.num');
    const twoPages = 'return document.querySelectorAll("#sheet svg.paper").length === 2 && document.getElementById("preview-warn").textContent === "2 pages";';
    await until(session, twoPages, 'two pages drawn');
    const overlaps = await session.execute(`const box = (el) => el.getBoundingClientRect();
      const pages = [...document.querySelectorAll('#sheet svg.paper')].map(box);
      const captions = [...document.querySelectorAll('#preview-warn > *, .preview > p.hint')];
      return captions.flatMap((c) => { const b = box(c); return pages.filter((p) => b.top < p.bottom && b.bottom > p.top).map(() => c.textContent); });`);
    assert.deepEqual(overlaps, [], 'no caption lies over a page');
    await shot(session, 'preview-two-pages');

    await typeInto(session, '#li-rate-0', '1e308', { clear: true });
    await until(session, 'return document.getElementById("preview-warn").textContent === arguments[0];', 'the preview saying why', 10000,
      'The amounts are too large to add up exactly. Check the quantities and rates.');
    assert.deepEqual(await session.execute('const p = document.querySelector(".preview"); return [document.querySelectorAll("#sheet svg").length, p.scrollWidth <= p.clientWidth];'),
      [0, true], 'no page with the amount, nothing sideways');
    await typeInto(session, '#li-rate-0', '10', { clear: true });
    await until(session, twoPages, 'the pages drawn again');
  });
});

// The client's contact person was never printed by the built-in designs.
test('each built-in design prints the client\'s contact person as "Attn:"', async (t) => {
  const ws = JSON.parse(fixture('one-issuer-one-invoice.json'));
  const [issuer] = ws.issuers;
  const designs = ['classic', 'modern', 'minimal'];
  ws.issuers = designs.map((d) => ({ ...issuer, id: `iss-${d}`, name: `Studio ${d}`, template: { ...issuer.template, id: `builtin:${d}` } }));
  ws.clients[0].contact = 'Grace Hopper';
  ws.invoices = designs.map((d, i) => ({
    ...ws.invoices[0], id: `inv-${d}`, issuerId: `iss-${d}`, number: `${i + 1}-2026`, client: { ...ws.invoices[0].client, contact: 'Grace Hopper' },
  }));
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(ws) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    for (const [i, d] of designs.entries()) {
      await click(session, `tr[data-id="inv-${d}"] [data-act="inv-pdf"]`);
      await toastIs(session, 'PDF saved in the Invoices folder.');
      await session.execute('document.getElementById("toast").textContent = ""; return 1;');
      const pdf = pdfText(path.join(folder.dataDir, 'Invoices', `Studio ${d} - Blue Finch Ltd - ${i + 1}-2026.pdf`));
      assert.match(pdf, /Attn: Grace Hopper/, d);
      assert.ok(pdf.indexOf('Blue Finch Ltd') < pdf.indexOf('Attn: Grace Hopper'), `${d}: under the client's name`);
    }
  });
});

// A first issuer save that failed left the issuer in memory, and the retry no longer counted it
// as the first: the older invoices without an issuer stayed without one.
test('the first issuer takes the invoices without an issuer, also when its first save failed', async (t) => {
  const ws = JSON.parse(fixture('one-issuer-one-invoice.json'));
  ws.issuers = [];
  delete ws.invoices[0].issuerId;
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(ws) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await click(session, '[data-act="issuer-new"]');
    await typeInto(session, '#co-name', 'Northwind Studio');
    await failNextSave(session);
    await click(session, '[data-act="issuer-save"]');
    await toastIs(session, 'Could not save: Could not write invoices.json: No space left on device.');
    await click(session, '[data-act="issuer-save"]');
    await toastIs(session, 'Northwind Studio saved.');
    await settled(session);
    const data = dataFile(folder);
    assert.equal(data.issuers.length, 1);
    assert.equal(data.invoices[0].issuerId, data.issuers[0].id);
  });
});

// A name of only spaces closed the client form and saved nothing without a word; Escape dropped
// typed details without asking.
test('the client form: a blank name keeps it open with its sentence, and Escape asks before typed details go', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const before = fs.readFileSync(path.join(folder.dataDir, 'invoices.json'));
    const dialog = () => session.execute('const d = document.getElementById("dlg"); return d.open ? d.querySelector("h2").textContent : null;');
    await session.execute('location.hash = "clients"; return 1;');
    await click(session, '[data-act="client-new"]');
    await until(session, 'return document.getElementById("cf-name");', 'the client form');

    // Escape on an untouched form closes it at once.
    await press(session, KEY.Escape);
    await until(session, 'return !document.getElementById("dlg").open;', 'the form closed');

    await click(session, '[data-act="client-new"]');
    await typeInto(session, '#cf-name', '   ');
    await typeInto(session, '#cf-city', 'Skopje');
    await click(session, '#dlg button[value="ok"]');
    await until(session, 'return document.getElementById("cf-msg")?.textContent === "Enter a name.";', 'the required-field sentence');
    assert.equal(await dialog(), 'New client', 'the form stays open');

    await session.execute('document.getElementById("cf-city").focus(); return 1;');
    await press(session, KEY.Escape);
    await until(session, 'return document.querySelector("#dlg [data-ask]");', 'the discard question');
    assert.deepEqual(await session.execute('const d = document.getElementById("dlg"); return [d.querySelector("h2").textContent, d.querySelector("p").textContent, d.querySelector("[data-ask=yes]").textContent];'),
      ['Close the new client?', 'Your unsaved changes will be discarded.', 'Discard and close']);
    await click(session, '#dlg [data-ask="no"]');
    await until(session, 'return document.getElementById("cf-city")?.value === "Skopje";', 'the form back with what was typed');

    await typeInto(session, '#cf-name', 'Harbour Books', { clear: true });
    await press(session, KEY.Escape);
    await until(session, 'return document.querySelector("#dlg [data-ask]");', 'the discard question');
    await click(session, '#dlg [data-ask="yes"]');
    await until(session, 'return !document.getElementById("dlg").open;', 'the form discarded');
    assert.equal(await session.execute('return window.__tarnwickTest.S.clients.length;'), 2, 'no client was added');
    await settled(session);
    assert.deepEqual(fs.readFileSync(path.join(folder.dataDir, 'invoices.json')), before, 'nothing was saved');
  });
});

test('10,000 invoices: the list shows its first rows, filters and searches the whole list, and grows on request', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': bigWorkspace(10000) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const rowCount = () => session.execute('return document.querySelectorAll("tbody tr[data-id]").length;');
    assert.equal(await rowCount(), 60);
    assert.equal(await text(session, '.more .hint'), 'Showing 60 of 10 000 invoices.');
    assert.equal(await session.execute('return document.querySelector("tbody tr").dataset.id;'), 'big9995', 'the newest date, highest number');
    await click(session, '[data-act="invoice-filter"][data-v="paid"]');
    assert.equal(await text(session, '.more .hint'), 'Showing 60 of 2 500 invoices.');
    assert.ok(await session.execute('return [...document.querySelectorAll("tbody .pill")].every((p) => p.textContent === "Paid");'));
    await click(session, '[data-act="invoice-filter"][data-v="overdue"]');
    assert.equal(await text(session, '.more .hint'), 'Showing 60 of 1 250 invoices.');
    await click(session, '[data-act="invoice-more"]');
    assert.equal(await rowCount(), 260);
    await click(session, '[data-act="invoice-filter"][data-v="all"]');
    assert.equal(await rowCount(), 60, 'a new filter starts with the first rows again');
    await typeInto(session, '#search', '9999-');
    assert.deepEqual(await session.execute('return [...document.querySelectorAll("tbody tr[data-id]")].map((r) => r.dataset.id);'), ['big9998']);
    await shot(session, 'ten-thousand');
  });
});
