// The template builder in the real program: opening it to an editable canvas (first opening,
// which loads its scripts, and later ones) and saving a template. Each is also given as a ratio
// to a floor measured in the same run (drawing one invoice preview with the classic design), so
// a slower or busier machine shows as the same ratio. Needs a display (run under Xvfb):
//   DISPLAY=:99 node bench/e2e/builder.bench.mjs
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';
import { until } from '../../tests/lib/page-actions.mjs';

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fixture = fs.readFileSync(path.join(import.meta.dirname, '../../tests/fixtures/invoicing/one-issuer-one-invoice.json'), 'utf8');
const RUNS = 7;

const app = await startApp(makeAppFolder({ files: { 'invoices.json': fixture } }));
const s = app.session;
try {
  await s.setWindowRect({ width: 1700, height: 1100 });
  await until(s, 'return window.__tarnwickTest?.S.loaded === true;', 'the data', 20000);
  const floor = await s.evaluate(`async () => {
    const S = window.__tarnwickTest.S, R = TarnwickRender;
    await R.ready;
    const fonts = await R.fonts();
    const entry = S.templates.find((t) => t.id === 'builtin:classic');
    const out = [];
    for (let i = 0; i < 7; i++) {
      const t0 = performance.now();
      await R.render(entry, { ...S.invoices[0], number: 'B-' + i }, S.issuers[0], { fonts, media: () => '' });
      out.push(performance.now() - t0);
    }
    return out;
  }`);
  const open = [];
  const save = [];
  for (let run = 0; run < RUNS; run++) {
    const ms = await s.evaluate(`async (id) => {
      const t0 = performance.now();
      window.__built = null;
      window.__tarnwickTest.openScreen('builder-open-template', id).then((e) => { window.__built = e; });
      for (;;) {
        const ed = window.TarnwickBuilder?.current?.();
        const doc = ed?.Canvas.getDocument();
        if (doc?.querySelector('.b-items') && doc.readyState === 'complete') break;
        await new Promise((r) => setTimeout(r, 5));
      }
      return performance.now() - t0;
    }`, 'builtin:classic-blocks');
    open.push(ms);
    // Timed in the page, from the click to the stored template: WebDriver's own round trips
    // under a busy machine would otherwise be most of the figure.
    save.push(await s.evaluate(`async () => {
      const t0 = performance.now();
      document.querySelector('.tbuild [data-tb="save"]').click();
      while (window.__built === null) await new Promise((r) => setTimeout(r, 2));
      return performance.now() - t0;
    }`));
  }
  const f = median(floor);
  console.log(`floor: one invoice preview (classic): median ${f.toFixed(0)} ms`);
  console.log(`first opening (loads the scripts) to an editable canvas: ${open[0].toFixed(0)} ms, ${(open[0] / f).toFixed(1)}x the floor (target under 1500 ms)`);
  console.log(`later openings to an editable canvas: median ${median(open.slice(1)).toFixed(0)} ms, ${(median(open.slice(1)) / f).toFixed(1)}x the floor`);
  console.log(`saving a template (click to stored): median ${median(save).toFixed(0)} ms, ${(median(save) / f).toFixed(1)}x the floor (target under 500 ms)`);
} finally {
  await app.stop();
}
