// The command bridge in the real program: round trip of a small command, a 50 MiB raw body, and
// the longest stall of the window while that body travels. Needs a display (run under Xvfb):
//   DISPLAY=:99 node bench/e2e/bridge.bench.mjs
// The page clock has 1 ms resolution, so small calls are timed in batches of 200.
import { startApp } from '../../tests/lib/app.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const app = await startApp();
try {
  const perCall = await app.session.evaluate(`async () => {
    const out = [];
    for (let batch = 0; batch < 25; batch++) {
      const t0 = performance.now();
      for (let i = 0; i < 200; i++) await window.__TARNWICK__.invoke('data_path');
      out.push((performance.now() - t0) / 200);
    }
    return out;
  }`);
  console.log(`small command round trip: median ${median(perCall).toFixed(3)} ms (25 batches of 200)`);

  const runs = [];
  for (let run = 0; run < 5; run++) {
    runs.push(await app.session.evaluate(`async () => {
      const bytes = new Uint8Array(50 * 1024 * 1024).fill(7);
      // A timer that should fire every 10 ms shows how long the main loop was held.
      let last = performance.now(), stall = 0;
      const timer = setInterval(() => { const now = performance.now(); stall = Math.max(stall, now - last); last = now; }, 10);
      const t0 = performance.now();
      await window.__TARNWICK__.invoke('export_file', bytes, { headers: { 'x-file-name': 'bench.bin' } });
      const ms = performance.now() - t0;
      clearInterval(timer);
      return { ms, stall };
    }`));
  }
  const ms = median(runs.map((r) => r.ms));
  console.log(`50 MiB raw body (export_file, written to disk): median ${ms.toFixed(0)} ms, ${(50 / (ms / 1000)).toFixed(0)} MiB/s`);
  console.log(`longest page timer gap during the upload: median ${median(runs.map((r) => r.stall)).toFixed(0)} ms, worst ${Math.max(...runs.map((r) => r.stall)).toFixed(0)} ms`);

  const storage = await app.session.evaluate(`async () => {
    let text = '{"version":2,"invoices":[';
    while (text.length < 20 * 1024 * 1024) text += '{"id":"lz4k2x9a1b","number":"INV-2026-0042","notes":"Thank you for your business."},';
    text += '{}]}';
    const save = [], load = [];
    for (let run = 0; run < 7; run++) {
      let t0 = performance.now();
      await window.__TARNWICK__.invoke('save_data', { json: text, day: '2026-12-17' });
      save.push(performance.now() - t0);
      t0 = performance.now();
      const back = await window.__TARNWICK__.invoke('load_data');
      load.push(performance.now() - t0);
      if (back.length !== text.length) throw new Error('load_data gave back another text');
    }
    return { save, load };
  }`);
  console.log(`save_data of a 20 MB workspace from the page: median ${median(storage.save).toFixed(0)} ms`);
  console.log(`load_data of a 20 MB workspace into the page: median ${median(storage.load).toFixed(0)} ms`);
} finally {
  await app.stop();
}
