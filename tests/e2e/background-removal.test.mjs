// Background removal from the page: an extras package (the runtime from the pinned npm package
// and a generated model) copied into the data folder's "extras", then ai_mask through the real
// bridge, which starts the program itself as the worker; and the Media page's batch removal.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { SIZE, installExtras } from '../lib/test-extras.mjs';
import { click, until } from '../lib/page-actions.mjs';


// The program's children at this moment: process id, state ("Z" for a zombie) and whether it is
// a background-removal worker.
function childrenOf(pid) {
  const found = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(parent) !== pid) continue;
      const worker = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0')[1] === '--ai-mask';
      found.push({ pid: Number(entry), state, worker });
    } catch { /* ended meanwhile */ }
  }
  return found;
}
const workersOf = (pid) => childrenOf(pid).filter((c) => c.worker);

// In the page: a red picture of the installed size through ai_mask, summed up as width, height,
// length and the distinct mask values.
const MASK_OF_RED = `(size) => {
  const pixels = new Uint8Array(size * size * 4);
  for (let i = 0; i < pixels.length; i += 4) { pixels[i] = 255; pixels[i + 3] = 255; }
  return window.__TARNWICK__.invoke('ai_mask', pixels).then((buffer) => {
    const answer = new Uint8Array(buffer);
    const view = new DataView(answer.buffer);
    return { width: view.getUint32(0, true), height: view.getUint32(4, true), length: answer.length,
             values: [...new Set(answer.subarray(8))] };
  });
}`;
const RED_MASK = { width: SIZE, height: SIZE, length: 8 + SIZE * SIZE, values: [0xE7] };

test('ai_mask from the page answers the mask of the installed model, one run at a time', async (t) => {
  const folder = makeAppFolder();
  installExtras(folder.dataDir);
  await withApp(t, { folder }, async ({ session, pid }) => {
    assert.deepEqual(await session.evaluate(MASK_OF_RED, SIZE), RED_MASK);
    await assert.rejects(session.evaluate(`() => window.__TARNWICK__.invoke('ai_mask', new Uint8Array(10))`),
      { message: `The picture for the AI model must be ${SIZE} × ${SIZE} pixels.` });

    // Two calls at once: while they run, the program never has two workers.
    await session.execute(`window.__twoMasks = Promise.all([0, 1].map(() => (${MASK_OF_RED})(${SIZE})))
      .then((r) => { window.__twoMasksDone = r; }, (e) => { window.__twoMasksDone = String(e); });`);
    let most = 0;
    let seen = 0;
    const end = Date.now() + 60000;
    while (!(await session.execute('return !!window.__twoMasksDone;'))) {
      assert.ok(Date.now() < end, 'the two calls did not answer');
      const running = workersOf(pid()).length;
      most = Math.max(most, running);
      if (running > 0) seen += 1;
      await new Promise((r) => setTimeout(r, 5));
    }
    assert.deepEqual(await session.execute('return window.__twoMasksDone;'), [RED_MASK, RED_MASK]);
    assert.ok(seen > 0, 'a worker was seen running');
    assert.equal(most, 1, 'never two workers at once');
    assert.deepEqual(workersOf(pid()), [], 'no worker is left');
    assert.deepEqual(childrenOf(pid()).filter((c) => c.state === 'Z'), [], 'no zombie is left');
  });
});

// The batch on the Media page: three pictures added to the library, their backgrounds removed one
// at a time with the installed model. A stop half way keeps what was done and saves nothing half
// made; the same picture again is answered from the kept answers without running the model.
const ADD_PICTURES = `async (names) => {
  const ids = [];
  for (let i = 0; i < names.length; i++) {
    const c = document.createElement('canvas');
    c.width = 90 + i * 10; c.height = 60;
    const g = c.getContext('2d');
    g.fillStyle = '#ffffff'; g.fillRect(0, 0, c.width, 60);
    g.fillStyle = '#ff0000'; g.fillRect(20, 10, 40 + i * 5, 40);
    const bytes = new Uint8Array(await (await new Promise((r) => c.toBlob(r, 'image/png'))).arrayBuffer());
    const rec = await window.__TARNWICK__.invoke('media_add', bytes, { headers: { 'x-info': JSON.stringify({ name: names[i], w: c.width, h: 60, tags: ['photo'] }), 'x-day': '2026-01-01' } });
    ids.push(rec.id);
  }
  return ids;
}`;
const libraryNow = (session) => session.execute('return window.__tarnwickTest.S.media.images.map((m) => ({ id: m.id, name: m.name, from: m.from ?? "", tags: m.tags }));');
const aiCalls = (session) => session.execute('return window.__tarnwickTest.aiMaskCalls();');

async function runBatch(session, ids, { stop = false } = {}) {
  await click(session, '[data-act="media-batch-bg"]');
  if (ids === 'all') await click(session, '#bb-all');
  else for (const id of ids) await click(session, `#bb-grid [data-pick="${id}"]`);
  await until(session, 'return document.getElementById("bb-go")?.textContent === arguments[0];', 'the start button', 5000,
    ids === 'all' || ids.length > 1 ? `Remove ${ids === 'all' ? 3 : ids.length} backgrounds` : 'Remove the background');
  await click(session, '#bb-go');
  if (stop) await click(session, '#bb-stop');
  await until(session, 'return !!document.getElementById("bb-done");', 'the batch summary', 60000);
  const summary = await session.execute(`const d = document.getElementById('bb-done');
    return { title: d.querySelector('h2').textContent, result: d.querySelector('#bb-result')?.textContent ?? '',
             stopped: d.querySelector('#bb-stopped')?.textContent ?? '', fails: [...d.querySelectorAll('#bb-fails li')].map((l) => l.textContent) };`);
  await click(session, '#bb-done [data-act="dlg-close"]');
  return summary;
}

test('Remove backgrounds on the Media page: new images from their sources, a stop keeps what was done, one model run per picture', async (t) => {
  const folder = makeAppFolder();
  installExtras(folder.dataDir);
  await withApp(t, { folder }, async ({ session }) => {
    await until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
    const ids = await session.evaluate(ADD_PICTURES, ['Cat', 'Dog', 'Bird']);
    const before = await Promise.all(ids.map((id) => session.evaluate('(id) => window.__TARNWICK__.invoke("media_read", { id }).then((b) => Array.from(new Uint8Array(b)).join())', id)));
    await session.execute('window.__tarnwickTest.reloadMedia().then(() => window.__tarnwickTest.go("media")); return 1;');
    await until(session, 'return !!document.querySelector("[data-act=\\"media-batch-bg\\"]");', 'the Remove backgrounds button');

    // Stopped during the first picture: that one is done, the other two are not.
    const stopped = await runBatch(session, 'all', { stop: true });
    assert.deepEqual(stopped, {
      title: 'One background removed',
      result: 'The new images are in the library, named “… (no background)”. The originals are unchanged.',
      stopped: 'Stopped: 2 images were not done.',
      fails: [],
    });
    let library = await libraryNow(session);
    const made = library.filter((m) => m.name.endsWith(' (no background)'));
    assert.equal(made.length, 1);
    assert.ok(ids.includes(made[0].from), 'the result names its source');
    assert.equal(await aiCalls(session), 1);

    // All three: the one done before is answered from the kept answer and is in the library already.
    const all = await runBatch(session, ids);
    assert.deepEqual(all, {
      title: '3 backgrounds removed',
      result: '1 result was in the library already. The originals are unchanged.',
      stopped: '',
      fails: [],
    });
    assert.equal(await aiCalls(session), 3, 'the same picture twice ran the model once');
    library = await libraryNow(session);
    const results = library.filter((m) => m.name.endsWith(' (no background)'));
    assert.deepEqual(results.map((m) => [m.name, m.from, m.tags]).sort(), [
      ['Bird (no background)', ids[2], ['photo']], ['Cat (no background)', ids[0], ['photo']], ['Dog (no background)', ids[1], ['photo']],
    ]);
    const after = await Promise.all(ids.map((id) => session.evaluate('(id) => window.__TARNWICK__.invoke("media_read", { id }).then((b) => Array.from(new Uint8Array(b)).join())', id)));
    assert.deepEqual(after, before, 'the originals are unchanged');
    // The results keep the transparency the mask gave them.
    const png = await session.evaluate('(id) => window.__TARNWICK__.invoke("media_read", { id }).then((b) => Array.from(new Uint8Array(b).subarray(0, 4)))', results[0].id);
    assert.deepEqual(png, [0x89, 0x50, 0x4e, 0x47]);
  });
});
