// The renderer in the real program: built-in designs laid out by the webview, paginated, drawn as
// preview and PDF, saved through the bridge and read back with poppler; and templates that try to
// run script or reach the network, which must do neither.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { zipSync, strToU8 } from 'fflate';
import { withApp, invoke } from '../lib/app.mjs';
import { ISSUER, invoice } from '../fixtures/render/invoices.mjs';
import { bare, pdfFonts, pdfInfo, pdfPages, pdfText } from '../lib/pdf.mjs';

const DESIGNS = ['classic', 'modern', 'minimal'];

// Installed once per program: loads built-in designs, renders, writes the PDF and saves it through
// the bridge, and answers what the checks need.
const PAGE_HELPERS = `async () => {
  const entries = new Map();
  const R = TarnwickRender, T = TarnwickTemplates;
  await R.ready;
  const fonts = await R.fonts();
  async function entryOf(id) {
    if (!entries.has(id)) {
      const bytes = new Uint8Array(await (await fetch('templates/' + id + '.zip')).arrayBuffer());
      entries.set(id, T.unpack(bytes, fflate));
    }
    return entries.get(id);
  }
  window.__render = async (source, inv, iss, { media = {}, file = null } = {}) => {
    const entry = typeof source === 'string' ? await entryOf(source) : T.unpack(new Uint8Array(source), fflate);
    if (entry.errors.length) return { errors: entry.errors, warnings: entry.warnings };
    const r = await R.render(entry, inv, iss, { fonts, media: (ref) => media[ref] ?? '' });
    const out = { errors: r.errors, warnings: r.warnings, pages: r.pages.length, hot: r.hot };
    if (r.errors.length) return out;
    out.svgs = r.pages.map((p, i) => R.toSvg(p, 'Invoice ' + inv.number + ', page ' + (i + 1)));
    out.texts = r.pages[0].fg.filter((it) => it.t === 'text').map((it) => ({ s: it.s, x: it.x, y: it.y, size: it.size }));
    if (file) {
      const pdf = await R.toPdf(PDFLib, r, { fonts, title: 'Invoice ' + inv.number, author: iss.name });
      out.lost = pdf.lost;
      out.saved = await window.__TARNWICK__.invoke('save_pdf', { filename: file, bytes: Array.from(pdf.bytes), folder: null });
    }
    return out;
  };
  // Pictures made by the webview's own encoders: a PNG and a JPEG logo.
  window.__pictures = async () => {
    const c = document.createElement('canvas');
    c.width = 120; c.height = 60;
    const g = c.getContext('2d');
    g.fillStyle = '#1E6FD9'; g.fillRect(0, 0, 120, 60);
    g.fillStyle = '#FFB000'; g.beginPath(); g.arc(40, 30, 22, 0, Math.PI * 2); g.fill();
    const bytes = async (type) => new Uint8Array(await (await new Promise((r) => c.toBlob(r, type, 0.9))).arrayBuffer());
    const png = await bytes('image/png');
    const jpeg = await bytes('image/jpeg');
    const jpegUrl = URL.createObjectURL(new Blob([jpeg], { type: 'image/jpeg' }));
    R.addMedia(jpegUrl, jpeg, 'image/jpeg');
    let bin = '';
    for (const b of png) bin += String.fromCharCode(b);
    return { pngDataUrl: 'data:image/png;base64,' + btoa(bin), jpegUrl };
  };
  return true;
}`;

const issuerFor = (id, extra = {}) => ({ ...ISSUER, ...extra, template: { ...ISSUER.template, id: `builtin:${id}`, ...(extra.template ?? {}) } });

async function render(session, source, inv, iss, options) {
  return session.evaluate('(s, i, x, o) => window.__render(s, i, x, o)', source, inv, iss, options ?? {});
}

const pdfPath = (app, name) => path.join(app.folder.dataDir, 'Invoices', name);
const tool = (name, args) => execFileSync(name, args, { encoding: 'utf8' });
/** Words of page 1 with their boxes in points. */
const pdfWords = (file) => pdfPages(file, { first: 1, last: 1 })[0].words;

const withRenderer = (t, fn) =>
  withApp(t, {}, async (app) => {
    await app.session.evaluate(PAGE_HELPERS);
    return fn(app);
  });

test('built-in designs: three lines on one page with every item, the totals, the number and the metadata', async (t) => {
  await withRenderer(t, async (app) => {
    for (const id of DESIGNS) {
      const inv = invoice(3);
      const r = await render(app.session, id, inv, issuerFor(id), { file: `three-${id}.pdf` });
      assert.deepEqual([r.errors, r.warnings, r.pages, r.lost], [[], [], 1, false], id);
      const file = pdfPath(app, r.saved);
      const text = pdfText(file);
      for (const it of inv.items) assert.ok(text.includes(it.desc), `${id}: ${it.desc}`);
      for (const total of ['€ 1 102.50', '€ 220.50', '€ 1 323.00']) assert.ok(text.includes(total), `${id}: ${total}`);
      assert.ok(text.includes('42-2026'), id);
      assert.doesNotMatch(text, /Page 1|1 \/ 1/, `${id}: page numbers are hidden on a one-page invoice`);
      const info = pdfInfo(file);
      assert.equal(info.Title, 'Invoice 42-2026');
      assert.equal(info.Author, ISSUER.name);
      assert.equal(info.Pages, '1');
      const fonts = pdfFonts(file);
      assert.ok(fonts.length > 0);
      for (const f of fonts) assert.deepEqual([f.emb, f.sub, /^[A-Z]{6}\+/.test(f.name)], ['yes', 'yes', true], `${id}: ${f.name}`);
    }
  });
});

test('built-in designs: 120 lines run onto several pages with the table head and right page numbers on each', async (t) => {
  await withRenderer(t, async (app) => {
    const HEADS = { classic: 'DESCRIPTION', modern: 'DESCRIPTION', minimal: 'DESCRIPTION' };
    const NUMBERS = { classic: (i, n) => `Page ${i} of ${n}`, modern: (i, n) => `Page ${i} / ${n}`, minimal: (i, n) => `${i} / ${n}` };
    for (const id of DESIGNS) {
      const inv = invoice(120);
      const r = await render(app.session, id, inv, issuerFor(id), { file: `long-${id}.pdf` });
      assert.deepEqual([r.errors, r.warnings], [[], []], id);
      const file = pdfPath(app, r.saved);
      const n = Number(pdfInfo(file).Pages);
      assert.equal(n, r.pages, id);
      // About 25 to 45 rows fit on a page; the first page also holds the letterhead.
      assert.ok(n >= 3 && n <= 6, `${id}: ${n} pages`);
      let next = 1;
      for (let page = 1; page <= n; page++) {
        const text = pdfText(file, page);
        assert.ok(text.includes(HEADS[id]), `${id}: page ${page} repeats the table head`);
        assert.ok(bare(text).includes(bare(NUMBERS[id](page, n))), `${id}: page ${page} is numbered "${NUMBERS[id](page, n)}"`);
        // Every line once, in order, each whole on one page: its text and its amount together.
        for (const m of text.matchAll(/Line (\d+): /g)) assert.equal(Number(m[1]), next++, `${id}: line order on page ${page}`);
      }
      assert.equal(next, 121, `${id}: every line is drawn once`);
      assert.ok(pdfText(file, n).includes('Total'), `${id}: the totals end the last page`);
    }
  });
});

test('Cyrillic and Greek text stays intact in every design, also where the design font lacks it', async (t) => {
  await withRenderer(t, async (app) => {
    const words = ['Ђорђе Петровић', 'Дизайн логотипа', 'Σχεδιασμός ιστοσελίδας', 'Ευχαριστούμε'];
    for (const id of DESIGNS) {
      const inv = invoice(2, {
        client: { name: words[0], city: 'Београд', country: 'Србија' },
        items: [{ desc: words[1], qty: 1, rate: 100 }, { desc: words[2], qty: 2, rate: 50 }],
        notes: words[3],
      });
      const r = await render(app.session, id, inv, issuerFor(id), { file: `scripts-${id}.pdf` });
      assert.deepEqual([r.errors, r.warnings, r.lost], [[], [], false], id);
      const text = pdfText(pdfPath(app, r.saved));
      for (const w of [...words, 'Београд']) assert.ok(text.includes(w), `${id}: ${w}`);
    }
  });
});

test('a PNG logo and a JPEG logo from the library are embedded as they are', async (t) => {
  await withRenderer(t, async (app) => {
    const pics = await app.session.evaluate('() => window.__pictures()');
    const ref = `media:${'ab'.repeat(16)}`;
    const rows = [
      ['png', { logo: pics.pngDataUrl }, {}, 'image'],
      ['jpeg', { logo: ref }, { [ref]: pics.jpegUrl }, 'jpeg'],
    ];
    for (const [kind, extra, media, enc] of rows) {
      for (const id of DESIGNS) {
        const r = await render(app.session, id, invoice(2), issuerFor(id, extra), { media, file: `logo-${kind}-${id}.pdf` });
        assert.deepEqual([r.errors, r.warnings], [[], []], `${kind} ${id}`);
        const list = tool('pdfimages', ['-list', pdfPath(app, r.saved)]).split('\n').slice(2).filter(Boolean).map((l) => l.trim().split(/\s+/));
        assert.equal(list.length, 1, `${kind} ${id}: one image`);
        assert.deepEqual([list[0][3], list[0][4], list[0][8]], ['120', '60', enc], `${kind} ${id}: width, height, encoding`);
      }
    }
  });
});

test('the preview and the PDF agree on the pages and on where every word stands, within 1 pt', async (t) => {
  await withRenderer(t, async (app) => {
    for (const id of DESIGNS) {
      const r = await render(app.session, id, invoice(40), issuerFor(id), { file: `agree-${id}.pdf` });
      const file = pdfPath(app, r.saved);
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-raster-'));
      execFileSync('pdftoppm', ['-png', '-r', '36', file, path.join(dir, 'p')]);
      assert.equal(fs.readdirSync(dir).length, r.svgs.length, `${id}: rasterised pages`);
      // Where the preview draws each word: the page's own layout of its SVG, shown four times the
      // size of the paper as a zoomed preview is, and measured back in points.
      const drawn = await app.session.evaluate(`async (svg) => {
        await document.fonts.ready;
        const host = document.createElement('div');
        host.style.cssText = 'position:absolute;left:0;top:0';
        host.innerHTML = svg;
        document.body.appendChild(host);
        const root = host.firstElementChild;
        // Like the layout and the PDF, the preview sets text without kerning or ligatures.
        root.style.cssText = 'display:block;max-width:none;width:' + 595.28 * 4 + 'px;height:' + 841.89 * 4 + 'px;' +
          'font-kerning:none;font-variant-ligatures:none';
        const o = root.getBoundingClientRect();
        const k = o.width / root.viewBox.baseVal.width;
        const out = [...root.querySelectorAll('text')].map((el) => {
          const b = el.getBoundingClientRect();
          return { text: el.textContent, xMin: (b.left - o.left) / k, xMax: (b.right - o.left) / k, y: Number(el.getAttribute('y')) };
        });
        host.remove();
        return out;
      }`, r.svgs[0]);
      const words = pdfWords(file);
      let compared = 0;
      for (const w of drawn) {
        const onLine = (p) => p.yMin < w.y && p.yMax > w.y - 1;
        const match = words.find((p) => p.text === w.text && Math.abs(p.xMin - w.xMin) < 3 && onLine(p));
        if (match) {
          assert.ok(Math.abs(match.xMin - w.xMin) <= 1, `${id}: "${w.text}" starts at ${match.xMin} in the PDF, ${w.xMin.toFixed(2)} in the preview`);
          assert.ok(Math.abs(match.xMax - w.xMax) <= 1, `${id}: "${w.text}" ends at ${match.xMax} in the PDF, ${w.xMax.toFixed(2)} in the preview`);
          compared++;
          continue;
        }
        // pdftotext joins closely set words ("1/2"); such a word must still cover the preview's.
        const joined = words.find((p) => p.text.includes(w.text) && p.xMin - 1 <= w.xMin && p.xMax + 1 >= w.xMax && onLine(p));
        assert.ok(joined, `${id}: "${w.text}" at ${w.xMin.toFixed(1)}, ${w.y.toFixed(1)} is in the PDF`);
      }
      assert.ok(compared > 100, `${id}: ${compared} words compared`);
    }
  });
});

// A template that tries every way of running script or reaching the network.
function hostileTemplate(base) {
  const page = `
<script>fetch('${base}/script'); top.__pwned = 'script';
  parent.__TARNWICK__ && parent.__TARNWICK__.invoke('export_file', new Uint8Array([1]), { headers: { 'x-file-name': 'pwned.txt' } });</script>
<img src="${base}/img.png" onerror="fetch('${base}/onerror'); top.__pwned = 'onerror'">
<img src="missing.png" onerror="top.__pwned = 'onerror-local'">
<a href="javascript:top.__pwned='link'">link</a>
<iframe src="${base}/iframe"></iframe>
<object data="${base}/object"></object><embed src="${base}/embed">
<meta http-equiv="refresh" content="0;url=${base}/refresh">
<link rel="stylesheet" href="${base}/link.css">
<video poster="${base}/poster"><source src="${base}/video"></video>
<audio src="${base}/audio"></audio>
<form action="${base}/form"><input type="image" src="${base}/input"></form>
<input type="image" src="${base}/input-alone">
<details open ontoggle="top.__pwned = 'toggle'"><summary>s</summary>d</details>
<svg onload="top.__pwned = 'svg'" width="20" height="20"><image href="${base}/svg-image" width="20" height="20"/></svg>
<div style="width:50px;height:20px;background:url(${base}/inline-bg)"></div>
<table background="${base}/table-bg"><tr><td>cell</td></tr></table>
<style>@import url(${base}/import.css); .x{background:url(//127.0.0.1:${new URL(base).port}/style-bg)}
  @font-face{font-family:Remote;src:url(${base}/font.ttf)} .y{background-image:image-set("${base}/image-set" 1x)}</style>
<p class="x y" style="font-family:Remote">Invoice {{invoice.number}} for {{client.name}}</p>
<noscript><img src="${base}/noscript"></noscript>
<template><img src="${base}/template"></template>`;
  return zipSync({
    'template.json': strToU8(JSON.stringify({ format: 1, name: 'Hostile', entry: 'invoice.html', styles: ['style.css'] })),
    'invoice.html': strToU8(page),
    'style.css': strToU8(`@import "${base}/css-import"; body{background:url(${base}/css-bg)} @font-face{font-family:F;src:url("${base}/f.woff2")}`),
  });
}

test('a template with script, handlers, script URLs, remote CSS and fonts, frames and refreshes runs and fetches nothing', async (t) => {
  const requests = [];
  const canary = http.createServer((req, res) => {
    requests.push(req.url);
    res.setHeader('access-control-allow-origin', '*');
    res.end('x');
  });
  await new Promise((r) => canary.listen(0, '127.0.0.1', r));
  const base = `http://127.0.0.1:${canary.address().port}`;
  try {
    await withRenderer(t, async (app) => {
      // Proves the canary is reachable from the page itself, so silence below means something.
      assert.equal(await app.session.evaluate(`() => fetch('${base}/reachable').then((r) => r.text(), (e) => String(e))`), 'x');
      requests.length = 0;
      // The bridge cannot be replaced or wrapped from page script; a frame that reached it would
      // have to call it directly, which the export_file attempt below would leave on disk.
      assert.equal(await app.session.execute('"use strict"; try { window.__TARNWICK__.invoke = () => 0; return "replaced"; } catch { return Object.isFrozen(window.__TARNWICK__) ? "frozen" : "threw"; }'), 'frozen');
      const r = await render(app.session, [...hostileTemplate(base)], invoice(1), issuerFor('classic'));
      assert.deepEqual(r.errors, []);
      assert.equal(r.pages, 1);
      for (const w of ['Removed a <script> element: templates cannot contain scripts.',
        'Removed a <iframe> element: templates cannot contain embedded pages, forms or media.',
        'Removed a <meta> element: templates cannot contain embedded pages, forms or media.',
        `Removed "${base}/img.png": templates can only use their own files, so nothing is loaded from the internet.`]) {
        assert.ok(r.warnings.includes(w), w);
      }
      await new Promise((resolve) => setTimeout(resolve, 1500));
      const after = await app.session.evaluate(`() => ({
        pwned: window.__pwned ?? null, title: document.title,
        sandbox: document.querySelector('iframe[sandbox]')?.getAttribute('sandbox'),
      })`);
      assert.deepEqual(after, { pwned: null, title: 'Tarnwick', sandbox: 'allow-same-origin' });
      assert.deepEqual(requests, [], 'the canary server got requests');
      const found = execFileSync('find', [app.folder.root, '-name', 'pwned*'], { encoding: 'utf8' }).trim();
      assert.equal(found, '');
    });
  } finally {
    canary.close();
  }
});

test('template problems come back as errors without pages, and renders finish in the order they started', async (t) => {
  await withRenderer(t, async (app) => {
    const zip = (files) => [...zipSync(Object.fromEntries(Object.entries(files).map(([k, v]) => [k, strToU8(v)])))];
    const meta = (extra) => JSON.stringify({ format: 1, name: 'T', ...extra });
    const rows = [
      ['an empty page file', zip({ 'template.json': meta({ entry: 'page.html' }), 'page.html': '' }), null, ['The template has no "page.html".']],
      ['a template error', zip({ 'template.json': meta({}), 'invoice.html': '<p>{{#if a}}</p>' }), null, ['invoice.html, Line 1: {{#if a}} is never closed.']],
      ['header and footer leave no room', zip({
        'template.json': meta({ page: { size: 'A4', margin: '10mm' } }),
        'invoice.html': '<div data-page="header" style="height:600px">h</div><p>x</p><div data-page="footer" style="height:420px">f</div>',
      }), null, ['The header, footer and margins leave no room for content on the page.']],
    ];
    for (const [name, bytes, , errors] of rows) {
      const r = await render(app.session, bytes, invoice(1), issuerFor('classic'));
      assert.deepEqual([r.errors, r.pages ?? 0], [errors, 0], name);
    }
    const order = await app.session.evaluate(`async () => {
      const done = [];
      const entry = TarnwickTemplates.unpack(new Uint8Array(await (await fetch('templates/classic.zip')).arrayBuffer()), fflate);
      const fonts = await TarnwickRender.fonts();
      const big = { number: 'A', items: Array.from({ length: 80 }, (_, i) => ({ desc: 'x' + i, qty: 1, rate: 1 })) };
      await Promise.all([
        TarnwickRender.render(entry, big, {}, { fonts }).then(() => done.push('first')),
        TarnwickRender.render(entry, { number: 'B' }, {}, { fonts }).then(() => done.push('second')),
      ]);
      return done;
    }`);
    assert.deepEqual(order, ['first', 'second']);
  });
});

const PNG_1PX = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
const GIF_1PX = 'R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==';

/** A template of one page file and one style sheet, with optional binary files (base64). */
function smallTemplate(html, css = '', binaries = {}) {
  const files = {
    'template.json': strToU8(JSON.stringify({ format: 1, name: 'Case', page: { size: 'A4', margin: '20mm' } })),
    'invoice.html': strToU8(html),
    'style.css': strToU8(css),
  };
  for (const [name, b64] of Object.entries(binaries)) files[name] = new Uint8Array(Buffer.from(b64, 'base64'));
  return [...zipSync(files)];
}

async function paintCase(session, html, css, binaries) {
  return session.evaluate(`async (bytes) => {
    const entry = TarnwickTemplates.unpack(new Uint8Array(bytes), fflate);
    const fonts = await TarnwickRender.fonts();
    const r = await TarnwickRender.render(entry, { number: 'N-1', items: [] }, { name: 'Issuer' }, { fonts });
    const kinds = Object.fromEntries(Object.entries(r.images).map(([k, v]) => [k.startsWith('img:data:') ? 'data' : k.split(':')[1].split('|')[0], v.kind]));
    return { errors: r.errors, warnings: r.warnings, pages: r.pages.map((p) => p.fg), kinds };
  }`, smallTemplate(html, css, binaries));
}

const texts = (items) => items.filter((i) => i.t === 'text');

test('painting: what each kind of markup turns into on the page', async (t) => {
  await withRenderer(t, async (app) => {
    const cases = [
      ['upper-case letter-spaced text keeps its spacing on each word', '<p style="text-transform:uppercase;letter-spacing:2px">bill to</p>', '', (r) => {
        assert.deepEqual(texts(r.pages[0]).map((i) => [i.s, i.ls]), [['BILL', 1.5], ['TO', 1.5]]);
      }],
      ['a word broken across lines gives one item per character', '<p style="width:30px;word-break:break-all;font-size:20px">ABCDEFGH</p>', '', (r) => {
        assert.deepEqual(texts(r.pages[0]).map((i) => i.s).join(''), 'ABCDEFGH');
        assert.ok(texts(r.pages[0]).every((i) => i.s.length === 1));
      }],
      ['cell borders of a row join into one line', '<table style="border-collapse:collapse;width:300px"><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr></table>',
        'td{border-bottom:1px solid #E3E8F0;padding:4px}', (r) => {
          const lines = r.pages[0].filter((i) => i.t === 'line');
          assert.equal(lines.length, 2);
          for (const l of lines) assert.ok(Math.abs(l.x2 - l.x1 - 300 * 0.75) < 0.5, `line of ${l.x2 - l.x1} pt`);
        }],
      ['a dashed bottom border is one dashed line; a uniform solid border with radius is one stroked rect',
        '<div class="a">x</div><div class="b">y</div>', '.a{border-bottom:2px dashed #000;height:20px}.b{border:2px solid #2F8DE4;border-radius:8px;height:20px}', (r) => {
          const [line] = r.pages[0].filter((i) => i.t === 'line');
          assert.deepEqual(line.dash, [4.5, 3]);
          const rect = r.pages[0].find((i) => i.t === 'rect' && i.stroke);
          assert.deepEqual([rect.stroke, rect.sw, rect.r], ['#2F8DE4', 1.5, [5.25, 5.25, 5.25, 5.25]]);
        }],
      ['a logo of filled shapes becomes paths; one with a stroke is rasterised',
        '<svg width="40" height="40" viewBox="0 0 40 40"><path d="M0 0H20V20Z" fill="#112233"/><circle cx="30" cy="30" r="8" fill="#FF0000"/></svg>' +
        '<svg width="40" height="40" viewBox="0 0 40 40"><circle cx="20" cy="20" r="10" fill="none" stroke="#000"/></svg>', '', (r) => {
          assert.deepEqual(r.pages[0].filter((i) => i.t === 'path').map((p) => p.fill), ['#112233', '#FF0000']);
          assert.equal(r.pages[0].filter((i) => i.t === 'image').length, 1);
        }],
      ['a GIF is drawn as a PNG; a broken picture is named in a warning', '<img src="assets/dot.gif" style="width:20px;height:20px"><img src="assets/broken.png" style="width:20px;height:20px">', '', (r) => {
        assert.deepEqual(Object.values(r.kinds), ['png']);
        assert.ok(r.warnings.some((w) => w.startsWith('An image could not be drawn (blob:') && w.endsWith('…). Use PNG, JPG or SVG.')), r.warnings.join(' | '));
      }, { 'assets/dot.gif': GIF_1PX, 'assets/broken.png': Buffer.from('not a picture').toString('base64') }],
      ['a covering background is one image filling the box; a repeating one too', '<div class="c"></div><div class="t"></div>',
        '.c{width:200px;height:50px;background:url(assets/p.png) center/cover}.t{width:100px;height:30px;background:url(assets/p.png);background-size:10px 10px}', (r) => {
          const images = r.pages[0].filter((i) => i.t === 'image');
          assert.deepEqual(images.map((i) => [i.w, i.h]), [[150, 37.5], [75, 22.5]]);
        }, { 'assets/p.png': PNG_1PX }],
      ['Cyrillic words in a font without Cyrillic fall back word by word', '<h1 style="font-family:Plus Jakarta Sans">Invoice Счёт</h1>', '', (r) => {
        assert.deepEqual(texts(r.pages[0]).map((i) => [i.s, i.fk.startsWith('bf:PlusJakartaSans') ? 'design' : i.fk.startsWith('IS-') ? 'fallback' : i.fk]),
          [['Invoice', 'design'], ['Счёт', 'fallback']]);
      }],
      ['shadows and generated content are named as not drawn', '<p class="s">x</p>', '.s{box-shadow:0 1px 2px #000}.s::before{content:"label"}', (r) => {
        assert.ok(r.warnings.includes('Not drawn in the PDF: box-shadow, ::before / ::after content.'), r.warnings.join(' | '));
      }],
      ['a web image is removed with a warning; an onclick vanishes silently', '<img src="https://example.com/a.png"><p onclick="x()">p</p>', '', (r) => {
        assert.deepEqual(r.warnings, ['Removed "https://example.com/a.png": templates can only use their own files, so nothing is loaded from the internet.']);
      }],
      ['break-before starts a new page although there is room', '<p>one</p><p style="break-before:page">two</p>', '', (r) => {
        assert.deepEqual(r.pages.map((p) => texts(p).map((i) => i.s)), [['one'], ['two']]);
      }],
      ['a footer with page numbers shows nothing on one page', '<p>body</p><div data-page="footer"><span data-hide-single-page>Page <span data-page-number>1</span> of <span data-page-count>1</span></span></div>', '', (r) => {
        assert.deepEqual(r.pages.map((p) => texts(p).map((i) => i.s)), [['body']]);
      }],
      ['the same footer numbers two pages', '<p>one</p><p style="break-before:page">two</p><div data-page="footer"><span data-hide-single-page>Page <span data-page-number>1</span> of <span data-page-count>1</span></span></div>', '', (r) => {
        assert.deepEqual(r.pages.map((p) => texts(p).map((i) => i.s)), [['one', 'Page', '1', 'of', '2'], ['two', 'Page', '2', 'of', '2']]);
      }],
      ['content pulled above the content area lands on page 1', '<p style="margin-top:-200px">up</p>', '', (r) => {
        assert.deepEqual(r.pages.map((p) => texts(p).length), [1]);
      }],
      ['a table head taller than the room is drawn once, with a warning, and the pages still advance',
        '<table><thead><tr><th style="height:1000px">head</th></tr></thead><tbody>' + '<tr><td style="height:40px">row</td></tr>'.repeat(30) + '</tbody></table>', '', (r) => {
          assert.ok(r.warnings.includes('A table head is too tall to repeat on the following pages, so it is drawn only once.'), r.warnings.join(' | '));
          assert.equal(texts(r.pages.flat()).filter((i) => i.s === 'head').length, 1);
          assert.equal(texts(r.pages.flat()).filter((i) => i.s === 'row').length, 30);
        }],
      ['a picture taller than a page is reported, not lost silently', '<p>a</p><img src="assets/p.png" style="width:20px;height:1500px">', '', (r) => {
        assert.ok(r.warnings.some((w) => /^Content on page \d is taller than the room on a page and runs off its bottom edge\.$/.test(w)), r.warnings.join(' | '));
      }, { 'assets/p.png': PNG_1PX }],
    ];
    for (const [name, html, css, check, binaries] of cases) {
      await t.test(name, async () => {
        const r = await paintCase(app.session, html, css, binaries);
        assert.deepEqual(r.errors, []);
        check(r);
      });
    }
  });
});
