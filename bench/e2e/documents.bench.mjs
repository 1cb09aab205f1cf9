// Documents in the real program: a 10-page quote (the built-in type, item lines enough for ten
// pages, a drawn signature and a stamp on its last page) from data to PDF bytes, against the
// floor of a 10-page invoice of the classic design drawn the same way in the same run. Medians
// over several runs, timed in the page. Needs a display (Xvfb):
//   DISPLAY=:97 TARNWICK_BIN=build/tarnwick node bench/e2e/documents.bench.mjs
import { startApp } from '../../tests/lib/app.mjs';
import { ISSUER, invoice } from '../../tests/fixtures/render/invoices.mjs';

const RUNS = 8;
const PAGES = 10;

const app = await startApp();
try {
  await app.session.evaluate(`async () => {
    for (let i = 0; i < 200 && !window.__tarnwickTest?.S.loaded; i++) await new Promise((r) => setTimeout(r, 100));
  }`);
  // Set up once in the page: the two templates, the records and the spots' pictures.
  await app.session.evaluate(`async (big, iss) => {
    const R = TarnwickRender, T = TarnwickTemplates;
    const S = window.__tarnwickTest.S;
    const fonts = await R.fonts();
    const classic = T.unpack(new Uint8Array(await (await fetch('templates/classic.zip')).arrayBuffer()), fflate);
    const quote = S.templates.find((t) => t.id === 'builtin:doc-quote');
    if (!quote) throw new Error('The built-in quote type is not there.');
    // A signature and a stamp as the editor adds them to the PDF: pictures over the last page.
    const picture = async (w, h, colour) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const g = c.getContext('2d');
      g.strokeStyle = colour; g.lineWidth = 6; g.beginPath(); g.moveTo(10, h - 10); g.bezierCurveTo(w / 3, 0, w / 2, h, w - 10, 10); g.stroke();
      return new Uint8Array(await (await new Promise((r) => c.toBlob(r, 'image/png'))).arrayBuffer());
    };
    const spots = [
      { key: 'mark-sig', bytes: await picture(600, 200, '#1E3A8A'), x: 385, y: 650, w: 150, h: 50 },
      { key: 'mark-stamp', bytes: await picture(384, 384, '#C2410C'), x: 277, y: 632, w: 96, h: 96 },
    ];
    const withSpots = (r) => {
      const pages = r.pages.map((p) => ({ ...p, fg: [...p.fg] }));
      const images = { ...r.images };
      for (const s of spots) {
        images[s.key] = { bytes: s.bytes, kind: 'png' };
        pages[pages.length - 1].fg.push({ t: 'image', x: s.x, y: s.y, w: s.w, h: s.h, key: s.key, href: '', a: 1, fit: 'contain' });
      }
      return { ...r, pages, images };
    };
    const issuer = { ...iss, template: { ...iss.template, id: 'builtin:classic' } };
    const doc = (lines, n) => ({
      id: 'bench', issuerId: iss.id, typeId: 'builtin:doc-quote', title: 'QUOTE', number: 'Q-' + n + '/2026', date: '2026-03-01',
      place: 'Bristol', status: 'final', fields: { validUntil: '2026-04-01', delivery: 'Four weeks', payment: 'Thirty days net' },
      body: quote.meta.document?.body ?? '', currency: 'EUR', taxRate: 20,
      items: Array.from({ length: lines }, (_, i) => ({ desc: 'Design work, stage ' + (i + 1), qty: 1 + (i % 3), rate: 85, amount: 85 * (1 + (i % 3)) })),
    });
    const invoiceOf = (lines, n) => ({ ...big, number: 'B-' + n, items: big.items.slice(0, lines) });
    const kinds = {
      invoice: { entry: classic, make: invoiceOf, spots: (r) => r },
      quote: { entry: quote, make: doc, spots: withSpots },
    };
    window.__bench = { R, fonts, issuer, kinds, lines: {} };
  }`, invoice(900), ISSUER);

  // Item lines enough for ten pages, found once for each kind.
  const fit = (kind) => app.session.evaluate(`async (kind, want) => {
    const { R, fonts, issuer, kinds, lines } = window.__bench;
    const k = kinds[kind];
    let n = 300;
    for (let i = 0; i < 6; i++) {
      const pages = (await R.render(k.entry, k.make(n, 0), issuer, { fonts })).pages.length;
      if (pages === want) break;
      n = Math.max(1, Math.round((n * want) / pages) + (pages > want ? -2 : 2));
    }
    lines[kind] = n;
    return n;
  }`, kind, PAGES);
  const lines = { invoice: await fit('invoice'), quote: await fit('quote') };

  const once = (kind, n) => app.session.evaluate(`async (kind, n) => {
    const { R, fonts, issuer, kinds, lines } = window.__bench;
    const k = kinds[kind];
    const t0 = performance.now();
    const r = k.spots(await R.render(k.entry, k.make(lines[kind], n), issuer, { fonts }));
    await R.toPdf(PDFLib, r, { fonts, title: kind, author: issuer.name });
    return { ms: performance.now() - t0, pages: r.pages.length };
  }`, kind, n);

  // Runs alternate between the two, so a busy machine weighs on both alike.
  const times = { invoice: [], quote: [] };
  const pages = {};
  for (let i = 1; i <= RUNS; i++) {
    for (const kind of ['invoice', 'quote']) {
      const r = await once(kind, i);
      times[kind].push(r.ms);
      pages[kind] = r.pages;
    }
  }
  const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
  const floor = median(times.invoice);
  const docs = median(times.quote);
  console.log(`10-page invoice (classic, ${lines.invoice} lines), data to PDF bytes: median ${floor.toFixed(0)} ms, ${pages.invoice} pages (floor)`);
  console.log(`10-page quote (${lines.quote} lines, 2 spots), data to PDF bytes: median ${docs.toFixed(0)} ms, ${pages.quote} pages`);
  console.log(`ratio document / invoice: ${(docs / floor).toFixed(2)} (target: at most about 1; the invoice figure is about 1 s)`);
} finally {
  await app.stop();
}
