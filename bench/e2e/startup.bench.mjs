// Start-up of the real program with a 10,000-invoice workspace: from the process start to the
// first drawing of the loaded data (the page's "tarnwick-ready" mark), where the time goes inside
// the page, and the same start with an empty data folder (what no data changes). Needs a display
// (run under Xvfb):
//   DISPLAY=:99 TARNWICK_BIN=build/tarnwick node bench/e2e/startup.bench.mjs [runs]
// Each run gets a fresh program folder, so the webview's caches start cold every time.
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';
import { dataFileText, migrate } from '../../ui/src/engine/index.js';

const RUNS = Number(process.argv[2] ?? 5);
const INVOICES = 10000;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

/** A workspace as the page writes it: three issuers, 200 clients, invoices of five lines with snapshots. */
function workspace(n) {
  const issuers = [0, 1, 2].map((i) => ({
    id: `iss${i}`, name: `Issuer ${i} Studio`, street: `${i + 1} Harbour Road`, postalCode: '1000', city: 'Bristol',
    country: 'United Kingdom', email: `hello${i}@example.com`, currency: 'EUR', taxRate: 20, termsDays: 14,
    numberFormat: '{n}-{yyyy}', template: { id: 'builtin:classic', accent: '#0F766E', mark: true },
  }));
  const clients = Array.from({ length: 200 }, (_, i) => ({
    id: `cl${i}`, name: `Client ${i} Ltd`, street: `${i} Market Street`, city: 'Leeds', country: 'United Kingdom', email: `c${i}@example.com`,
  }));
  const invoices = Array.from({ length: n }, (_, i) => {
    const iss = issuers[i % 3];
    const cl = clients[i % 200];
    const items = Array.from({ length: 5 }, (_, k) => ({ desc: `Consulting and development, part ${k + 1} of work order ${i}`, qty: k + 1, rate: 85, amount: 85 * (k + 1) }));
    const month = String((i % 12) + 1).padStart(2, '0');
    return {
      issuerId: iss.id, issuer: { name: iss.name, street: iss.street, postalCode: iss.postalCode, city: iss.city, country: iss.country, email: iss.email },
      number: `${Math.floor(i / 3) + 1}-2026`, clientId: cl.id, client: { name: cl.name, street: cl.street, city: cl.city, country: cl.country },
      date: `2026-${month}-10`, due: `2026-${month}-24`, currency: 'EUR', items, taxRate: 20, notes: 'Thank you for your order.',
      status: i % 4 ? 'issued' : 'paid', paidOn: i % 4 ? '' : `2026-${month}-20`, createdAt: `2026-${month}-10T09:00:00.000Z`,
      updatedAt: `2026-${month}-10T09:00:00.000Z`, subtotal: 1275, tax: 255, total: 1530, id: `inv${i}`,
    };
  });
  return JSON.stringify({ version: 2, issuers, clients, invoices, documents: [], persons: [], languages: [] }, null, 2);
}

// The workspace as the page itself writes it after its first save.
const text = dataFileText(migrate(JSON.parse(workspace(INVOICES))));
console.log(`workspace: ${INVOICES} invoices, ${(Buffer.byteLength(text) / 1048576).toFixed(1)} MiB`);

/** Starts the program on a data folder holding `files` once; the times of that start. */
async function startOnce(files, invoices) {
  const folder = makeAppFolder({ files });
  // The wrapper notes the wall clock just before the program starts.
  fs.writeFileSync(path.join(folder.app, 'run.sh'),
    `#!/bin/sh\ndate +%s%N > "${folder.root}/started"\nexec "${folder.app}/tarnwick" "$@"\n`, { mode: 0o755 });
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
    return { total: marks.origin + marks.ready - started, toPage: marks.origin - started, domReady: marks.domReady,
      ready: marks.ready, steps: marks.steps };
  } finally {
    await app.stop();
    fs.rmSync(folder.root, { recursive: true, force: true });
  }
}

// Runs with and without the workspace alternate, so a busy moment of the machine weighs on both.
const pageParts = [];
const empty = [];
for (let run = 0; run < RUNS; run++) {
  pageParts.push(await startOnce({ 'invoices.json': text }, INVOICES));
  empty.push(await startOnce({}, 0));
}
const totals = pageParts.map((p) => p.total);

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
