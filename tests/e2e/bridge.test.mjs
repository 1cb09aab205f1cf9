// The bridge between the page and the program under real use: heavy commands leave the window's
// thread free, and a page whose process dies is loaded again, once.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { invoke, makeAppFolder, startApp, withApp } from '../lib/app.mjs';
import { click, sleep, until } from '../lib/page-actions.mjs';
import { bigWorkspace } from '../lib/workspaces.mjs';

const LIMIT = { timeout: 300000 };
const fixture = (name) => fs.readFileSync(path.resolve('tests/fixtures/invoicing', name));
const loaded = (session, what = 'the data to load') =>
  until(session, 'return window.__tarnwickTest?.S.loaded === true;', what, 60000);

/** Polls `read` until it gives something truthy; throws after `timeoutMs`. */
async function eventually(read, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = read();
    if (value) return value;
    if (Date.now() > end) throw new Error(`Timed out waiting for ${what}.`);
    await sleep(50);
  }
}

/** The program's reports of work that held the window's thread, written after `from`. */
const heldWindow = (log, from) => log().slice(from).match(/the window's thread was busy for .*/g) ?? [];

// The protected save (about 0.3 s for 10,000 invoices) ran on the window's thread and froze it.
// The program reports, in test runs, any piece of its work on that thread that takes over 50 ms of
// processor time; processor time, unlike a timer in the page, does not grow with the machine's load.
test('a protected save of 10,000 invoices never holds the window over 50 ms', LIMIT, async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': bigWorkspace(10000) } });
  await withApp(t, { folder }, async ({ session, log }) => {
    await until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load', 60000);
    // Key derivation and sealing 10,000 invoices outlast the driver's 30 s for a script on a busy
    // machine; what is checked below is the window's thread, not the time.
    await session.setScriptTimeout(240000);
    await invoke(session, 'vault_setup', { name: 'Ann Admin', password: 'harbour lights 42' });
    // The first save writes the workspace in the page's own form; the rounds then change one invoice.
    await session.evaluate('() => window.__tarnwickTest.persist()');
    for (const round of [1, 2]) {
      const from = log().length;
      const r = await session.evaluate(`async (round) => {
        const T = window.__tarnwickTest;
        T.S.invoices[round].notes = 'Changed while the window is watched, round ' + round + '.';
        let worst = 0, last = 0, ticking = true;
        const tick = () => {
          const now = performance.now();
          worst = Math.max(worst, now - last);
          last = now;
          if (ticking) setTimeout(tick, 5);
        };
        const saving = T.persist();
        last = performance.now();
        setTimeout(tick, 5);
        const answer = await saving;
        ticking = false;
        return { answer, worst };
      }`, round);
      assert.deepEqual(r.answer, { changed: ['issuer:iss1'], created: [], kept: [], removed: [] });
      t.diagnostic(`round ${round}: the page's timer waited at most ${Math.round(r.worst)} ms`);
      assert.deepEqual(heldWindow(log, from), []);
    }
  });
});

// A dead page process used to leave a blank window: the page was never loaded again.
test('when the page process dies the window loads the page again with the data as last saved, and says so once', LIMIT, async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  const file = path.join(folder.dataDir, 'invoices.json');
  await withApp(t, { folder, pageMayEnd: true }, async ({ session: before, pagePids, reconnect, log }) => {
    await loaded(before);
    await before.evaluate(`async () => {
      const T = window.__tarnwickTest;
      T.S.clients[1].city = 'Saved before the page died';
      await T.persist();
      T.S.clients[0].city = 'Never saved';
    }`);
    const saved = fs.readFileSync(file);
    const gone = pagePids();
    assert.ok(gone.length > 0, 'the page has a process of its own');
    for (const pid of gone) process.kill(pid, 'SIGKILL');

    // The driver drops its session with the page; a new one finds the page loaded again.
    const session = await reconnect();
    await until(session, 'return window.__tarnwickTest?.S.loaded === true && !!document.querySelector("#dlg[open] #reloaded");',
      'the page loaded again, with its notice', 60000);
    assert.ok(pagePids().every((pid) => !gone.includes(pid)), 'a new page process');
    assert.match(log(), /the page's process ended \(crashed\)/);
    assert.deepEqual(await session.execute('return [...document.querySelectorAll("#dlg h2, #dlg p")].map((e) => e.textContent);'),
      ['The window was reloaded', 'The window stopped working and had to be loaded again; changes that were not saved yet may be lost.']);
    assert.deepEqual(await session.execute('return window.__tarnwickTest.S.clients.map((c) => c.city);'),
      ['Leeds', 'Saved before the page died']);
    assert.ok(fs.readFileSync(file).equals(saved), 'the data file is as last saved');

    await click(session, '#reloaded [value="ok"]');
    await until(session, 'return !document.getElementById("dlg").open;', 'the notice to close');
    // Said once: the page loading itself again later is not told.
    await session.execute('window.__beforeReload = true; location.reload(); return 1;');
    await until(session, 'return !window.__beforeReload && window.__tarnwickTest?.S.loaded === true;', 'the page to load itself again', 60000);
    await sleep(500);
    assert.equal(await session.execute('return document.getElementById("dlg").open || window.__TARNWICK__.window.reloaded;'), false);
  });
});

test('a page process that dies again at once is not loaded in a loop: the window shows how to close the program', LIMIT, async () => {
  const app = await startApp(makeAppFolder(), { pageMayEnd: true });
  try {
    await loaded(app.session);
    const first = app.pagePids();
    for (const pid of first) process.kill(pid, 'SIGKILL');
    // As soon as the page is loaded again in its next process, that process dies too. (Killed
    // while WebKit still starts it, the whole program ends inside WebKit instead.)
    await eventually(() => /the page was loaded again/.test(app.log()), 'the page to load again', 120000);
    const second = app.pagePids().filter((pid) => !first.includes(pid));
    assert.ok(second.length > 0, 'the page has a new process');
    for (const pid of second) process.kill(pid, 'SIGKILL');
    await eventually(() => /ended again at once/.test(app.log()), 'the program to give up reloading', 120000);
    await sleep(2000);
    assert.deepEqual(app.pagePids(), [], 'no third page process');
    assert.equal((app.log().match(/the page's process ended \(/g) ?? []).length, 2, 'two ends, no third');
    // The way out on the window: its one button closes the program, which ends normally.
    execFileSync('xdotool', ['windowfocus', '--sync', app.windowId(), 'key', 'Return']);
    assert.equal(await app.exitCode(20000), 0);
  } finally {
    await app.stop();
  }
});
