// The program as a whole: its window, the command bridge from the real page, the plain data file
// and its daily copies, large bodies, the close handshake and the worker switch.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync, execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp, withApp, invoke, writeRunner } from '../lib/app.mjs';

const BIN = process.env.TARNWICK_BIN ?? path.resolve('build/tarnwick');
const X11_CLOSE = process.env.TARNWICK_X11_CLOSE ?? path.resolve('build/tests/x11-close');

// The program's own top-level window: tests run side by side, each with a window titled Tarnwick.
function windowOf(pid) {
  return execFileSync('xdotool', ['search', '--all', '--onlyvisible', '--pid', String(pid), '--name', '^Tarnwick$'], { encoding: 'utf8' }).trim().split('\n')[0];
}

test('the window is titled Tarnwick, 1320x900 inside, and never smaller than 820x600', async (t) => {
  await withApp(t, {}, async ({ session, pid }) => {
    assert.equal(await session.title(), 'Tarnwick');
    assert.deepEqual(await session.execute('return [window.innerWidth, window.innerHeight];'), [1320, 900]);
    const win = windowOf(pid());
    execFileSync('xdotool', ['windowsize', win, '400', '300']);
    // The page sees the resize first, and the window grows back to its minimum once it has
    // handled it: both take longer on a busy machine, so each is waited for.
    const inner = 'return [window.innerWidth, window.innerHeight];';
    const waitFor = async (done) => {
      let size = await session.execute(inner);
      for (const end = Date.now() + 5000; !done(size) && Date.now() < end; size = await session.execute(inner))
        await new Promise((r) => setTimeout(r, 50));
      return size;
    };
    await waitFor(([w, h]) => w !== 1320 || h !== 900);
    const [w, h] = await waitFor(([w, h]) => w >= 820 && h >= 600);
    assert.ok(w >= 820 && h >= 600, `inner size ${w}x${h}`);
    // What a window manager enforces: the minimum size in the window's size hints.
    const hints = execFileSync('xprop', ['-id', win, 'WM_NORMAL_HINTS'], { encoding: 'utf8' });
    assert.match(hints, /minimum size: 820 by 600/);
  });
});

test('the page starts through the bridge into its first view, not memory mode', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    const end = Date.now() + 10000;
    while (!(await session.execute('return document.querySelector("main#app").children.length > 0;')) && Date.now() < end) {
      await new Promise((r) => setTimeout(r, 50));
    }
    const text = await session.execute('return document.querySelector("main#app").textContent;');
    assert.ok(text.trim().length > 0, 'the first view was drawn');
    assert.doesNotMatch(text, /nothing is saved|memory/i);
  });
});

test('save_data and load_data keep a 5 MB text byte for byte, with one daily copy of the first text', async (t) => {
  await withApp(t, {}, async ({ session, folder }) => {
    const file = path.join(folder.dataDir, 'invoices.json');
    assert.equal(await invoke(session, 'data_path'), file);
    assert.equal(await invoke(session, 'load_data'), '');

    const big = await session.execute(`
      let s = '{"version":2,"note":"';
      const chunk = 'Rechnung №42 — ½ € ✓ 請求書 ';
      while (s.length < 5 * 1024 * 1024) s += chunk;
      return s + '"}';`);
    assert.equal(await invoke(session, 'save_data', { json: big, day: '2026-12-17' }), null);
    assert.equal(await invoke(session, 'load_data'), big);
    assert.equal(fs.readFileSync(file, 'utf8'), big);
    assert.ok(!fs.existsSync(path.join(folder.dataDir, 'backups')), 'the first save has nothing to copy');

    await invoke(session, 'save_data', { json: '{"second":1}', day: '2026-12-17' });
    await invoke(session, 'save_data', { json: '{"third":1}', day: '2026-12-17' });
    assert.equal(fs.readFileSync(path.join(folder.dataDir, 'backups', 'invoices-2026-12-17.json'), 'utf8'), big);
    assert.equal(fs.readFileSync(file, 'utf8'), '{"third":1}');
  });
});

test('export_file receives a 50 MiB body intact while the window keeps answering', async (t) => {
  await withApp(t, {}, async ({ session, folder }) => {
    const result = await session.evaluate(`async () => {
      const bytes = new Uint8Array(50 * 1024 * 1024);
      let x = 2463534242;
      for (let i = 0; i < bytes.length; i++) { x ^= x << 13; x ^= x >>> 17; x ^= x << 5; bytes[i] = x & 255; }
      const digest = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
        .map((b) => b.toString(16).padStart(2, '0')).join('');
      let answered = 0, longest = 0, running = true;
      const pings = (async () => {
        while (running) {
          const t0 = performance.now();
          await window.__TARNWICK__.invoke('data_path');
          longest = Math.max(longest, performance.now() - t0);
          answered++;
        }
      })();
      const name = await window.__TARNWICK__.invoke('export_file', bytes, { headers: { 'x-file-name': 'Big export ½.zip' } });
      running = false;
      await pings;
      return { name, digest, answered, longest };
    }`);
    assert.equal(result.name, 'Big export ½.zip');
    const written = fs.readFileSync(path.join(folder.dataDir, 'Templates', 'Big export ½.zip'));
    assert.equal(crypto.createHash('sha256').update(written).digest('hex'), result.digest);
    assert.ok(result.answered > 3, `only ${result.answered} small calls answered during the upload`);
  });
});

test('a call without the right key runs nothing', async (t) => {
  await withApp(t, {}, async ({ session, folder }) => {
    const outcome = await session.evaluate(`async () => {
      try {
        const res = await fetch('ipc://localhost/save_data', {
          method: 'POST',
          headers: { 'content-type': 'application/json', 'x-tarnwick-key': '00000000000000000000' },
          body: JSON.stringify({ json: 'stolen', day: '2026-12-17' }),
        });
        return 'status ' + res.status;
      } catch (e) { return 'rejected'; }
    }`);
    assert.notEqual(outcome, 'status 200');
    assert.ok(!fs.existsSync(path.join(folder.dataDir, 'invoices.json')));
  });
});

test('unknown names and bad arguments answer the bridge sentences', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    for (const [cmd, args, want] of [
      ['Load_data', {}, 'Command Load_data not found'],
      ['load_data ', {}, 'Command load_data  not found'],
      ['save_data', { json: '{}' }, 'invalid args `day` for command `save_data`: command save_data missing required key day'],
      ['export_file', { name: 'x' }, 'Expected file contents.'],
      ['open_mail', { url: 'https://example.org' }, 'Only mailto: links can be opened.'],
    ]) {
      await assert.rejects(invoke(session, cmd, args), (e) => { assert.equal(e.message, want); return true; }, cmd);
    }
  });
});

test('save_pdf, show_pdf and open_mail reach the file manager and mail handler with argument lists', async (t) => {
  await withApp(t, {}, async ({ session, folder, launches }) => {
    const name = await invoke(session, 'save_pdf', { filename: 'INV 1/2: March.pdf', bytes: [37, 80, 68, 70], folder: null });
    assert.equal(name, 'INV 1 2  March.pdf');
    assert.equal(fs.readFileSync(path.join(folder.dataDir, 'Invoices', name), 'latin1'), '%PDF');
    await invoke(session, 'show_pdf', { filename: 'INV 1/2: March.pdf', folder: 'Invoices' });
    // Each launch is a process of its own: the next one starts after this one is recorded, so
    // the list's order is the calls' order and not the order two processes happened to run in.
    const shown = Date.now() + 5000;
    while (launches().length < 1 && Date.now() < shown) await new Promise((r) => setTimeout(r, 50));
    const url = 'mailto:a@b.example?subject=Invoice%201&body=Hello';
    assert.equal(await invoke(session, 'open_mail', { url }), null);
    const end = Date.now() + 5000;
    while (launches().length < 2 && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
    assert.deepEqual(launches(), [['xdg-open', path.join(folder.dataDir, 'Invoices')], ['xdg-open', url]]);
  });
});

test('closing the window hands the request to the page, which closes it, and the program exits 0', async (t) => {
  const folder = makeAppFolder();
  const app = await startApp(folder);
  try {
    // The page's close guard answers the request itself; a close it did not see would only end
    // the program through the native fallback for a hung page, five seconds later.
    const asked = Date.now();
    execFileSync(X11_CLOSE, ['Tarnwick', String(app.pid())]);
    assert.equal(await app.exitCode(60000), 0);
    assert.ok(Date.now() - asked < 4000, 'the page closed the window itself');
  } finally {
    await app.stop();
  }
});

test('"--ai-mask" runs the worker without a display; any other spelling starts the program', async (t) => {
  const folder = makeAppFolder();
  const env = { ...process.env, HOME: folder.home };
  delete env.DISPLAY;
  const worker = spawnSync(path.join(folder.app, 'tarnwick'), ['--ai-mask'], { env, input: '', encoding: 'utf8', timeout: 10000 });
  assert.equal(worker.status, 2);
  assert.equal(worker.stderr.trim().split('\n').length, 1);
  assert.deepEqual(fs.readdirSync(folder.app).sort(), ['run.sh', 'tarnwick'], 'the worker touched no data folder');

  for (const args of [['x', '--ai-mask'], ['--AI-MASK']]) {
    writeRunner(folder, args);
    await withApp(t, { folder }, async ({ session }) => {
      assert.equal(await session.title(), 'Tarnwick');
    });
  }
});
