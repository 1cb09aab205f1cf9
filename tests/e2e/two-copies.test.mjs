// Two copies of the program on one data folder (two people on one computer, or a shared drive):
// the first holds the folder, the second shows who does and saves nothing, and whichever way the
// first ends (closed, or killed in the middle of a save) the next start takes the folder over
// and opens it normally.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { invoke, makeAppFolder, startApp } from '../lib/app.mjs';
import { click, sleep, typeInto, until } from '../lib/page-actions.mjs';

const X11_CLOSE = process.env.TARNWICK_X11_CLOSE ?? path.resolve('build/tests/x11-close');

/**
 * A shared data folder and two program folders whose data-location.txt names it; `t.after`
 * removes all three (each program folder holds a copy of the program).
 */
function twoCopies(t) {
  const shared = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-shared-'));
  const files = { 'data-location.txt': shared };
  const copies = { shared, first: makeAppFolder({ files }), second: makeAppFolder({ files }) };
  t.after(() => {
    for (const dir of [shared, copies.first.root, copies.second.root]) fs.rmSync(dir, { recursive: true, force: true });
  });
  return copies;
}

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
const heldNote = (session) => until(session, 'return document.getElementById("held-note")?.textContent;', 'the note naming the holder');

async function stopQuietly(app) {
  try { await app.stop(); } catch { /* the program is gone already */ }
}

// Saves the workspace text through the page's bridge: resolves null or rejects with the sentence.
const save = (session, json) => invoke(session, 'save_data', { json, day: '2026-12-18' });

test('the second copy shows who holds the folder and saves nothing; after the first closes the next start takes over', async (t) => {
  const { shared, first, second } = twoCopies(t);
  const a = await startApp(first);
  let b = null;
  try {
    await loaded(a.session);
    assert.equal(await save(a.session, '{"from":"first"}'), null);

    b = await startApp(second);
    await loaded(b.session);
    const note = await heldNote(b.session);
    assert.match(note, new RegExp(`Tarnwick on ${os.hostname()} \\(process ${a.pid()}, started \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d UTC\\) is using this data folder`));
    // Everything is shown, nothing is saved: the page is in memory mode and the native side
    // refuses a write sent anyway, naming the holder.
    assert.deepEqual(await b.session.execute('const S = window.__tarnwickTest.S; return [S.memory, S.local === null];'), [true, true]);
    await assert.rejects(save(b.session, '{"from":"second"}'), /is using this data folder, so nothing is saved here\./);
    assert.equal(fs.readFileSync(path.join(shared, 'invoices.json'), 'utf8'), '{"from":"first"}');
    // The first copy goes on saving meanwhile.
    assert.equal(await save(a.session, '{"from":"first","again":true}'), null);

    // The first copy's window is closed as a person closes it.
    execFileSync(X11_CLOSE, ['Tarnwick', String(a.pid())]);
    assert.equal(await a.exitCode(60000), 0, 'the first copy ended');
    await stopQuietly(a);
    await stopQuietly(b);
    b = await startApp(second);
    await loaded(b.session);
    assert.equal(await b.session.execute('return document.getElementById("held-note");'), null);
    assert.equal(await b.session.execute('return window.__tarnwickTest.S.memory;'), false);
    assert.equal(await save(b.session, '{"from":"second"}'), null);
    assert.equal(fs.readFileSync(path.join(shared, 'invoices.json'), 'utf8'), '{"from":"second"}');
  } finally {
    await stopQuietly(a);
    if (b) await stopQuietly(b);
  }
});

const ADMIN_PW = 'harbour lights 42';
const onCard = (session) => until(session, 'return document.body.classList.contains("locked") && !document.getElementById("lock").hidden && document.getElementById("lk-form")?.dataset.mode;',
  'the sign-in card', 30000);
const signedInAndLoaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");',
  'the data to show after signing in', 30000);

/** Every temporary below `dir`, as a path relative to it. */
const temporariesUnder = (dir) => fs.readdirSync(dir, { recursive: true }).filter((n) => String(n).endsWith('.tmp'));

/**
 * The folders the kill rounds run on: what a copy does before it saves (a protected folder is
 * protected by the first copy once, and signed in to as a person does on every start), the
 * workspace each save writes, and whether a workspace read back is one of them.
 */
const KILL_FOLDERS = [
  {
    kind: 'plain',
    delays: [0, 120, 400],
    async enter(session) {
      await loaded(session);
    },
    workspace: (n, pad) => JSON.stringify({ n, pad }),
    after: '{"after":"kill"}',
    whole: (text, pad) => text === '' || text === '{"after":"kill"}' || JSON.parse(text).pad === pad,
  },
  {
    kind: 'protected',
    delays: [0, 150, 500],
    async enter(session, first) {
      if (first) {
        await loaded(session);
        await invoke(session, 'vault_setup', { name: 'Ann Admin', password: ADMIN_PW });
        return;
      }
      assert.equal(await onCard(session), 'signin');
      await typeInto(session, '#lk-pass', ADMIN_PW, { clear: true });
      await click(session, '#lk-go');
      await signedInAndLoaded(session);
    },
    workspace: (n, pad) => JSON.stringify({
      version: 2, issuers: [{ id: 'a', name: 'A Co' }], clients: [], documents: [], persons: [],
      invoices: [{ id: 'i1', issuerId: 'a', number: `A-${n}`, status: 'draft', notes: pad }],
    }),
    after: JSON.stringify({
      version: 2, issuers: [{ id: 'a', name: 'A Co' }], clients: [], documents: [], persons: [],
      invoices: [{ id: 'i1', issuerId: 'a', number: 'A-after', status: 'draft', notes: 'after the kill' }],
    }),
    whole(text, pad) {
      const data = JSON.parse(text);
      if (!data.invoices.length) return true;   // nothing saved yet
      const notes = data.invoices[0].notes;
      return data.issuers[0]?.name === 'A Co' && (notes === pad || notes === 'after the kill');
    },
  },
];

for (const kind of KILL_FOLDERS) {
  test(`a copy killed at any moment of its saves leaves a ${kind.kind} folder the next copy opens normally`, { timeout: 600000 }, async (t) => {
    const { shared, first, second } = twoCopies(t);
    const pad = 'x'.repeat(300000);
    for (const [round, delay] of kind.delays.entries()) {
      const a = await startApp(first);
      let b = null;
      try {
        await kind.enter(a.session, round === 0);
        // Saves in a loop, never awaited by the test; the program is killed in the middle.
        await a.session.execute(`
          const workspace = ${kind.workspace.toString()};
          (async () => {
            for (let n = 0; ; n++)
              await window.__TARNWICK__.invoke('save_data', { json: workspace(n, arguments[0]), day: '2026-12-18' });
          })();
          return true;`, pad);
        await sleep(delay);
        process.kill(a.pid(), 'SIGKILL');
        await stopQuietly(a);

        b = await startApp(second);
        await kind.enter(b.session, false);
        assert.equal(await b.session.execute('return document.getElementById("held-note");'), null, `after a kill at ${delay} ms`);
        // The data is whole: as before this round, or one of the killed copy's saves.
        const text = await invoke(b.session, 'load_data');
        assert.ok(kind.whole(text, pad), `the data after a kill at ${delay} ms: ${text.slice(0, 80)}`);
        await save(b.session, kind.after);
        if (kind.kind === 'protected') {
          const log = await invoke(b.session, 'vault_log');
          assert.deepEqual([log.ok, log.problems], [true, []], `the activity log after a kill at ${delay} ms`);
        }
        // The copy that took the folder over removed the killed copy's temporaries.
        assert.deepEqual(temporariesUnder(shared), [], `temporaries after a kill at ${delay} ms`);
      } finally {
        await stopQuietly(a);
        if (b) await stopQuietly(b);
      }
    }
  });
}
