// Saving and loading the 10,000-invoice workspace through the real program, side by side with
// what node alone needs for the same work, measured in the same run with the runs interleaved:
//   save floor: JSON.stringify of the data with two-space indentation, written and fsynced;
//   load floor: reading the file and JSON.parse.
// The page's save is the page's own persist() (making the text, the bridge, the durable write);
// while it runs a 10 ms page timer notes the longest gap, which is how long the page was held.
// Needs a display (run under Xvfb):
//   DISPLAY=:99 TARNWICK_BIN=build/tarnwick node bench/e2e/workspace.bench.mjs [runs]
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';
import { INVOICES, median, workspaceText } from './workspace-data.mjs';

const RUNS = Number(process.argv[2] ?? 7);
const text = workspaceText(INVOICES);
const data = JSON.parse(text);
console.log(`workspace: ${INVOICES} invoices, ${(Buffer.byteLength(text) / 1048576).toFixed(1)} MiB`);

const folder = makeAppFolder({ files: { 'invoices.json': text } });
const stored = path.join(folder.dataDir, 'invoices.json');
const floorFile = path.join(folder.root, 'floor.json');

function saveFloor() {
  const t0 = performance.now();
  const out = JSON.stringify(data, null, 2);
  const fd = fs.openSync(floorFile, 'w');
  fs.writeSync(fd, out);
  fs.fsyncSync(fd);
  fs.closeSync(fd);
  return performance.now() - t0;
}

function loadFloor() {
  const t0 = performance.now();
  const parsed = JSON.parse(fs.readFileSync(stored, 'utf8'));
  if (parsed.invoices.length !== INVOICES) throw new Error('The floor read another workspace.');
  return performance.now() - t0;
}

const app = await startApp(folder);
try {
  const ready = await app.session.evaluate(`async () => {
    const end = Date.now() + 60000;
    while (!(window.__tarnwickTest?.S.loaded && window.__tarnwickTest.S.local)) {
      if (Date.now() > end) return -1;
      await new Promise((r) => setTimeout(r, 20));
    }
    return window.__tarnwickTest.S.invoices.length;
  }`);
  if (ready !== INVOICES) throw new Error(`The page loaded ${ready} invoices.`);

  const pageSave = () => app.session.evaluate(`async () => {
    let last = performance.now(), gap = 0;
    const timer = setInterval(() => { const now = performance.now(); gap = Math.max(gap, now - last); last = now; }, 10);
    const t0 = performance.now();
    await window.__tarnwickTest.persist();
    const ms = performance.now() - t0;
    // One more turn, so a hold at the very end of the save is seen too.
    await new Promise((r) => setTimeout(r, 20));
    clearInterval(timer);
    return { ms, gap };
  }`);
  const pageLoad = () => app.session.evaluate(`async () => {
    const t0 = performance.now();
    const parsed = JSON.parse(await window.__TARNWICK__.invoke('load_data'));
    const ms = performance.now() - t0;
    if (parsed.invoices.length !== ${INVOICES}) throw new Error('load_data gave another workspace.');
    return ms;
  }`);

  const floor = { save: [], load: [] };
  const page = { save: [], gap: [], load: [] };
  for (let run = 0; run < RUNS; run++) {
    floor.save.push(saveFloor());
    const s = await pageSave();
    page.save.push(s.ms);
    page.gap.push(s.gap);
    floor.load.push(loadFloor());
    page.load.push(await pageLoad());
  }
  if (!fs.readFileSync(stored).equals(Buffer.from(text)))
    throw new Error('The stored workspace is not the text the page writes.');

  const ratio = (a, b) => (median(a) / median(b)).toFixed(2);
  console.log(`save: page ${median(page.save).toFixed(0)} ms, node floor ${median(floor.save).toFixed(0)} ms: ${ratio(page.save, floor.save)}x (target <= 1.3x)`);
  console.log(`  longest page timer gap while saving: median ${median(page.gap).toFixed(0)} ms, worst ${Math.max(...page.gap).toFixed(0)} ms (target <= 50 ms)`);
  console.log(`load: page ${median(page.load).toFixed(0)} ms, node floor ${median(floor.load).toFixed(0)} ms: ${ratio(page.load, floor.load)}x (target <= 1.3x)`);
  console.log(`  (${RUNS} interleaved runs each)`);
} finally {
  await app.stop();
}
