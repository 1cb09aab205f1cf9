// The invoice list in the real program with 10,000 invoices: drawing the list, changing the
// status filter, a keystroke in the search, and drawing it after one invoice changed (the order
// is made again). Each run is timed in the page from the action to the end of the layout it
// causes (1 ms clock resolution). Needs a display (Xvfb):
//   DISPLAY=:95 TARNWICK_BIN=build/tarnwick node bench/e2e/invoice-list.bench.mjs [count]
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';

const COUNT = Number(process.argv[2] ?? 10000);
const pad = (n) => String(n).padStart(2, '0');

function workspace(n) {
  const ws = JSON.parse(fs.readFileSync(path.resolve('tests/fixtures/invoicing/one-issuer-one-invoice.json'), 'utf8'));
  const proto = ws.invoices[0];
  const statuses = ['issued', 'paid', 'draft', 'issued'];
  ws.invoices = Array.from({ length: n }, (_, i) => ({
    ...proto, id: `big${i}`, number: `${i + 1}-2026`, date: `2026-${pad(1 + (i % 12))}-${pad(1 + (i % 28))}`,
    status: statuses[i % 4], due: i % 8 === 3 ? '2026-01-01' : '2099-01-01',
    client: { ...proto.client, name: `Client ${i % 300}` }, notes: `Invoice ${i + 1} with a note of some length.`,
  }));
  return JSON.stringify(ws, null, 2);
}

const folder = makeAppFolder({ files: { 'invoices.json': workspace(COUNT) } });
const app = await startApp(folder);
try {
  const end = Date.now() + 60000;
  while (!(await app.session.execute('return window.__tarnwickTest?.S.loaded === true;'))) {
    if (Date.now() > end) throw new Error('The workspace did not load.');
    await new Promise((r) => setTimeout(r, 100));
  }
  const result = await app.session.evaluate(`async (runs) => {
    const T = window.__tarnwickTest;
    const settle = () => document.getElementById('app').getBoundingClientRect().height;
    const time = (fn) => { const t0 = performance.now(); fn(); settle(); return performance.now() - t0; };
    const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return { median: s[Math.floor(s.length / 2)], min: s[0], max: s.at(-1) }; };
    const click = (css) => document.querySelector(css).click();
    T.go('invoices');
    const out = {};
    out.draw = median(Array.from({ length: runs }, () => time(() => T.render())));
    const filters = ['issued', 'overdue', 'paid', 'draft', 'all'];
    out.filter = median(Array.from({ length: runs }, (_, i) => time(() => click('[data-act="invoice-filter"][data-v="' + filters[i % 5] + '"]'))));
    const search = document.getElementById('search');
    const keys = ['C', 'Cl', 'Cli', 'Clie', 'Clien', 'Client', 'Client ', 'Client 1', 'Client 12', ''];
    out.search = median(Array.from({ length: runs }, (_, i) => time(() => {
      const el = document.getElementById('search');
      el.value = keys[i % keys.length];
      el.dispatchEvent(new Event('input', { bubbles: true }));
    })));
    out.changed = median(Array.from({ length: runs }, (_, i) => time(() => {
      T.S.invoices[i] = { ...T.S.invoices[i], notes: 'changed ' + i };
      T.render();
    })));
    out.rows = document.querySelectorAll('tbody tr').length;
    return out;
  }`, 21);
  const line = (name, r, target) => console.log(`${name}: median ${r.median.toFixed(0)} ms (min ${r.min.toFixed(0)}, max ${r.max.toFixed(0)}, 21 runs${target ? `; target ${target} ms` : ''})`);
  console.log(`invoices: ${COUNT}, rows drawn: ${result.rows}`);
  line('draw the list', result.draw);
  line('change the status filter', result.filter, 100);
  line('a keystroke in the search', result.search, 100);
  line('draw after one invoice changed (sorted again)', result.changed);
} finally {
  await app.stop();
}
