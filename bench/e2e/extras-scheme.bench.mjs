// A 200 MB file of the extras package fetched by the page through the "extras" scheme while a page
// timer that should fire every 10 ms keeps ticking: the fetch's time and throughput, read as a
// stream and as one buffer, beside `cat` of the same file measured in the same run (both from the
// page cache), and the longest gap of the timer. Needs a display (run under Xvfb):
//   DISPLAY=:99 node bench/e2e/extras-scheme.bench.mjs
import { spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';
import { until } from '../../tests/lib/page-actions.mjs';

const MB = 1024 * 1024;
const SIZE = 200 * MB;
const RUNS = 3;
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

// One fetch in the page: `stream` reads the body piece by piece as it arrives (what the transport
// costs), `buffer` awaits arrayBuffer() (what a page holding the whole file costs: the web
// process joins the pieces at the end).
async function fetchOnce(session, mode) {
  // Started in the page and polled: a slow run must not hit the driver's script time-out.
  await session.execute(`window.__bench = null; const mode = arguments[0];
    let last = performance.now(), gap = 0, firstMs = 0;
    const timer = setInterval(() => { const now = performance.now(); gap = Math.max(gap, now - last); last = now; }, 10);
    const t0 = performance.now();
    fetch(window.__TARNWICK__.convertFileSrc('big.bin')).then(async (r) => {
      let bytes = 0;
      if (mode === 'stream') {
        const reader = r.body.getReader();
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          if (!firstMs) firstMs = performance.now() - t0;
          bytes += value.length;
        }
      } else {
        bytes = (await r.arrayBuffer()).byteLength;
      }
      const ms = performance.now() - t0;
      clearInterval(timer);
      window.__bench = { ms, firstMs, gap: Math.max(gap, performance.now() - last), bytes, status: r.status };
    }, (e) => { clearInterval(timer); window.__bench = { error: String(e) }; });
    return 1;`, mode);
  const f = await until(session, 'return window.__bench;', 'the fetch', 600000);
  if (f.status !== 200 || f.bytes !== SIZE) throw new Error(`fetch gave ${f.error ?? f.status}, ${f.bytes} bytes`);
  return f;
}

const app = await startApp(folder);
try {
  catMs();   // into the page cache, as the program's reads will find it
  const cat = [];
  const runs = { stream: [], buffer: [] };
  for (let run = 0; run < RUNS; run++) {
    for (const mode of ['stream', 'buffer']) {
      cat.push(catMs());
      const f = await fetchOnce(app.session, mode);
      runs[mode].push(f);
      console.log(`run ${run + 1} ${mode}: ${f.ms.toFixed(0)} ms (first bytes after ${f.firstMs.toFixed(0)} ms), longest gap ${f.gap.toFixed(0)} ms; cat ${cat.at(-1).toFixed(0)} ms`);
    }
  }
  const catMedian = median(cat);
  console.log(`cat of the same file: median ${catMedian.toFixed(0)} ms, ${(200 / (catMedian / 1000)).toFixed(0)} MiB/s`);
  for (const [mode, list] of Object.entries(runs)) {
    const ms = median(list.map((f) => f.ms));
    console.log(`${mode}: 200 MB through the scheme in ${ms.toFixed(0)} ms (median of ${RUNS}), ${(200 / (ms / 1000)).toFixed(0)} MiB/s; ` +
                `throughput ratio to cat ${(catMedian / ms).toFixed(3)}; longest page timer gap median ${median(list.map((f) => f.gap)).toFixed(0)} ms, ` +
                `worst ${Math.max(...list.map((f) => f.gap)).toFixed(0)} ms (goal: under 100 ms)`);
  }
} finally {
  await app.stop();
  fs.rmSync(folder.root, { recursive: true, force: true });
}
