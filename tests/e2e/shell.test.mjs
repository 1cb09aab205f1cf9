// The page's shell in the real program: start-up into the first-run view, a data file that cannot
// be read and stays untouched, settings that survive a restart, the serial save queue, the close
// guard, editor tabs, keyboard shortcuts and the right-click menu.
//
// Bursts of edits go through the shell's own operations on window.__tarnwickTest (present only
// while WebDriver drives the window); the invoicing screens have tests of their own
// (invoicing.test.mjs).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp, withApp } from '../lib/app.mjs';
import { CTRL, KEY, SHIFT, actions, click, expectSoon, press, rightClick, sleep, until } from '../lib/page-actions.mjs';

const X11_CLOSE = process.env.TARNWICK_X11_CLOSE ?? path.resolve('build/tests/x11-close');
const FIXTURES = path.resolve('tests/fixtures/shell');
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));
// Every package the built-in catalogue lists is loaded at start.
// Every hand-written design ships with its "(blocks)" twin, which the build adds to the catalogue
// after them, and so are the built-in document types.
const { DOC_TYPES } = await import('../../tools/doctypes/models.mjs');
const BUILTINS = 2 * JSON.parse(fs.readFileSync(path.resolve(import.meta.dirname, '../../ui/templates/index.json'), 'utf8')).templates.length
  + Object.keys(DOC_TYPES).length;

const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });
const shot = async (session, name) => fs.writeFileSync(path.join(ARTIFACTS, name), await session.screenshot());

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');

/** The theme the window asks the window manager to draw its title bar in ("dark", "light" or ''). */
const titleBarTheme = (win) => /= "(\w+)"/.exec(execFileSync('xprop', ['-id', win, '_GTK_THEME_VARIANT'], { encoding: 'utf8' }))?.[1] ?? '';

const menuItems = (session) => session.execute(`return [...document.querySelectorAll('#cmenu:not([hidden]) > *')]
  .map((el) => el.tagName === 'HR' ? '---' : el.textContent.trim());`);

const tabLabels = (session) => session.execute(`return [...document.querySelectorAll('#tabs .wtab')]
  .map((t) => (t.classList.contains('on') ? '*' : '') + t.querySelector('.wtab-go > span:not(.wtab-mark)').firstChild.textContent
    + (t.querySelector('.wtab-go .dot') ? ' (dirty)' : ''));`);

const dialogText = (session) => session.execute(`const d = document.getElementById('dlg');
  return d.open ? [d.querySelector('h2').textContent, d.querySelector('p').textContent] : null;`);

/** A workspace of n invoices of one issuer, as the page writes it. */
function bigWorkspace(n) {
  const ws = JSON.parse(fixture('one-issuer-three-invoices.json'));
  const proto = ws.invoices[1];
  ws.invoices = Array.from({ length: n }, (_, i) => ({
    ...proto, id: `big${i}`, number: `${i + 1}-2026`, notes: `Invoice ${i + 1} with some notes to make it a realistic size.`,
    items: Array.from({ length: 5 }, (_, k) => ({ desc: `Line ${k + 1} of invoice ${i + 1}`, qty: 1, rate: 100, amount: 100 })),
  }));
  return JSON.stringify(ws, null, 2);
}

async function openInvoiceRow(session, id) {
  await until(session, `return location.hash === '' || location.hash === '#invoices' ? true : (location.hash = 'invoices', false);`, 'the invoice list');
  await click(session, `tr[data-id="${id}"] td`);
  await until(session, `return window.__tarnwickTest.S.view === 'edit' && window.__tarnwickTest.S.draft?.id === '${id}';`, `invoice ${id} open`);
}

test('an empty data folder starts into the first-run view and writes nothing', async (t) => {
  await withApp(t, {}, async ({ session, folder }) => {
    await loaded(session);
    const text = await session.execute('return document.getElementById("app").innerText;');
    assert.match(text, /Add who the invoices are from/);
    assert.match(text, /An issuer is a company or person you bill as/);
    assert.equal(await session.execute('return document.getElementById("load-note");'), null, 'no banner');
    const state = await session.execute('const S = window.__tarnwickTest.S; return [S.dataPath, S.memory, S.local !== null, S.templates.length];');
    assert.deepEqual(state, [path.join(folder.dataDir, 'invoices.json'), false, true, BUILTINS]);
    const counts = await session.execute(`return [...document.querySelectorAll('#nav a')].map((a) => a.textContent.trim());`);
    assert.deepEqual(counts.slice(0, 3), ['Invoices0', 'Documents0', 'Clients0']);
    assert.ok(counts.includes('Languages1'), 'English counts as one language');
    assert.ok(!fs.existsSync(path.join(folder.dataDir, 'invoices.json')));
  });
});

// Test runs turn accelerated compositing off; the driver's screenshot then waits for a frame that a
// page with nothing changing would never draw.
test('screenshots of a page where nothing changes answer, and leave the page as it was', { timeout: 120000 }, async (t) => {
  await withApp(t, {}, async ({ session }) => {
    await loaded(session);
    const before = await session.execute('return document.documentElement.outerHTML;');
    await sleep(1500);
    for (const round of [1, 2]) {
      const answered = await Promise.race([session.screenshot(), sleep(20000).then(() => null)]);
      assert.ok(answered, `screenshot ${round} answered`);
      assert.equal(answered.subarray(1, 4).toString(), 'PNG');
    }
    assert.deepEqual(await session.execute('return [document.documentElement.outerHTML, window.__tarnwickKeepDrawing ?? null];'), [before, null]);
  });
});

test('a data file that cannot be read shows the banner and stays byte-identical after clicking around', async (t) => {
  const bytes = fixture('truncated-invoices.json');
  const folder = makeAppFolder({ files: { 'invoices.json': bytes } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const note = await (await session.waitFor('#load-note')).text();
    assert.match(note, /^The data file could not be read, so nothing will be saved until it is fixed\. \S/);
    for (const css of ['#nav a[href="#clients"]', '#nav a[href="#issuers"]', '#new-invoice', '[data-act="side-theme"]',
      '#nav a[href="#invoices"]', '[data-act="issuer-new"]', '[data-act="side-toggle"]', '[data-act="side-toggle"]']) {
      await (await session.waitFor(css)).click();
    }
    // Even a change made through the page's own record operations writes nothing.
    await session.evaluate(`async () => {
      const T = window.__tarnwickTest;
      await T.put('clients', null, { name: 'Would overwrite' });
      await T.persist();
      await T.saves.settled();
    }`);
    await sleep(300);
    assert.ok((await session.execute('return window.__tarnwickTest.S.memory;')));
  });
  assert.deepEqual(fs.readFileSync(path.join(folder.dataDir, 'invoices.json')), bytes);
  // Beside the program's own files only the data file, and the lock the running copy holds.
  assert.deepEqual(fs.readdirSync(folder.dataDir).sort(), ['.tarnwick-lock', 'invoices.json', 'run.sh', 'tarnwick', 'webview-data']);
});

test('theme, collapsed sidebar and the editor wall width survive a restart', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-three-invoices.json') } });
  let width;
  await withApp(t, { folder }, async ({ session, windowId }) => {
    await loaded(session);
    assert.equal(titleBarTheme(windowId()), '');
    const theme = await session.waitFor('[data-act="side-theme"]');
    assert.equal(await theme.attribute('title'), 'Theme: Match system. Click for Light.');
    await theme.click();
    await (await session.waitFor('[data-act="side-theme"]')).click();
    assert.equal(await session.execute('return document.documentElement.dataset.theme;'), 'dark');
    await expectSoon(() => titleBarTheme(windowId()), 'dark', 'the title bar follows the chosen theme');
    await (await session.waitFor('[data-act="side-toggle"]')).click();
    assert.ok(await session.execute('return document.body.classList.contains("compact");'));
    await openInvoiceRow(session, 'inv2');
    await session.execute('document.querySelector(".editor > .split").focus();');
    const before = await session.execute('return parseFloat(getComputedStyle(document.querySelector(".editor")).gridTemplateColumns);');
    await press(session, KEY.ArrowRight);
    await press(session, SHIFT, KEY.ArrowRight);
    width = await session.execute('return parseFloat(getComputedStyle(document.querySelector(".editor")).gridTemplateColumns);');
    assert.equal(Math.round(width - before), 100, 'one step of 20 px and one of 80 px');
    await shot(session, 'shell-dark-compact-editor.png');
  });
  await withApp(t, { folder }, async ({ session, windowId }) => {
    await loaded(session);
    assert.equal(await session.execute('return document.documentElement.dataset.theme;'), 'dark');
    // The stored theme did not reach the title bar at start-up: it was set before the page had
    // taken the window's interface.
    await expectSoon(() => titleBarTheme(windowId()), 'dark', 'the title bar takes the stored theme at start-up');
    assert.ok(await session.execute('return document.body.classList.contains("compact");'));
    await openInvoiceRow(session, 'inv2');
    const again = await session.execute('return parseFloat(getComputedStyle(document.querySelector(".editor")).gridTemplateColumns);');
    assert.equal(again, width);
  });
});

test('twenty quick edits give twenty saves one after another, and the file ends with the last', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-three-invoices.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    const log = await session.evaluate(`async () => {
      const T = window.__tarnwickTest;
      const real = T.S.local;
      const log = [];
      T.S.local = async (name, args, options) => {
        const entry = { name, start: log.length, note: name === 'save_data' ? JSON.parse(new TextDecoder().decode(args)).invoices[0].notes : '' };
        log.push(entry);
        const answer = await real(name, args, options);
        entry.end = log.length;
        log.push({ name: 'answered', note: entry.note });
        return answer;
      };
      const done = [];
      for (let i = 0; i < 20; i++) {
        const inv = { ...T.S.invoices.find((x) => x.id === 'inv1'), notes: 'edit ' + i };
        done.push(T.put('invoices', 'inv1', inv));
      }
      await Promise.all(done);
      T.S.local = real;
      return log;
    }`);
    const saves = log.filter((e) => e.name === 'save_data');
    assert.deepEqual(saves.map((e) => e.note), Array.from({ length: 20 }, (_, i) => `edit ${i}`));
    // Strictly serial: every save starts right after the previous one was answered.
    assert.deepEqual(log.map((e) => e.name), Array.from({ length: 40 }, (_, i) => (i % 2 ? 'answered' : 'save_data')));
  });
  const stored = JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8'));
  assert.equal(stored.invoices.find((x) => x.id === 'inv1').notes, 'edit 19');
});

test('closing the window right after a burst of edits waits for the saves and loses nothing', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': bigWorkspace(4000) } });
  const app = await startApp(folder);
  try {
    await loaded(app.session);
    // Five whole-workspace writes of several MB each are still queued when the close arrives.
    await app.session.execute(`const T = window.__tarnwickTest;
      for (let i = 0; i < 5; i++) T.put('invoices', 'big0', { ...T.S.invoices[0], notes: 'closing ' + i });
      window.__queued = T.saves.waiting; return true;`);
    execFileSync(X11_CLOSE, ['Tarnwick', String(app.pid())]);
    assert.equal(await app.exitCode(120000), 0);
    assert.ok(await app.session.execute('return 1;').catch(() => true), 'the window is gone');
  } finally {
    await app.stop();
  }
  const stored = JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8'));
  assert.equal(stored.invoices[0].notes, 'closing 4');
  assert.equal(stored.invoices.length, 4000);
});

test('tabs: two invoices open with one parked; unsaved changes are asked about on Ctrl+W and on closing the window', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-three-invoices.json') } });
  const app = await startApp(folder);
  const { session } = app;
  try {
    await loaded(session);
    await openInvoiceRow(session, 'inv2');
    await session.execute('location.hash = "invoices"; return 1;');
    await openInvoiceRow(session, 'inv3');
    await expectSoon(() => tabLabels(session), ['No. 2-2026', '*No. 3-2026']);
    assert.deepEqual(await session.execute('return window.__tarnwickTest.S.tabs.map((t) => t.park ? t.park.draft.id : "live");'), ['inv2', 'live']);

    await (await session.find('#f-notes')).type('Second thoughts');
    await expectSoon(() => tabLabels(session), ['No. 2-2026', '*No. 3-2026 (dirty)']);
    assert.equal(await session.execute('return document.getElementById("dirty-flag").hidden;'), false);

    await press(session, CTRL, 'w');
    await until(session, 'return document.getElementById("dlg").open;', 'the question');
    assert.deepEqual(await dialogText(session), ['Close invoice 3-2026?', 'Your unsaved changes will be discarded.']);
    await (await session.find('#dlg [data-ask="no"]')).click();
    assert.equal((await tabLabels(session)).length, 2, 'Cancel keeps the tab');

    await shot(session, 'shell-two-tabs.png');

    execFileSync(X11_CLOSE, ['Tarnwick', String(app.pid())]);
    await until(session, 'return document.getElementById("dlg").open;', 'the close question');
    assert.deepEqual(await dialogText(session), ['Close Tarnwick?', 'Unsaved changes will be discarded.']);
    await (await session.find('#dlg [data-ask="no"]')).click();
    assert.equal(await app.exitCode(500), null, 'Cancel keeps the program running');

    // The other tab gets changes too: the question counts the tabs.
    await press(session, CTRL, KEY.Tab);
    await until(session, 'return window.__tarnwickTest.S.draft?.id === "inv2";', 'the parked tab shown');
    await (await session.find('#f-notes')).type('More');
    execFileSync(X11_CLOSE, ['Tarnwick', String(app.pid())]);
    await until(session, 'return document.getElementById("dlg").open;', 'the close question');
    assert.deepEqual(await dialogText(session), ['Close Tarnwick?', '2 tabs have unsaved changes that will be discarded.']);
    // The window goes while the driver still waits for the click to finish.
    await (await session.find('#dlg [data-ask="yes"]')).click().catch(() => {});
    assert.equal(await app.exitCode(), 0);
  } finally {
    await app.stop();
  }
  assert.deepEqual(fs.readFileSync(path.join(folder.dataDir, 'invoices.json')), fixture('one-issuer-three-invoices.json'),
    'discarded changes were never saved');
});

test('keyboard: Enter opens a row, Ctrl+Tab and Ctrl+Shift+Tab step through tabs, Ctrl+W closes a clean tab at once', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-three-invoices.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    for (const id of ['inv1', 'inv2', 'inv3']) {
      await session.execute('location.hash = "invoices"; return 1;');
      await until(session, `return document.querySelector('tr[data-id="${id}"]');`, 'the row');
      await session.execute(`document.querySelector('tr[data-id="${id}"]').focus();`);
      await press(session, KEY.Enter);
      await until(session, `return window.__tarnwickTest.S.draft?.id === '${id}';`, `invoice ${id} open`);
    }
    await expectSoon(() => tabLabels(session), ['No. 1-2026', 'No. 2-2026', '*No. 3-2026']);
    await press(session, CTRL, KEY.Tab);
    await expectSoon(() => tabLabels(session), ['*No. 1-2026', 'No. 2-2026', 'No. 3-2026'], 'wraps to the first');
    await press(session, CTRL, SHIFT, KEY.Tab);
    await expectSoon(() => tabLabels(session), ['No. 1-2026', 'No. 2-2026', '*No. 3-2026']);
    await press(session, CTRL, '\uE00E'); // PageUp
    await expectSoon(() => tabLabels(session), ['No. 1-2026', '*No. 2-2026', 'No. 3-2026']);
    await press(session, CTRL, 'w');
    await expectSoon(() => tabLabels(session), ['No. 1-2026', '*No. 3-2026'], 'the right neighbour takes its place');
    assert.equal(await session.execute('return document.getElementById("dlg").open;'), false);
    await press(session, CTRL, 'w');
    await press(session, CTRL, 'w');
    assert.equal(await session.execute('return document.getElementById("tabs").hidden && location.hash;'), '#invoices');
  });
});

// A right-click on the table's head or the card around the table took the whole card for a
// record: the menu listed every row's buttons without a heading, and its first item marked an
// arbitrary invoice paid.
test('right-click on the invoice table\'s head or the card around it gives the page\'s menu, not a record\'s', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': bigWorkspace(70) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    for (const css of ['table.invoices thead th', '.card .more .hint']) {
      await rightClick(session, css);
      await expectSoon(() => menuItems(session), ['New invoice'], css);
      await press(session, KEY.Escape);
      await expectSoon(() => session.execute('return document.getElementById("cmenu").hidden;'), true);
    }
    await rightClick(session, 'tr[data-id="big69"]');
    await expectSoon(async () => (await menuItems(session))[0], 'Invoice 70-2026', 'a row still gets its own menu');
  });
});

test('right-click menus: an invoice row, a tab, and the page away from any record', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-three-invoices.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await rightClick(session, 'tr[data-id="inv2"]');
    // The row's own visible buttons come after Open, then what the list has no buttons for.
    await expectSoon(() => menuItems(session), ['Invoice 2-2026', 'Open', 'Mark paid', 'Send', 'PDF', 'Duplicate', '---', 'Delete…']);
    await press(session, KEY.Escape);
    await expectSoon(() => session.execute('return document.getElementById("cmenu").hidden;'), true);

    // The list is drawn again while the menu is open: its item still acts on the redrawn row.
    await rightClick(session, 'tr[data-id="inv2"]');
    await session.execute('window.__tarnwickTest.render(); return 1;');
    const markPaid = await session.execute(`return [...document.querySelectorAll('#cmenu button')].findIndex((b) => b.textContent === 'Mark paid');`);
    await (await session.findAll('#cmenu button'))[markPaid].click();
    await until(session, 'return window.__tarnwickTest.S.invoices.find((i) => i.id === "inv2").status === "paid";', 'inv2 paid from the menu');

    await rightClick(session, 'tr[data-id="inv2"]');
    await (await session.find('#cmenu button')).click(); // Open
    await until(session, 'return window.__tarnwickTest.S.draft?.id === "inv2";', 'Open from the menu');
    await session.execute('location.hash = "invoices"; return 1;');
    await openInvoiceRow(session, 'inv3');

    await rightClick(session, '#tabs .wtab:first-child');
    await expectSoon(() => menuItems(session), ['Show', '---', 'Close', 'Close other tabs', 'Close tabs to the right',
      'Close tabs without changes', 'Close all tabs']);
    const closeOthers = await session.execute(`return [...document.querySelectorAll('#cmenu button')].findIndex((b) => b.textContent === 'Close other tabs');`);
    await (await session.findAll('#cmenu button'))[closeOthers].click();
    await expectSoon(() => tabLabels(session), ['*No. 2-2026']);

    await session.execute('location.hash = "clients"; return 1;');
    await until(session, 'return window.__tarnwickTest.S.view === "clients";', 'the clients page');
    await rightClick(session, '#app h1');
    await expectSoon(() => menuItems(session), ['New client', 'New invoice']);
    await press(session, KEY.Escape);
    // Shift+right-click keeps the webview's own menu: ours stays closed.
    await actions(session, [
      { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: SHIFT }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'keyUp', value: SHIFT }] },
      { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pointerMove', x: 700, y: 40, origin: 'viewport' }, { type: 'pointerDown', button: 2 }, { type: 'pointerMove', x: 1310, y: 890, origin: 'viewport' }, { type: 'pointerUp', button: 2 }] },
    ]);
    assert.equal(await session.execute('return document.getElementById("cmenu").hidden;'), true);
  });
});
