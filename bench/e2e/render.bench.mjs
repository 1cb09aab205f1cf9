// The renderer in the real program: a one-page invoice from data to PDF bytes, a 20-page invoice
// likewise, and drawing the preview again after one field changed. Medians over many runs, timed
// in the page (1 ms clock resolution; each run takes far longer). Needs a display (Xvfb):
//   DISPLAY=:97 TARNWICK_BIN=build/tarnwick node bench/e2e/render.bench.mjs [design]
import { startApp } from '../../tests/lib/app.mjs';
import { ISSUER, invoice } from '../../tests/fixtures/render/invoices.mjs';

const design = process.argv[2] ?? 'modern';
const issuer = { ...ISSUER, template: { ...ISSUER.template, id: `builtin:${design}` } };

const app = await startApp();
try {
  const run = (lines, runs, mode) => app.session.evaluate(`async (design, inv, iss, runs, mode) => {
    const R = TarnwickRender, T = TarnwickTemplates;
    const entry = T.unpack(new Uint8Array(await (await fetch('templates/' + design + '.zip')).arrayBuffer()), fflate);
    const fonts = await R.fonts();
    await R.render(entry, inv, iss, { fonts });
    const times = [];
    let pages = 0;
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      if (mode === 'pdf') {
        const r = await R.render(entry, inv, iss, { fonts });
        await R.toPdf(PDFLib, r, { fonts, title: 'Invoice ' + inv.number, author: iss.name });
        pages = r.pages.length;
      } else {
        // One field changed, as an editor keystroke does: render again and draw every page.
        const changed = { ...inv, notes: inv.notes + ' ' + i };
        const r = await R.render(entry, changed, iss, { fonts });
        r.pages.forEach((p) => R.toSvg(p, 'Invoice'));
        pages = r.pages.length;
      }
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], min: times[0], max: times.at(-1), pages };
  }`, design, invoice(lines), issuer, runs, mode);

  const rows = [
    ['one-page invoice, data to PDF bytes', 3, 30, 'pdf', 200],
    ['20-page invoice, data to PDF bytes', 0, 8, 'pdf', 2000],
    ['preview again after one changed field', 3, 30, 'preview', 100],
  ];
  // About 30 item lines fit on a following page of every design; 20 pages need about 560.
  rows[1][1] = design === 'classic' ? 590 : design === 'minimal' ? 560 : 520;
  console.log(`design: ${design}`);
  for (const [name, lines, runs, mode, target] of rows) {
    const r = await run(lines, runs, mode);
    console.log(`${name}: median ${r.median.toFixed(0)} ms (min ${r.min.toFixed(0)}, max ${r.max.toFixed(0)}, ${runs} runs, ${r.pages} pages; target ${target} ms)`);
  }
} finally {
  await app.stop();
}
