// Users and Activity in the real program: an admin protects a folder with two issuers, adds an
// editor limited to one issuer and a viewer on the Users page, and each of them, signed in
// through the overlay, sees only what their rights allow; a change the folder refuses is named
// and the data read again; the Activity page lists the sign-ins, saves and the sign-out of a
// closed window with a complete chain; one line of log/audit.log edited by hand is reported.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { invoke, makeAppFolder, startApp } from '../lib/app.mjs';
import { click, sleep, typeInto, until } from '../lib/page-actions.mjs';

const X11_CLOSE = process.env.TARNWICK_X11_CLOSE ?? path.resolve('build/tests/x11-close');
const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });

const shot = async (session, name) => fs.writeFileSync(path.join(ARTIFACTS, `people-${name}.png`), await session.screenshot());

const text = (session, css) => session.execute('return document.querySelector(arguments[0])?.innerText ?? null;', css);
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];', `the toast "${want}"`, 15000, want);
const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");', 'the data to load');
const goTo = async (session, view) => {
  await click(session, `#side a[href="#${view}"], nav a[href="#${view}"]`);
  await until(session, 'return window.__tarnwickTest.S.view === arguments[0];', `the ${view} view`, 5000, view);
};

const ISSUERS = [
  { id: 'iss-n', name: 'Northwind Studio', city: 'Bristol', currency: 'EUR', taxRate: 20, termsDays: 14, numberFormat: 'N{n}-{yyyy}', template: { id: 'builtin:classic' } },
  { id: 'iss-s', name: 'Southgate Works', city: 'Leeds', currency: 'EUR', taxRate: 20, termsDays: 14, numberFormat: 'S{n}-{yyyy}', template: { id: 'builtin:classic' } },
];
const invoice = (id, issuerId, number, status) => ({
  id, issuerId, number, clientId: 'cl1', client: { name: 'Blue Finch Ltd' }, date: '2026-03-10', due: '2099-03-24',
  currency: 'EUR', taxRate: 20, items: [{ desc: 'Work', qty: 1, rate: 100, amount: 100 }], notes: '', status, paidOn: '',
  createdAt: '2026-03-10T09:00:00.000Z', updatedAt: '2026-03-10T09:00:00.000Z', subtotal: 100, tax: 20, total: 120,
});
const WORKSPACE = JSON.stringify({
  version: 2,
  issuers: ISSUERS,
  clients: [{ id: 'cl1', name: 'Blue Finch Ltd', city: 'Leeds' }],
  invoices: [invoice('inv-n1', 'iss-n', 'N1-2026', 'issued'), invoice('inv-n2', 'iss-n', 'N2-2026', 'draft'), invoice('inv-s1', 'iss-s', 'S1-2026', 'issued')],
  documents: [],
  persons: [],
  languages: [],
}, null, 2);

const ADMIN_PW = 'harbour lights 42';

/** Signs in through the overlay as the person named `name`. */
async function signIn(session, name, password) {
  await session.waitFor('#lk-form[data-mode="signin"]');
  const id = await session.execute(`const sel = document.getElementById('lk-person');
    if (sel.tagName !== 'SELECT') return sel.value;
    const opt = [...sel.options].find((o) => o.textContent === arguments[0]);
    return opt ? opt.value : null;`, name);
  assert.ok(id, `${name} is offered on the sign-in card`);
  if (await session.execute('return document.getElementById("lk-person").tagName === "SELECT";')) {
    await click(session, `#lk-person option[value="${id}"]`);
  }
  await typeInto(session, '#lk-pass', password);
  await click(session, '#lk-go');
  return id;
}

/** The first sign-in with a temporary password: the overlay asks for one's own. */
async function chooseOwnPassword(session, temporary, own) {
  await session.waitFor('#lk-form[data-mode="change"]');
  await typeInto(session, '#lk-cur', temporary);
  await typeInto(session, '#lk-pw1', own);
  await typeInto(session, '#lk-pw2', own);
  await click(session, '#lk-go');
}

/** Locks natively and starts the page again, which then shows the sign-in card. */
async function lockAndReload(session) {
  await invoke(session, 'vault_lock', { reason: 'button' });
  await session.execute('location.reload(); return 1;');
  await sleep(300);
  await until(session, 'return !!window.__TARNWICK__ && document.querySelector("#lk-form") !== null;', 'the sign-in card');
}

/** Adds a person on the Users page; answers the temporary password shown once. */
async function addPerson(session, { name, role, issuers, rights = {}, all = false }) {
  await click(session, '[data-act="person-new"]');
  await until(session, 'return document.getElementById("dlg").open && !!document.getElementById("ps-name");', 'the person form');
  assert.equal(await text(session, '#dlg h2'), 'Add a person');
  await typeInto(session, '#ps-name', name);
  if (role !== 'editor') await click(session, `input[name="ps-role"][value="${role}"]`);
  if (all) await click(session, 'label:has(> input[name="ps-all"][value="all"])');
  for (const id of issuers) await click(session, `[data-ps-issuer="${id}"]`);
  for (const [right, on] of Object.entries(rights)) {
    const checked = await session.execute('return document.querySelector(arguments[0]).checked;', `[data-ps-right="${right}"]`);
    if (checked !== on) await click(session, `[data-ps-right="${right}"]`);
  }
  await shot(session, `form-${role}`);
  const temporary = await session.execute('return document.getElementById("ps-pw").value;');
  assert.match(temporary, /^[a-hj-km-np-z2-9]{4}-[a-hj-km-np-z2-9]{4}-[a-hj-km-np-z2-9]{4}$/);
  await click(session, '#ps-go');
  await until(session, 'return document.getElementById("pw-shown")?.textContent === arguments[0];', 'the password shown once', 30000, temporary);
  assert.equal(await text(session, '#dlg h2'), `${name} can sign in`);
  await click(session, '#dlg [data-act="dlg-close"]');
  await until(session, 'return !document.getElementById("dlg").open;', 'the dialog closed by Done', 5000);
  await until(session, 'return (window.__tarnwickTest.S.people ?? []).some((p) => p.name === arguments[0]);', `${name} listed`, 15000, name);
  return temporary;
}

/** The Users table as [name, role, issuers, can, buttons]. */
const peopleRows = (session) => session.execute(`return [...document.querySelectorAll('table.people tbody tr')].map((tr) => {
  const td = tr.querySelectorAll('td');
  return [td[0].querySelector('b').textContent, td[1].innerText, td[2].innerText, td[3].innerText,
    [...td[4].querySelectorAll('button')].map((b) => b.innerText.trim()).join('|')];
});`);

const appText = (session) => session.execute('return document.getElementById("app").innerText;');

test('the admin adds an editor for one issuer and a viewer; each sees only what they may; the Activity page lists it all and reports an edited log', { timeout: 300000 }, async () => {
  const folder = makeAppFolder({ files: { 'invoices.json': WORKSPACE } });
  let app = await startApp(folder);
  let session = app.session;
  const passwords = {};
  let setupDay;
  try {
    await loaded(session);
    // The folder as the app writes it: records in their normalised form, as after any use.
    await session.evaluate('() => window.__tarnwickTest.persist()');
    // The oldest entry's day: the banner counts from it (a run may pass midnight).
    setupDay = new Date();
    const setup = await invoke(session, 'vault_setup', { name: 'Ann Admin', password: ADMIN_PW });
    assert.match(setup.code, /^[0-9A-Z]{4}(-[0-9A-Z]{4}){7}$/);
    await lockAndReload(session);
    await signIn(session, 'Ann Admin', ADMIN_PW);
    await loaded(session);

    // The Users page, as the only admin.
    await goTo(session, 'people');
    await until(session, 'return document.querySelector("table.people tbody tr") !== null;', 'the people table');
    assert.deepEqual(await peopleRows(session), [['Ann Admin', 'Admin', 'All issuers', 'Everything', 'Edit']],
      'no "New password" or "Remove" on one\'s own row');
    assert.match(await text(session, 'table.people tbody tr'), /\byou\b/);

    // Editing oneself: the non-admin roles cannot be chosen.
    await click(session, '[data-act="person-edit"]');
    await until(session, 'return !!document.getElementById("ps-name");', 'the person form');
    assert.deepEqual(await session.execute('return [...document.querySelectorAll("input[name=ps-role]")].map((r) => r.value + ":" + r.disabled);'),
      ['admin:false', 'editor:true', 'viewer:true']);
    assert.match(await text(session, '#dlg'), /You can't take away your own admin role: another admin can\./);
    assert.match(await text(session, '#ps-more'), /Admins see every issuer and can do everything\./);
    await click(session, '#dlg [data-act="dlg-cancel"]');

    // The form's own checks, then switching the role resets the rights.
    await click(session, '[data-act="person-new"]');
    await until(session, 'return !!document.getElementById("ps-name");', 'the person form');
    await click(session, '#ps-go');
    assert.equal(await text(session, '#ps-msg'), 'Enter a name.');
    await typeInto(session, '#ps-name', 'Nobody');
    await click(session, '#ps-go');
    assert.equal(await text(session, '#ps-msg'), 'Choose at least one issuer, or all issuers.');
    await click(session, 'input[name="ps-role"][value="viewer"]');
    assert.deepEqual(await session.execute('return [...document.querySelectorAll("[data-ps-right]")].map((c) => c.dataset.psRight + ":" + c.checked);'),
      ['exportData:false'], 'a viewer is offered only Export data, unticked');
    await click(session, '#dlg [data-act="dlg-cancel"]');

    passwords.eve = await addPerson(session, { name: 'Eve Editor', role: 'editor', issuers: ['iss-n'] });
    passwords.vic = await addPerson(session, { name: 'Vic Viewer', role: 'viewer', issuers: ['iss-s'], rights: { exportData: true } });
    const rowOf = (name) => `table.people tbody tr:nth-child(${name === 'Eve Editor' ? 2 : 3})`;

    // Editing another person: one more right; a new password for them; the form's length check.
    await click(session, `${rowOf('Eve Editor')} [data-act="person-edit"]`);
    await until(session, 'return !!document.getElementById("ps-name");', 'the person form');
    assert.equal(await text(session, '#dlg h2'), 'Edit Eve Editor');
    await click(session, '[data-ps-right="deleteInvoices"]');
    await click(session, '#ps-go');
    await toastIs(session, 'Eve Editor saved.');
    await until(session, 'return !document.getElementById("dlg").open;', 'the form closed');
    await click(session, `${rowOf('Eve Editor')} [data-act="person-reset"]`);
    await until(session, 'return !!document.getElementById("rs-pw");', 'the new-password form');
    assert.equal(await text(session, '#dlg h2'), 'New password for Eve Editor');
    await typeInto(session, '#rs-pw', 'short', { clear: true });
    await click(session, '#rs-go');
    assert.equal(await text(session, '#rs-msg'), 'Use at least 8 characters for the password.');
    passwords.eve = 'eve reset 1234';
    await typeInto(session, '#rs-pw', passwords.eve, { clear: true });
    await click(session, '#rs-go');
    await until(session, 'return document.getElementById("pw-shown")?.textContent === arguments[0];', 'the new password shown', 30000, passwords.eve);
    assert.equal(await text(session, '#dlg h2'), 'New password for Eve Editor');
    await click(session, '#dlg [data-act="dlg-close"]');

    // Someone added and removed again.
    await addPerson(session, { name: 'Tom Temp', role: 'viewer', issuers: [], all: true });
    await click(session, 'table.people tbody tr:nth-child(4) [data-act="person-del"]');
    await until(session, 'return document.getElementById("dlg").open && !!document.querySelector("#dlg [data-ask]");', 'the question');
    assert.equal(await text(session, '#dlg h2'), 'Remove Tom Temp?');
    await click(session, '#dlg [data-ask="yes"]');
    await toastIs(session, 'Tom Temp removed. Their old password and keys no longer open anything new.');
    await until(session, 'return window.__tarnwickTest.S.people.length === 3 && document.querySelectorAll("table.people tbody tr").length === 3;', 'the list without Tom');

    const rows = await peopleRows(session);
    assert.deepEqual(rows.slice(1), [
      ['Eve Editor', 'Editor', 'Northwind Studio', 'Make invoices and change drafts, send invoices, delete invoices and documents, change and delete clients and people, add and change shared images', 'Edit|New password|Remove'],
      ['Vic Viewer', 'Viewer', 'Southgate Works', 'View invoices and download PDFs, export data', 'Edit|New password|Remove'],
    ]);
    assert.match(await appText(session), /Has a temporary password, not changed yet/);
    await shot(session, 'users');

    // The editor: Northwind only, and a change of an issued invoice is refused by the folder.
    await lockAndReload(session);
    await signIn(session, 'Eve Editor', passwords.eve);
    await chooseOwnPassword(session, passwords.eve, 'eve own password');
    await loaded(session);
    const eve = await session.execute(`const S = window.__tarnwickTest.S;
      return { issuers: S.issuers.map((i) => i.name), invoices: S.invoices.map((i) => i.number).sort(),
        side: [...document.querySelectorAll('a[href="#people"], a[href="#activity"]')].length };`);
    assert.deepEqual(eve, { issuers: ['Northwind Studio'], invoices: ['N1-2026', 'N2-2026'], side: 0 });
    assert.doesNotMatch(await appText(session), /Southgate|S1-2026/);
    await session.execute('location.hash = "people"; return 1;');
    await until(session, 'return window.__tarnwickTest.S.view === "invoices";', 'the invoice list instead of Users');

    await session.execute(`const T = window.__tarnwickTest;
      T.put('clients', null, { name: 'Eve Client' });
      const inv = T.S.invoices.find((i) => i.id === 'inv-n1');
      T.put('invoices', 'inv-n1', { ...inv, notes: 'changed without the right' }); return 1;`);
    await toastIs(session, "Not saved, you don't have the right to change: invoice N1-2026.");
    await until(session, `const S = window.__tarnwickTest.S;
      return S.loaded && S.invoices.find((i) => i.id === 'inv-n1')?.notes === '' && S.clients.some((c) => c.name === 'Eve Client');`,
      'the data read again: the refused change gone, the allowed one kept');

    // The viewer: Southgate only, nothing to change.
    await lockAndReload(session);
    await signIn(session, 'Vic Viewer', passwords.vic);
    await chooseOwnPassword(session, passwords.vic, 'vic own password');
    await loaded(session);
    assert.deepEqual(await session.execute('return window.__tarnwickTest.S.invoices.map((i) => i.number);'), ['S1-2026']);
    const listText = await appText(session);
    assert.match(listText, /You can view invoices and download PDFs\. Changing anything needs an editor or an admin\./);
    assert.doesNotMatch(listText, /Northwind|N1-2026/);
    assert.deepEqual(await session.execute(`return [...document.querySelectorAll('[data-act="invoice-new"], [data-act="client-new"], [data-act="issuer-new"], [data-act="invoice-del"]')]
      .filter((el) => el.offsetParent !== null).length;`), 0, 'no control that changes data is visible');
    await goTo(session, 'clients');
    assert.equal(await session.execute('return [...document.querySelectorAll("[data-act=client-edit], [data-act=client-del], [data-act=client-new]")].filter((el) => el.offsetParent !== null).length;'), 0);
    await shot(session, 'viewer');

    // Back as the admin, then the window is closed: the sign-out is written.
    await lockAndReload(session);
    await signIn(session, 'Ann Admin', ADMIN_PW);
    await loaded(session);
    execFileSync(X11_CLOSE, ['Tarnwick', String(app.pid())]);
    assert.equal(await app.exitCode(120000), 0);
  } catch (e) {
    await shot(session, 'failure-1').catch(() => {});
    throw e;
  } finally {
    await app.stop();
  }

  app = await startApp(folder);
  session = app.session;
  try {
    await until(session, 'return document.querySelector("#lk-form") !== null;', 'the sign-in card');
    await signIn(session, 'Ann Admin', ADMIN_PW);
    await loaded(session);
    await goTo(session, 'activity');
    await until(session, 'return document.querySelector("table.log tbody tr") !== null;', 'the activity rows');
    const banner = (await text(session, '#log-banner')).trim();
    const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
    const since = `${MONTHS[setupDay.getMonth()]} ${setupDay.getDate()}, ${setupDay.getFullYear()}`;
    assert.match(banner, new RegExp(`^The log is complete: \\d+ entries since ${since}, none missing or changed\\.$`));

    const logRows = () => session.execute(`return [...document.querySelectorAll('table.log tbody tr')].map((tr) =>
      [...tr.querySelectorAll('td')].slice(1).map((td) => td.innerText).join(': '));`);
    const rows = await logRows();
    for (const want of [
      'Ann Admin: Switched on protection with passwords',
      'Ann Admin: Added Eve Editor as editor',
      'Ann Admin: Added Vic Viewer as viewer',
      'Ann Admin: Changed the access of Eve Editor (editor)',
      'Ann Admin: Gave Eve Editor a temporary password',
      'Ann Admin: Removed Tom Temp',
      'Eve Editor: Signed in',
      'Eve Editor: Changed their password',
      'Eve Editor: Added the client Eve Client',
      'Eve Editor: Tried to change without the right: invoice N1-2026',
      'Vic Viewer: Signed in',
      'Ann Admin: Closed the app',
      'Ann Admin: Signed in',
    ]) assert.ok(rows.includes(want), `"${want}" is listed`);
    assert.equal(rows[0], 'Ann Admin: Signed in', 'newest first');
    assert.equal(rows[1], 'Ann Admin: Closed the app');
    assert.equal(await session.execute(`return [...document.querySelectorAll('table.log tbody tr td b')].map((b) => b.textContent).join();`),
      'Tried to change without the right: invoice N1-2026', 'the refused save is in bold');

    // Filters: one person's sign-ins; the plain file saves appear only under their own kind.
    await click(session, '#log-who option:nth-child(1)');
    const eveId = await session.execute('return [...document.getElementById("log-who").options].find((o) => o.text === "Eve Editor").value;');
    await click(session, `#log-who option[value="${eveId}"]`);
    await click(session, '#log-kind option[value="signin"]');
    assert.deepEqual(await logRows(), ['Eve Editor: Locked the app', 'Eve Editor: Changed their password', 'Eve Editor: Signed in']);
    await click(session, '[data-act="log-clear"]');
    await click(session, '#log-kind option[value="files"]');
    assert.ok((await logRows()).some((r) => /^Eve Editor: Saved \d+ data files?$/.test(r)), 'a plain save is listed under File saves');
    await typeInto(session, '#log-q', 'refused');
    assert.equal(await session.execute('return document.activeElement?.id;'), 'log-q', 'typing keeps the focus in the search field');
    await click(session, '[data-act="log-clear"]');
    await shot(session, 'activity');

    // One line edited by hand: its entry can't be read, and the next one no longer chains to it.
    const logFile = path.join(folder.dataDir, 'log', 'audit.log');
    const lines = fs.readFileSync(logFile, 'utf8').split('\n');
    const line = JSON.parse(lines[2]);
    const at = Math.floor(line.box.length / 2);
    line.box = line.box.slice(0, at) + (line.box[at] === 'A' ? 'B' : 'A') + line.box.slice(at + 1);
    lines[2] = JSON.stringify({ box: line.box, prev: line.prev, seq: line.seq });
    fs.writeFileSync(logFile, lines.join('\n'));
    await click(session, '[data-act="log-refresh"]');
    await until(session, 'return /changed outside the app/.test(document.getElementById("log-banner")?.innerText ?? "");', 'the warning banner');
    const warning = await text(session, '#log-banner');
    assert.match(warning, /The log was changed outside the app\. Entries are missing, changed or unreadable/);
    assert.match(warning, /Entry 3: This entry can't be read\./);
    assert.match(warning, /Entry 4: The entry before this one was changed\./);
    await shot(session, 'activity-edited');
  } catch (e) {
    await shot(session, 'failure-2').catch(() => {});
    throw e;
  } finally {
    await app.stop();
  }
});
