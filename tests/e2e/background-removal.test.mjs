// Background removal from the page: an extras package (the runtime from the pinned npm package
// and a generated model) copied into the data folder's "extras", then ai_mask through the real
// bridge, which starts the program itself as the worker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, withApp } from '../lib/app.mjs';

const MAKE_MODEL = process.env.TARNWICK_MAKE_ONNX_MODEL ?? path.resolve('build/tests/make-onnx-model');
const RUNTIME = process.env.TARNWICK_TEST_ORT ?? path.resolve('.cache/onnxruntime/libonnxruntime.so.1');
const SIZE = 64;

function installExtras(dataDir) {
  const extras = path.join(dataDir, 'extras');
  fs.mkdirSync(path.join(extras, 'runtime'), { recursive: true });
  fs.copyFileSync(RUNTIME, path.join(extras, 'runtime', 'libonnxruntime.so.1'));
  execFileSync(MAKE_MODEL, [path.join(extras, 'model.onnx'), 'red', String(SIZE)]);
  fs.writeFileSync(path.join(extras, 'extras.json'), JSON.stringify({
    format: 'tarnwick-extras',
    name: 'Test extras',
    background: { size: SIZE, memoryMb: 1, model: 'model.onnx', native: { linux: 'runtime/libonnxruntime.so.1' } },
  }));
}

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
