// A 200 MB file of the extras package fetched by the page through the "extras" scheme while a page
// timer that should fire every 10 ms keeps ticking: the fetch's time and throughput, beside
// `cat` of the same file measured in the same run (both from the page cache), and the longest gap
// of the timer. Needs a display (run under Xvfb):
//   DISPLAY=:99 node bench/e2e/extras-scheme.bench.mjs
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';
import { until } from '../../tests/lib/page-actions.mjs';

const MB = 1024 * 1024;
const SIZE = 200 * MB;
const RUNS = 5;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const folder = makeAppFolder({ files: { 'extras/extras.json': JSON.stringify({ format: 'tarnwick-extras', name: 'Bench' }) } });
const big = path.join(folder.app, 'extras', 'big.bin');
const fd = fs.openSync(big, 'w');
for (let done = 0; done < SIZE; done += 8 * MB) fs.writeSync(fd, crypto.randomBytes(Math.min(8 * MB, SIZE - done)));
fs.closeSync(fd);

function catMs() {
  const t0 = process.hrtime.bigint();
  const r = spawnSync('sh', ['-c', `cat '${big}' > /dev/null`]);
  if (r.status !== 0) throw new Error('cat failed');
  return Number(process.hrtime.bigint() - t0) / 1e6;
}

const app = await startApp(folder);
try {
  catMs();   // into the page cache, as the program's reads will find it
  const cat = [], fetches = [];
  for (let run = 0; run < RUNS; run++) {
    cat.push(catMs());
    // Started in the page and polled: a slow run must not hit the driver's script time-out.
    await app.session.execute(`window.__bench = null;
      let last = performance.now(), gap = 0;
      const timer = setInterval(() => { const now = performance.now(); gap = Math.max(gap, now - last); last = now; }, 10);
      const t0 = performance.now();
      fetch(window.__TARNWICK__.convertFileSrc('big.bin')).then(async (r) => {
        const bytes = (await r.arrayBuffer()).byteLength;
        const ms = performance.now() - t0;
        clearInterval(timer);
        window.__bench = { ms, gap: Math.max(gap, performance.now() - last), bytes, status: r.status };
      }, (e) => { clearInterval(timer); window.__bench = { error: String(e) }; });
      return 1;`);
    fetches.push(await until(app.session, 'return window.__bench;', 'the fetch', 600000));
    const f = fetches.at(-1);
    if (f.status !== 200 || f.bytes !== SIZE) throw new Error(`fetch gave ${f.error ?? f.status}, ${f.bytes} bytes`);
    console.log(`run ${run + 1}: ${f.ms.toFixed(0)} ms, longest gap ${f.gap.toFixed(0)} ms; cat ${cat.at(-1).toFixed(0)} ms`);
  }
  const fetchMs = median(fetches.map((f) => f.ms));
  const catMedian = median(cat);
  console.log(`200 MB extras file through the scheme (median of ${RUNS}): ${fetchMs.toFixed(0)} ms, ${(200 / (fetchMs / 1000)).toFixed(0)} MiB/s`);
  console.log(`cat of the same file: ${catMedian.toFixed(0)} ms, ${(200 / (catMedian / 1000)).toFixed(0)} MiB/s`);
  console.log(`throughput ratio (scheme / cat): ${(catMedian / fetchMs).toFixed(3)} (the scheme takes ${(fetchMs / catMedian).toFixed(1)}x as long)`);
  console.log(`longest page timer gap: median ${median(fetches.map((f) => f.gap)).toFixed(0)} ms, worst ${Math.max(...fetches.map((f) => f.gap)).toFixed(0)} ms (goal: under 100 ms)`);
} finally {
  await app.stop();
  fs.rmSync(folder.root, { recursive: true, force: true });
}
