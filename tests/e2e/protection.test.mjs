// Protection in the real program, clicked as a person would: a folder with data is protected from
// the Data dialog, the recovery key is shown once and confirmed, locking hides everything and
// signing in brings it back; a wrong password leaves the window usable; the recovery key sets a
// new password; a password is changed; the idle lock fires (its clock moved forward through the
// test hook instead of waiting minutes); a "locked:" answer from a command brings the sign-in
// back; and the recovery key is never kept in the page's storage.
//
// The tests share one folder and run in order: each starts where the one before left it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { invoke, makeAppFolder, withApp } from '../lib/app.mjs';
import { KEY, click, press, sleep, typeInto, until } from '../lib/page-actions.mjs';

const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });

// Texts that must never appear readable in the folder once it is protected.
const CANARY_CLIENT = 'Canary Finch Works';
const CANARY_ITEM = 'Harbour canary survey 7731';

const WORKSPACE = {
  version: 2,
  issuers: [{
    id: 'iss1', name: 'Mira Novak', street: '1 Harbour Road', city: 'Bristol', currency: 'EUR', taxRate: 20,
    termsDays: 14, numberFormat: '{n}-{yyyy}', template: { id: 'builtin:classic', accent: '#0F766E', mark: true },
  }],
  clients: [{ id: 'cl1', name: CANARY_CLIENT, email: 'accounts@canary.example', city: 'Leeds' }],
  invoices: [{
    id: 'inv1', issuerId: 'iss1', number: '7-2026', clientId: 'cl1', client: { name: CANARY_CLIENT, city: 'Leeds' },
    date: '2026-02-10', due: '2099-02-24', currency: 'EUR',
    items: [{ desc: CANARY_ITEM, qty: 2, rate: 100, amount: 200 }], taxRate: 20, notes: '', status: 'issued',
    createdAt: '2026-02-10T09:00:00.000Z', updatedAt: '2026-02-10T09:00:00.000Z', subtotal: 200, tax: 40, total: 240,
  }],
  documents: [],
  persons: [],
  languages: [],
};

const FIRST_PASSWORD = 'harbour lights 42';
const RESET_PASSWORD = 'a new morning tide';
const CHANGED_PASSWORD = 'quiet owl at dusk';

const shared = { folder: null, key: '', personId: '' };

// A hung window fails its test instead of the whole run.
const LIMIT = { timeout: 180000 };

const text = (session, css) => session.execute('return document.querySelector(arguments[0])?.innerText ?? null;', css);
const msgIs = (session, css, want) => until(session, 'return document.querySelector(arguments[0])?.textContent === arguments[1];',
  `${css} to say "${want}"`, 15000, css, want);
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];',
  `the toast "${want}"`, 15000, want);
const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");',
  'the data to load', 15000);
const overlay = (session) => until(session, 'return document.body.classList.contains("locked") && !document.getElementById("lock").hidden && document.getElementById("lk-form")?.dataset.mode;',
  'the sign-in card', 30000);
const shot = async (session, name) => fs.writeFileSync(path.join(ARTIFACTS, `protection-${name}.png`), await session.screenshot());

/** Signs in on the card in mode signin with a password; waits until the data shows. */
async function signIn(session, password) {
  assert.equal(await overlay(session), 'signin');
  await typeInto(session, '#lk-pass', password, { clear: true });
  await click(session, '#lk-go');
  await loaded(session);
}

/** Every value in the page's local storage, joined. */
const storage = (session) => session.execute(`let out = '';
  for (let i = 0; i < localStorage.length; i++) out += localStorage.key(i) + '=' + localStorage.getItem(localStorage.key(i)) + '\\n';
  return out;`);

/** Asserts that the key appears in no form (with or without dashes, any case) in local storage. */
async function keyNotStored(session, key) {
  const all = (await storage(session)).toUpperCase();
  assert.equal(all.includes(key), false, 'the recovery key with dashes is in local storage');
  assert.equal(all.replace(/-/g, '').includes(key.replace(/-/g, '')), false, 'the recovery key is in local storage');
}

/** The names of every file under dir, relative, with their bytes. */
function filesUnder(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true, recursive: true })) {
    if (e.isFile()) out.push(path.join(e.parentPath ?? e.path, e.name));
  }
  return out;
}

const SIGN_ACTIONS = new Set(['signin', 'signin.recovery', 'signout']);

/** The sign-ins and sign-outs of the activity log, oldest first: [action, person id, reason]. */
const signings = async (session) => (await invoke(session, 'vault_log')).entries
  .filter((e) => SIGN_ACTIONS.has(e.action)).map((e) => [e.action, e.user?.id, e.detail?.reason ?? null]);

test('a folder with data is protected from the Data dialog, locked, and opened again with the password', LIMIT, async (t) => {
  shared.folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(WORKSPACE, null, 2) } });
  await withApp(t, { folder: shared.folder }, async ({ session }) => {
    await loaded(session);
    await click(session, '#nav [data-act="data-open"]');
    await until(session, 'return document.getElementById("dlg").open;', 'the Data dialog');
    assert.equal(await text(session, '#dlg h2'), 'Data');
    assert.match(await text(session, '#dlg .prot'), /Not protected/);
    await click(session, '#dlg [data-act="data-protect"]');
    await until(session, 'return !!document.getElementById("pr-name");', 'the protect dialog');
    assert.equal(await session.execute('return document.getElementById("pr-name").value;'), 'Mira Novak', 'the only issuer names a person');

    // The form's own checks, each before anything is sent.
    await typeInto(session, '#pr-pw1', 'short');
    await typeInto(session, '#pr-pw2', 'short');
    await click(session, '#pr-go');
    await msgIs(session, '#pr-msg', 'Use at least 8 characters for the password.');
    await typeInto(session, '#pr-pw1', FIRST_PASSWORD, { clear: true });
    await typeInto(session, '#pr-pw2', `${FIRST_PASSWORD}!`, { clear: true });
    await click(session, '#pr-go');
    await msgIs(session, '#pr-msg', 'The two passwords are not the same.');
    assert.equal(fs.existsSync(path.join(shared.folder.dataDir, 'vault.json')), false, 'nothing was sent yet');

    await typeInto(session, '#pr-pw2', FIRST_PASSWORD, { clear: true });
    await click(session, '#pr-go');
    await until(session, 'return !!document.getElementById("rc-code");', 'the recovery key', 60000);
    assert.equal(await text(session, '#dlg h2'), 'Protected. Now keep your recovery key');
    const lines = (await text(session, '#rc-code')).trim().split(/\s+/);
    assert.equal(lines.length, 2, 'the key in two lines');
    shared.key = lines.join('-');
    assert.match(shared.key, /^([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}$/);
    await shot(session, 'recovery-key');

    // Escape does not close it; a wrong ending is refused; the ending in lower case, O for 0, is taken.
    await session.execute('document.getElementById("rc-check").focus();');
    await press(session, KEY.Escape);
    await sleep(300);
    assert.equal(await session.execute('return document.getElementById("dlg").open && !!document.getElementById("rc-code");'), true, 'Escape closed the recovery key');
    const tail = shared.key.slice(-4);
    const wrong = tail.split('').reverse().join('') === tail ? 'ZZZZ' : tail.split('').reverse().join('');
    await typeInto(session, '#rc-check', wrong);
    await click(session, '#rc-go');
    await msgIs(session, '#rc-msg', "That doesn't match the end of the key.");
    await typeInto(session, '#rc-check', tail.toLowerCase().replace(/0/g, 'o'), { clear: true });
    await click(session, '#rc-go');
    await toastIs(session, 'Done. Your data is encrypted.');
    assert.equal(await session.execute('return document.getElementById("dlg").open;'), false);
    await keyNotStored(session, shared.key);

    // The folder holds the data sealed only.
    const data = shared.folder.dataDir;
    assert.equal(fs.existsSync(path.join(data, 'vault.json')), true);
    assert.equal(fs.existsSync(path.join(data, 'invoices.json')), false, 'the readable data file is gone');
    for (const file of filesUnder(data).filter((f) => !f.includes('webview-data'))) {
      const bytes = fs.readFileSync(file, 'latin1');
      assert.equal(bytes.includes(CANARY_CLIENT) || bytes.includes(CANARY_ITEM), false, `${file} holds readable data`);
    }

    // The account in the Data dialog.
    shared.personId = await session.execute('return window.__tarnwickTest.S.vault.me.id;');
    await click(session, '#nav [data-act="data-open"]');
    await until(session, 'return document.querySelector("#dlg h2")?.textContent === "Account and data";', 'the account dialog');
    const you = await text(session, '#dlg .kv');
    assert.match(you, /Mira Novak/);
    assert.match(you, /Admin/);
    assert.match(you, /All issuers/);
    assert.match(you, /Everything/);
    assert.match(await text(session, '#dlg .prot'), /Protected/);
    await shot(session, 'account');
    await click(session, '#dlg [data-act="dlg-close"]');

    // Locking leaves nothing of the data in the page.
    await click(session, '#side-foot [data-act="lock-now"]');
    assert.equal(await overlay(session), 'signin');
    const seen = await session.execute(`const S = window.__tarnwickTest.S;
      return { app: document.getElementById('app').innerHTML, invoices: S.invoices.length, clients: S.clients.length,
        issuers: S.issuers.length, me: S.vault.me, card: document.getElementById('lock').innerText };`);
    assert.deepEqual([seen.app, seen.invoices, seen.clients, seen.issuers, seen.me], ['', 0, 0, 0, null]);
    assert.match(seen.card, /Mira Novak/, 'the one person is named instead of a choice');
    assert.equal(seen.card.includes(CANARY_CLIENT), false);
    await shot(session, 'locked');

    // A wrong password: the native sentence, and the card still answers.
    await typeInto(session, '#lk-pass', 'not my password');
    await click(session, '#lk-go');
    await msgIs(session, '#lk-msg', 'Wrong password.');
    await click(session, '[data-act="lk-mode"][data-v="recovery"]');
    assert.equal(await overlay(session), 'recovery');
    await click(session, '[data-act="lk-mode"][data-v="signin"]');
    await signIn(session, FIRST_PASSWORD);
    await until(session, 'return document.querySelector(\'tr[data-id="inv1"]\')?.innerText.includes(arguments[0]);', 'the invoice again', 15000, CANARY_CLIENT);
  });
});

test('the recovery key enters as an admin, or gives the person who forgot a new password', LIMIT, async (t) => {
  assert.ok(shared.key, 'the folder was protected');
  await withApp(t, { folder: shared.folder }, async ({ session }) => {
    assert.equal(await overlay(session), 'signin', 'a protected folder starts at sign-in');
    await click(session, '[data-act="lk-mode"][data-v="recovery"]');
    await click(session, '#lk-go');
    await msgIs(session, '#lk-msg', 'Enter the recovery key.');
    await typeInto(session, '#lk-code', 'AAAA-BBBB-CCCC-DDDD-EEEE-FFFF-GGGG-HHHH');
    await click(session, '#lk-go');
    await msgIs(session, '#lk-msg', 'That recovery key is not right.');

    // Typed in lower case with spaces: the native side reads it all the same.
    await typeInto(session, '#lk-code', shared.key.toLowerCase().replace(/-/g, ' '), { clear: true });
    await click(session, '#lk-go');
    await until(session, 'return document.getElementById("lk-form")?.dataset.mode === "reset";', 'the new-password card', 30000);
    await click(session, '[data-act="lk-recovery-in"]');
    await loaded(session);
    assert.equal(await session.execute('return window.__tarnwickTest.S.vault.me.id;'), 'recovery');
    assert.match(await text(session, '#app .note'), /signed in with the recovery key/);
    await click(session, '#nav [data-act="data-open"]');
    await until(session, 'return document.getElementById("dlg").open;', 'the Data dialog');
    assert.equal(await session.execute('return !!document.querySelector(\'#dlg [data-act="data-password"]\');'), false,
      'the recovery key has no password to change');
    await click(session, '#dlg [data-act="lock-now"]');
    await overlay(session);

    await click(session, '[data-act="lk-mode"][data-v="recovery"]');
    await typeInto(session, '#lk-code', shared.key);
    await click(session, '#lk-go');
    await until(session, 'return document.getElementById("lk-form")?.dataset.mode === "reset";', 'the new-password card', 30000);
    assert.equal(await session.execute('return document.getElementById("lk-person").value;'), shared.personId);
    await typeInto(session, '#lk-pw1', RESET_PASSWORD);
    await typeInto(session, '#lk-pw2', 'something else entirely');
    await click(session, '#lk-go');
    await msgIs(session, '#lk-msg', 'The two passwords are not the same.');
    await typeInto(session, '#lk-pw2', RESET_PASSWORD, { clear: true });
    await click(session, '#lk-go');
    await toastIs(session, 'New password saved.');
    await loaded(session);
    assert.equal(await session.execute('return window.__tarnwickTest.S.vault.me.id;'), shared.personId, 'signed in as the person');
    await until(session, 'return !!document.querySelector(\'tr[data-id="inv1"]\');', 'the invoice');

    const last = (await signings(session)).slice(-3);
    assert.deepEqual(last, [['signin.recovery', 'recovery', null], ['signout', 'recovery', 'recovery'], ['signin', shared.personId, null]],
      'a signout for the recovery key lies between the two sign-ins');
    await keyNotStored(session, shared.key);
  });
});

test('a person changes their password and makes a new recovery key in the Data dialog; the old ones stop working', LIMIT, async (t) => {
  assert.ok(shared.key, 'the folder was protected');
  await withApp(t, { folder: shared.folder }, async ({ session }) => {
    await signIn(session, RESET_PASSWORD);
    await click(session, '#side-foot [data-act="data-open"]');
    await click(session, '#dlg [data-act="data-password"]');
    await until(session, 'return !!document.getElementById("mp-cur");', 'the password dialog');
    await typeInto(session, '#mp-cur', 'not the current one');
    await typeInto(session, '#mp-pw1', CHANGED_PASSWORD);
    await typeInto(session, '#mp-pw2', CHANGED_PASSWORD);
    await click(session, '#mp-go');
    await msgIs(session, '#mp-msg', 'The current password is not right.');
    await typeInto(session, '#mp-cur', RESET_PASSWORD, { clear: true });
    await click(session, '#mp-go');
    await toastIs(session, 'Password changed.');

    // A new recovery key replaces the old one.
    await click(session, '#side-foot [data-act="data-open"]');
    await click(session, '#dlg [data-act="data-recovery"]');
    await until(session, 'return document.querySelector("#dlg h2")?.textContent === "Make a new recovery key?";', 'the question');
    await click(session, '#dlg [data-ask="yes"]');
    await until(session, 'return !!document.getElementById("rc-code");', 'the new recovery key', 30000);
    assert.equal(await text(session, '#dlg h2'), 'Your new recovery key');
    const oldKey = shared.key;
    shared.key = (await text(session, '#rc-code')).trim().split(/\s+/).join('-');
    assert.notEqual(shared.key, oldKey);
    await typeInto(session, '#rc-check', shared.key.slice(-4));
    await click(session, '#rc-go');
    await toastIs(session, 'Done. Your data is encrypted.');
    await keyNotStored(session, shared.key);

    await click(session, '#side-foot [data-act="lock-now"]');
    await overlay(session);
    await click(session, '[data-act="lk-mode"][data-v="recovery"]');
    await typeInto(session, '#lk-code', oldKey);
    await click(session, '#lk-go');
    await msgIs(session, '#lk-msg', 'That recovery key is not right.');
    await click(session, '[data-act="lk-mode"][data-v="signin"]');
    await typeInto(session, '#lk-pass', RESET_PASSWORD);
    await click(session, '#lk-go');
    await msgIs(session, '#lk-msg', 'Wrong password.');
    await signIn(session, CHANGED_PASSWORD);
    await until(session, 'return !!document.querySelector(\'tr[data-id="inv1"]\');', 'the invoice');
  });
});

test('idle lock: after the lock time without use the app locks, and unsaved work waits for the same person', LIMIT, async (t) => {
  assert.ok(shared.key, 'the folder was protected');
  await withApp(t, { folder: shared.folder }, async ({ session }) => {
    await signIn(session, CHANGED_PASSWORD);
    await click(session, '#nav [data-act="data-open"]');
    await until(session, 'return !!document.getElementById("lock-minutes");', 'the lock setting');
    await click(session, '#lock-minutes option[value="5"]');
    await toastIs(session, 'The app locks after 5 minutes without use.');
    await click(session, '#dlg [data-act="dlg-close"]');

    // An unsaved change in a new invoice.
    await click(session, '#new-invoice');
    await until(session, 'return window.__tarnwickTest.S.view === "edit";', 'the invoice editor');
    await typeInto(session, '#f-notes', 'Unsaved note before the lock');
    await until(session, 'return window.__tarnwickTest.S.dirty === true;', 'the unsaved flag');

    // The page's clock runs 360 times faster: every real second is six minutes. Other tests'
    // windows share this display and its pointer, so a real mouse move may still reach this
    // page; any use more than a second before a check is then long past on the page's clock.
    await session.execute('const t0 = Date.now(); window.__tarnwickTest.idle.setNow(() => t0 + (Date.now() - t0) * 360);');
    const lockedNote = 'return document.body.classList.contains("locked") && document.querySelector("#lk-form .hint")?.textContent;';
    const note = await until(session, lockedNote, 'the idle lock', 45000);
    assert.equal(note, 'Locked after 5 minutes without use.');
    await session.execute('window.__tarnwickTest.idle.setNow();');
    assert.equal(await session.execute('return window.__tarnwickTest.S.draft?.notes ?? null;'), 'Unsaved note before the lock', 'the draft waits in memory');

    await signIn(session, CHANGED_PASSWORD);
    const after = await session.execute('const S = window.__tarnwickTest.S; return [S.view, S.dirty, S.draft?.notes];');
    assert.deepEqual(after, ['edit', true, 'Unsaved note before the lock'], 'the same person finds the draft');

    await click(session, '#nav [data-act="data-open"]');
    await until(session, 'return !!document.getElementById("lock-minutes");', 'the lock setting');
    await click(session, '#lock-minutes option[value="0"]');
    await toastIs(session, 'The app no longer locks by itself.');
    assert.equal(await session.execute('return window.__tarnwickTest.S.vault.lockMinutes;'), 0);
  });
});

test('a "locked:" answer from a command brings back the sign-in, and the same person carries on', LIMIT, async (t) => {
  assert.ok(shared.key, 'the folder was protected');
  await withApp(t, { folder: shared.folder }, async ({ session }) => {
    await signIn(session, CHANGED_PASSWORD);
    await click(session, '#nav [data-act="data-open"]');
    await until(session, 'return !!document.getElementById("lock-minutes");', 'the lock setting');
    // The native side forgets the sign-in behind the page's back (as a workspace import does).
    assert.equal(await invoke(session, 'vault_lock', { reason: 'test' }), null);
    await click(session, '#lock-minutes option[value="15"]');
    assert.equal(await overlay(session), 'signin');
    assert.equal(await text(session, '#lk-form .hint'), 'Sign in again to continue.');
    assert.equal(await session.execute('return document.getElementById("dlg").open;'), false, 'the dialog went with the data');
    await signIn(session, CHANGED_PASSWORD);
    await until(session, 'return !!document.querySelector(\'tr[data-id="inv1"]\');', 'the invoice');
    await keyNotStored(session, shared.key);
  });
});

test('with two people the last one is preselected; a temporary password is replaced; another person starts without the earlier draft', LIMIT, async (t) => {
  assert.ok(shared.key, 'the folder was protected');
  await withApp(t, { folder: shared.folder }, async ({ session }) => {
    await signIn(session, CHANGED_PASSWORD);
    const anaId = await invoke(session, 'vault_add_person', {
      name: 'Ana Berg', role: 'editor', issuers: 'all', rights: {}, password: 'temporary 123',
    });
    await click(session, '#new-invoice');
    await until(session, 'return window.__tarnwickTest.S.view === "edit";', 'the invoice editor');
    await typeInto(session, '#f-notes', 'Mira’s unsaved note');
    await until(session, 'return window.__tarnwickTest.S.dirty === true;', 'the unsaved flag');

    await click(session, '#side-foot [data-act="lock-now"]');
    await overlay(session);
    assert.deepEqual(await session.execute('const s = document.getElementById("lk-person"); return [s.tagName, s.options.length, s.value];'),
      ['SELECT', 2, shared.personId], 'the person who signed in last is chosen');
    await click(session, `#lk-person option[value="${anaId}"]`);
    await typeInto(session, '#lk-pass', 'temporary 123');
    await click(session, '#lk-go');
    await until(session, 'return document.getElementById("lk-form")?.dataset.mode === "change";', 'the own-password card', 30000);
    assert.match(await text(session, '#lk-form .hint'), /^Ana Berg, you signed in with a temporary password\./);
    await typeInto(session, '#lk-cur', 'temporary 123');
    await typeInto(session, '#lk-pw1', 'short');
    await typeInto(session, '#lk-pw2', 'short');
    await click(session, '#lk-go');
    await msgIs(session, '#lk-msg', 'Use at least 8 characters for the password.');
    await typeInto(session, '#lk-pw1', 'ana own password', { clear: true });
    await typeInto(session, '#lk-pw2', 'ana own password', { clear: true });
    await click(session, '#lk-go');
    await loaded(session);
    const state = await session.execute(`const S = window.__tarnwickTest.S;
      return [S.vault.me.name, S.vault.me.mustChange, S.view, S.draft, S.dirty, S.tabs.length];`);
    assert.deepEqual(state, ['Ana Berg', false, 'invoices', null, false, 0], 'Ana starts on the list without Mira’s draft');

    await click(session, '#side-foot [data-act="data-open"]');
    await until(session, 'return document.querySelector("#dlg .kv")?.innerText.includes("Editor");', 'Ana’s account');
    assert.match(await text(session, '#dlg .kv'), /Make invoices and change drafts/);
    assert.equal(await session.execute('return !!document.getElementById("lock-minutes");'), false, 'only admins change the lock time');
    await click(session, '#dlg [data-act="lock-now"]');
    await overlay(session);
    assert.equal(await session.execute('return document.getElementById("lk-person").value;'), anaId);
    await keyNotStored(session, shared.key);
  });
});
