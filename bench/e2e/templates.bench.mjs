// Templates in the real program: the Templates page drawn with its 21 design cards (each card's
// first page rendered, first anew and then from the render cache), and the studio's preview after a keystroke in the code editor, less the
// 250 ms the studio waits for typing to stop. Each is given as a ratio to a floor measured in the
// same run: one first-page render of the Classic design. Needs a display (Xvfb):
//   DISPLAY=:95 TARNWICK_BIN=build/tarnwick node bench/e2e/templates.bench.mjs
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';

const RUNS = 5;
const ws = fs.readFileSync(path.resolve('tests/fixtures/invoicing/one-issuer-one-invoice.json'));
const app = await startApp(makeAppFolder({ files: { 'invoices.json': ws } }));
const stat = (xs) => { const s = [...xs].sort((a, b) => a - b); return { median: s[Math.floor(s.length / 2)], min: s[0], max: s.at(-1) }; };
const fmt = (s) => `median ${s.median.toFixed(0)} ms (min ${s.min.toFixed(0)}, max ${s.max.toFixed(0)})`;
try {
  const end = Date.now() + 60000;
  while (!(await app.session.execute('return window.__tarnwickTest?.S.loaded === true;'))) {
    if (Date.now() > end) throw new Error('The workspace did not load.');
    await new Promise((r) => setTimeout(r, 100));
  }
  // Each step is its own call: the driver gives a script 30 s.
  await app.session.evaluate(`async () => {
    const S = window.__tarnwickTest.S, R = TarnwickRender, T = TarnwickTemplates;
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const until = async (test) => { for (;;) { if (test()) return; await frame(); } };
    const fonts = await R.fonts();
    const classic = S.templates.find((t) => t.id === 'builtin:classic');
    window.__bench = {
      async floor(i) {
        const t0 = performance.now();
        const out = await R.render({ ...classic, stamp: 'bench' + i }, { ...S.invoices[0], number: 'F' + i }, S.issuers[0], { fonts, media: () => '' });
        R.toSvg(out.pages[0], 'floor');
        return performance.now() - t0;
      },
      async page(i, cold) {
        location.hash = 'invoices';
        await until(() => S.view === 'invoices');
        if (cold) S.templates.forEach((t) => { if (t.builtin) t.stamp = 'builtin' + i; });
        const t0 = performance.now();
        location.hash = 'templates';
        await until(() => {
          const cards = document.querySelectorAll('.tcard');
          return cards.length >= 21 && document.querySelectorAll('.tcard .tthumb svg').length === cards.length;
        });
        return performance.now() - t0;
      },
      async studio() {
        const fork = T.fork(S.templates.find((t) => t.id === 'builtin:modern'), 'tpl-bench', 'Bench');
        fork.stamp = 'ubench';
        S.templates.push(fork);
        location.hash = 'invoices';
        await until(() => S.view === 'invoices');
        location.hash = 'templates';
        await until(() => document.querySelector('.tcard[data-tpl="tpl-bench"] [data-act="tpl-edit"]'));
        document.querySelector('.tcard[data-tpl="tpl-bench"] [data-act="tpl-edit"]').click();
        await until(() => document.querySelector('#code-host .cm-content') && document.querySelector('#pv-sheet svg'));
        return true;
      },
      async keystroke(i) {
        const view = TarnwickCode.find(document.querySelector('#code-host .cm-content'));
        await new Promise((r) => setTimeout(r, 400));
        const sheet = document.getElementById('pv-sheet');
        const before = sheet.firstElementChild;
        const t0 = performance.now();
        view.dispatch({ changes: { from: view.state.doc.length, insert: i % 2 ? ' ' : '\\n' }, userEvent: 'input.type' });
        await until(() => sheet.firstElementChild !== before);
        return performance.now() - t0 - 250;
      },
    };
    return true;
  }`);
  const r = { floor: [], page: [], warm: [], keystroke: [] };
  for (let i = 0; i < RUNS; i++) r.floor.push(await app.session.evaluate('(i) => window.__bench.floor(i)', i));
  for (let i = 0; i < RUNS; i++) r.page.push(await app.session.evaluate('(i) => window.__bench.page(i, true)', i));
  for (let i = 0; i < RUNS; i++) r.warm.push(await app.session.evaluate('(i) => window.__bench.page(i, false)', i));
  await app.session.evaluate('() => window.__bench.studio()');
  for (let i = 0; i < RUNS; i++) r.keystroke.push(await app.session.evaluate('(i) => window.__bench.keystroke(i)', i));
  const floor = stat(r.floor);
  const page = stat(r.page);
  const key = stat(r.keystroke);
  console.log(`floor, one first-page render of Classic: ${fmt(floor)}`);
  const warm = stat(r.warm);
  console.log(`Templates page, 21 cards drawn, every design drawn anew: ${fmt(page)}; ratio to the floor ${(page.median / floor.median).toFixed(1)} (target: under 1 s)`);
  console.log(`Templates page, 21 cards drawn again (drawings cached): ${fmt(warm)}; ratio to the floor ${(warm.median / floor.median).toFixed(1)}`);
  console.log(`studio preview after a keystroke, less the 250 ms wait: ${fmt(key)}; ratio to the floor ${(key.median / floor.median).toFixed(1)} (target: under 150 ms)`);
} finally {
  await app.stop();
}
