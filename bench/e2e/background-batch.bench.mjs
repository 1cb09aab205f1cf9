// Removing backgrounds in a batch on the Media page, with the generated test model: the time per
// picture of the whole batch (reading the picture, the model's square, the mask, trimming,
// encoding, adding the result) against the floor of one ai_mask call on its own, measured in the
// same run; the difference is the batch's own cost per picture. Needs a display, the runtime and
// the model writer (as the end-to-end tests):
//   DISPLAY=:95 TARNWICK_BIN=build/tarnwick TARNWICK_MAKE_ONNX_MODEL=build/tests/make-onnx-model \
//     node bench/e2e/background-batch.bench.mjs [pictures]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';
import { click, until } from '../../tests/lib/page-actions.mjs';

const COUNT = Number(process.argv[2] ?? 12);
const SIZE = 256;
const MAKE_MODEL = process.env.TARNWICK_MAKE_ONNX_MODEL ?? path.resolve('build/tests/make-onnx-model');
const RUNTIME = process.env.TARNWICK_TEST_ORT ?? path.resolve('.cache/onnxruntime/libonnxruntime.so.1');

const folder = makeAppFolder();
const extras = path.join(folder.dataDir, 'extras');
fs.mkdirSync(path.join(extras, 'runtime'), { recursive: true });
fs.copyFileSync(RUNTIME, path.join(extras, 'runtime', 'libonnxruntime.so.1'));
execFileSync(MAKE_MODEL, [path.join(extras, 'model.onnx'), 'red', String(SIZE)]);
fs.writeFileSync(path.join(extras, 'extras.json'), JSON.stringify({
  format: 'tarnwick-extras', name: 'Bench extras',
  background: { size: SIZE, memoryMb: 1, model: 'model.onnx', native: { linux: 'runtime/libonnxruntime.so.1' } },
}));

const app = await startApp(folder);
try {
  const { session } = app;
  await until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the page', 60000);
  // Distinct photos of 1200 × 800, so no answer is reused.
  const ids = await session.evaluate(`async (count) => {
    const ids = [];
    const c = document.createElement('canvas');
    c.width = 1200; c.height = 800;
    const g = c.getContext('2d');
    for (let i = 0; i < count; i++) {
      g.fillStyle = 'hsl(' + (i * 29) + ', 60%, 70%)'; g.fillRect(0, 0, 1200, 800);
      g.fillStyle = '#f00'; g.fillRect(200 + i * 10, 150, 600, 500);
      const bytes = new Uint8Array(await (await new Promise((r) => c.toBlob(r, 'image/jpeg', 0.9))).arrayBuffer());
      ids.push((await window.__TARNWICK__.invoke('media_add', bytes, { headers: { 'x-info': JSON.stringify({ name: 'Photo ' + i, w: 1200, h: 800 }), 'x-day': '2026-01-01' } })).id);
    }
    return ids;
  }`, COUNT);

  // The floor: ai_mask on its own, on distinct squares of the model's size.
  const floor = await session.evaluate(`async (size, runs) => {
    const times = [];
    for (let i = 0; i < runs; i++) {
      const px = new Uint8Array(size * size * 4).fill(i * 17 + 3);
      const t0 = performance.now();
      await window.__TARNWICK__.invoke('ai_mask', px);
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return times[Math.floor(times.length / 2)];
  }`, SIZE, 7);

  await session.execute('window.__tarnwickTest.reloadMedia().then(() => window.__tarnwickTest.go("media")); return 1;');
  await click(session, '[data-act="media-batch-bg"]');
  await click(session, '#bb-all');
  const t0 = Date.now();
  await click(session, '#bb-go');
  await until(session, 'return !!document.getElementById("bb-done");', 'the batch to finish', 600000);
  const total = Date.now() - t0;
  const title = await session.execute('return document.querySelector("#bb-done h2").textContent;');
  const per = total / ids.length;
  console.log(`${title} (${ids.length} photos of 1200 × 800, model side ${SIZE})`);
  console.log(`batch per picture: ${per.toFixed(0)} ms; floor, one ai_mask call: ${floor.toFixed(0)} ms (median of 7)`);
  console.log(`overhead per picture outside ai_mask: ${(per - floor).toFixed(0)} ms; ratio ${(per / floor).toFixed(2)}`);
} finally {
  await app.stop();
  fs.rmSync(folder.root, { recursive: true, force: true });
}
