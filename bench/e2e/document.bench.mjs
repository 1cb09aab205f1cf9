// A long document in the real program: a quote of about ten pages (clauses and item lines) from
// data to PDF bytes, beside the floor of the same run: a one-page invoice of the modern design
// from data to PDF bytes. The ratio is what to watch; the target is about a second, under the
// renderer's figures for invoices of that length. Needs a display (Xvfb):
//   DISPLAY=:97 TARNWICK_BIN=build/tarnwick node bench/e2e/document.bench.mjs [type]
import { startApp } from '../../tests/lib/app.mjs';
import { CLIENT, ISSUER, invoice } from '../../tests/fixtures/render/invoices.mjs';

const typeId = `builtin:${process.argv[2] ?? 'doc-quote'}`;

/** A quote of about ten pages: forty clauses of a long paragraph each, and 120 item lines. */
function longQuote() {
  const clause = 'The supplier delivers the work described in the items below in the agreed quality and on the agreed dates, and reports every change of scope in writing before it is made.';
  const body = `<h2>Terms</h2><ol>${Array.from({ length: 40 }, (_, i) => `<li><p>Clause ${i + 1}. ${clause} ${clause}</p></li>`).join('')}</ol>`;
  return {
    id: 'bench', issuerId: ISSUER.id, typeId, title: 'QUOTE', number: 'Q-7/2026', date: '2026-04-09', place: 'Leeds',
    status: 'final', body, currency: 'EUR', taxRate: 20,
    fields: { client: { kind: 'client', ref: 'c1', snap: CLIENT }, validUntil: '2026-05-09', delivery: 'Four weeks', payment: '30 days' },
    items: Array.from({ length: 120 }, (_, i) => ({ desc: `Line ${i + 1}: design and development work`, qty: 2, rate: 85, amount: 170 })),
  };
}

const app = await startApp();
try {
  const run = (zipOf, record, iss, runs) => app.session.evaluate(`async (zipOf, record, iss, runs) => {
    const R = TarnwickRender, T = TarnwickTemplates;
    const index = await (await fetch('templates/index.json')).json();
    const zip = index.templates.find((t) => t.id === zipOf)?.zip;
    if (!zip) return { missing: zipOf };
    const entry = T.unpack(new Uint8Array(await (await fetch('templates/' + zip)).arrayBuffer()), fflate);
    const fonts = await R.fonts();
    await R.render(entry, record, iss, { fonts });
    const times = [];
    let pages = 0;
    for (let i = 0; i < runs; i++) {
      const t0 = performance.now();
      const r = await R.render(entry, { ...record, number: record.number + '-' + i }, iss, { fonts });
      await R.toPdf(PDFLib, r, { fonts, title: 'Bench', author: iss.name });
      pages = r.pages.length;
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { median: times[Math.floor(times.length / 2)], pages };
  }`, zipOf, record, iss, runs);

  const floor = await run('builtin:modern', invoice(3), ISSUER, 20);
  const doc = await run(typeId, longQuote(), { ...ISSUER, template: { ...ISSUER.template, id: typeId } }, 8);
  if (doc.missing) throw new Error(`No built-in document type ${doc.missing}.`);
  console.log(`floor, one-page invoice to PDF bytes: median ${floor.median.toFixed(0)} ms`);
  console.log(`${typeId}, ${doc.pages}-page document to PDF bytes: median ${doc.median.toFixed(0)} ms, ${(doc.median / floor.median).toFixed(1)} x the floor (target about 1000 ms)`);
} finally {
  await app.stop();
}
