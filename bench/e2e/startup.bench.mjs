// Start-up of the real program with a 10,000-invoice workspace: from the process start to the
// first drawing of the loaded data (the page's "tarnwick-ready" mark), where the time goes inside
// the page, and the same start with an empty data folder (what no data changes). The floor is a
// bare WebKitGTK window that loads a tiny page (bench/floor/bare_window.c, built with the
// benchmarks), started in the same runs: process start to its first drawn frame. Memory is the
// sum of the peak resident sizes of the processes (the program or the bare window and the
// webview's processes under it), read once the view is drawn. Needs a display (run under Xvfb):
//   DISPLAY=:99 TARNWICK_BIN=build/tarnwick node bench/e2e/startup.bench.mjs [runs]
// TARNWICK_BARE_WINDOW names the floor's executable (default build/bench/bench_bare_window).
// Each run gets a fresh program folder, so the webview's caches start cold every time.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';
import { INVOICES, median, workspaceText } from './workspace-data.mjs';

const RUNS = Number(process.argv[2] ?? 5);
const BARE = process.env.TARNWICK_BARE_WINDOW ?? path.resolve('build/bench/bench_bare_window');

/** The process ids of `root` and every process below it, from /proc. */
function family(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const out = [root];
  for (let i = 0; i < out.length; i++) for (const [pid, ppid] of parents) if (ppid === out[i]) out.push(pid);
  return out;
}

/** The sum of the peak resident sizes (VmHWM) of `root` and the processes below it, in MiB. */
function peakMiB(root) {
  let kib = 0;
  for (const pid of family(root)) {
    try {
      const line = fs.readFileSync(`/proc/${pid}/status`, 'utf8').split('\n').find((l) => l.startsWith('VmHWM:'));
      if (line) kib += Number(line.split(/\s+/)[1]);
    } catch { /* gone */ }
  }
  return kib / 1024;
}

/** Starts the bare window once: process start to its first drawn frame, and its memory then. */
async function bareOnce() {
  const child = spawn('sh', ['-c', `date +%s%N; exec "${BARE}" --stay`], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = [];
  let buffer = '';
  await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('The bare window drew nothing within 60 s.')), 60000);
    child.stdout.on('data', (d) => {
      buffer += d;
      const parts = buffer.split('\n');
      buffer = parts.pop();
      lines.push(...parts);
      if (lines.length >= 2) { clearTimeout(timer); resolve(); }
    });
    child.on('exit', () => { clearTimeout(timer); reject(new Error('The bare window ended early.')); });
  });
  // Its page is drawn; the webview's processes have settled into what a shown page needs.
  await new Promise((r) => setTimeout(r, 500));
  const memory = peakMiB(child.pid);
  child.removeAllListeners('exit');
  child.kill('SIGTERM');
  return { total: Number(lines[1]) - Number(lines[0]) / 1e6, memory };
}

const text = workspaceText(INVOICES);
console.log(`workspace: ${INVOICES} invoices, ${(Buffer.byteLength(text) / 1048576).toFixed(1)} MiB`);

/** Starts the program on a data folder holding `files` once; the times of that start. */
async function startOnce(files, invoices) {
  const folder = makeAppFolder({ files });
  // The wrapper notes the wall clock just before the program starts.
  fs.writeFileSync(path.join(folder.app, 'run.sh'),
    `#!/bin/sh\ndate +%s%N > "${folder.root}/started"\necho $$ > "${folder.root}/pid"\nexec "${folder.app}/tarnwick" "$@"\n`, { mode: 0o755 });
  const app = await startApp(folder);
  try {
    const marks = await app.session.evaluate(`async () => {
      while (!performance.getEntriesByName('tarnwick-ready').length) await new Promise((r) => setTimeout(r, 5));
      const nav = performance.getEntriesByType('navigation')[0];
      return { origin: performance.timeOrigin, ready: performance.getEntriesByName('tarnwick-ready')[0].startTime,
        domReady: nav ? nav.domContentLoadedEventEnd : 0, count: window.__tarnwickTest?.S.invoices.length,
        steps: performance.getEntriesByType('mark').filter((m) => m.name.startsWith('tarnwick:'))
          .map((m) => [m.name.slice('tarnwick:'.length), m.startTime]) };
    }`);
    if (marks.count !== invoices) throw new Error(`The page loaded ${marks.count} invoices.`);
    const started = Number(fs.readFileSync(path.join(folder.root, 'started'), 'utf8').trim()) / 1e6;
    await new Promise((r) => setTimeout(r, 500));
    return { total: marks.origin + marks.ready - started, toPage: marks.origin - started, domReady: marks.domReady,
      ready: marks.ready, steps: marks.steps, memory: peakMiB(app.pid()) };
  } finally {
    await app.stop();
    fs.rmSync(folder.root, { recursive: true, force: true });
  }
}

// Runs with and without the workspace alternate, so a busy moment of the machine weighs on both.
const pageParts = [];
const empty = [];
const bare = [];
for (let run = 0; run < RUNS; run++) {
  pageParts.push(await startOnce({ 'invoices.json': text }, INVOICES));
  empty.push(await startOnce({}, 0));
  bare.push(await bareOnce());
}
const totals = pageParts.map((p) => p.total);
const ratio = (xs, floor) => (median(xs) / median(floor)).toFixed(2);
const bareTimes = bare.map((b) => b.total);
const bareMemory = bare.map((b) => b.memory);
console.log(`bare WebKitGTK window: first frame ${median(bareTimes).toFixed(0)} ms after process start, peak memory ${median(bareMemory).toFixed(0)} MiB`);
console.log(`start-up, empty folder: ${ratio(empty.map((p) => p.total), bareTimes)}x the bare window (target <= 1.3x)`);
console.log(`start-up, ${INVOICES} invoices: ${ratio(totals, bareTimes)}x the bare window (target <= 1.6x)`);
console.log(`memory, ${INVOICES} invoices loaded: median ${median(pageParts.map((p) => p.memory)).toFixed(0)} MiB, ${ratio(pageParts.map((p) => p.memory), bareMemory)}x the bare window (target <= 1.4x)`);
console.log(`  memory, empty folder: median ${median(empty.map((p) => p.memory)).toFixed(0)} MiB`);

console.log(`process start to first interactive view: median ${median(totals).toFixed(0)} ms (${RUNS} runs: ${totals.map((t) => t.toFixed(0)).join(', ')})`);
console.log(`  the same start with an empty data folder: median ${median(empty.map((p) => p.total)).toFixed(0)} ms`);
console.log(`  process start to page navigation: median ${median(pageParts.map((p) => p.toPage)).toFixed(0)} ms`);
console.log(`  navigation to scripts run (DOMContentLoaded): median ${median(pageParts.map((p) => p.domReady)).toFixed(0)} ms`);
console.log(`  navigation to data loaded and drawn: median ${median(pageParts.map((p) => p.ready)).toFixed(0)} ms`);
// The page's own steps (marks "tarnwick:<step>"), each as ms after navigation, in order of the first run.
const stepNames = pageParts[0]?.steps.map(([name]) => name) ?? [];
for (const name of stepNames) {
  const at = pageParts.map((p) => p.steps.find(([n]) => n === name)?.[1]).filter((t) => t !== undefined);
  console.log(`    ${name}: median ${median(at).toFixed(0)} ms after navigation`);
}
