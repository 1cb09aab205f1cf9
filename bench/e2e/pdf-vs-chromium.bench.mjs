// An invoice to PDF bytes, warm, in the real program side by side with headless Chromium printing
// the same invoice's HTML, and the program's PDF writer alone (the floor: layout done, only
// writing). Runs are interleaved; medians. Two invoices: three lines (one page) and 400 lines.
//
// The HTML Chromium prints is the program's own filled template: the layout frame's document, as
// the renderer made it for that invoice, with its fonts and images turned from the page's object
// URLs into data URLs, its layout zoom taken away and the page size and margins given as @page.
// Chromium keeps its own header and footer handling (they print once, in the flow), so it does at
// most the work the program does. Chromium's time is from asking for the document to having the
// PDF bytes in node: load the HTML file, wait for its fonts, Page.printToPDF over the DevTools
// protocol (one browser and one tab for all runs). The program's time is taken in the page:
// render (fill, layout, paint, pages) and the PDF writer, the fonts already parsed.
//
// Opt-in: Chromium is installed only when asked (--install-chromium or TARNWICK_INSTALL_CHROMIUM=1,
// Debian's chromium-headless-shell through apt-get); without it the benchmark says so and ends.
// TARNWICK_CHROMIUM names another Chromium executable. Needs a display (Xvfb):
//   DISPLAY=:97 TARNWICK_BIN=build/tarnwick node bench/e2e/pdf-vs-chromium.bench.mjs [runs] [--install-chromium]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { startApp } from '../../tests/lib/app.mjs';
import { ISSUER, invoice } from '../../tests/fixtures/render/invoices.mjs';
import { median } from './workspace-data.mjs';

const CANDIDATES = ['/usr/lib/chromium/chromium-headless-shell', '/usr/bin/chromium-headless-shell', '/usr/bin/chromium'];

function findChromium() {
  if (process.env.TARNWICK_CHROMIUM) return process.env.TARNWICK_CHROMIUM;
  return CANDIDATES.find((p) => fs.existsSync(p)) ?? null;
}

function installChromium() {
  const root = process.getuid?.() === 0;
  const run = (args) => execFileSync(root ? args[0] : 'sudo', root ? args.slice(1) : args, {
    stdio: 'inherit', env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
  run(['apt-get', 'update']);
  run(['apt-get', 'install', '-y', '--no-install-recommends', 'chromium-headless-shell']);
}

/** A headless Chromium with one tab, driven over its DevTools socket. */
async function startChromium(exe, profile) {
  const args = ['--headless', '--remote-debugging-port=0', `--user-data-dir=${profile}`, '--no-first-run',
    '--disable-gpu', '--disable-extensions', '--disable-background-networking', '--allow-file-access-from-files'];
  // Its sandbox cannot start as root; the pages it gets are our own local files.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const proc = spawn(exe, [...args, 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const wsUrl = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('Chromium gave no DevTools address within 30 s.')), 30000);
    proc.stderr.on('data', (d) => {
      text += d;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) { clearTimeout(timer); resolve(m[1]); }
    });
    proc.on('exit', () => { clearTimeout(timer); reject(new Error(`Chromium ended early: ${text.slice(-400)}`)); });
  });
  proc.stderr.resume();
  const ws = new WebSocket(wsUrl);
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = () => reject(new Error('The DevTools socket did not open.')); });
  let next = 1;
  const waiting = new Map();
  const listeners = new Set();
  ws.onmessage = (ev) => {
    const msg = JSON.parse(ev.data);
    if (msg.id && waiting.has(msg.id)) {
      const { resolve, reject } = waiting.get(msg.id);
      waiting.delete(msg.id);
      if (msg.error) reject(new Error(`DevTools: ${msg.error.message}`)); else resolve(msg.result);
    } else if (msg.method) {
      for (const l of listeners) l(msg);
    }
  };
  const send = (method, params = {}, sessionId) => new Promise((resolve, reject) => {
    const id = next++;
    waiting.set(id, { resolve, reject });
    ws.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
  });
  const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
  const page = (method, params) => send(method, params, sessionId);
  await page('Page.enable');
  const loaded = () => new Promise((resolve) => {
    const l = (msg) => {
      if (msg.sessionId === sessionId && msg.method === 'Page.loadEventFired') { listeners.delete(l); resolve(); }
    };
    listeners.add(l);
  });
  return {
    version: (await send('Browser.getVersion')).product,
    /** Loads the HTML file and prints it: the PDF bytes. */
    async print(url) {
      const done = loaded();
      await page('Page.navigate', { url });
      await done;
      await page('Runtime.evaluate', { expression: 'document.fonts.ready.then(() => 1)', awaitPromise: true });
      const { data } = await page('Page.printToPDF', { printBackground: true, preferCSSPageSize: true });
      return Buffer.from(data, 'base64');
    },
    stop() {
      ws.close();
      proc.kill('SIGTERM');
    },
  };
}

const pageCount = (bytes) => (bytes.toString('latin1').match(/\/Type\s*\/Page[^s]/g) ?? []).length;

async function main() {
  const args = process.argv.slice(2);
  const RUNS = Number(args.find((a) => /^\d+$/.test(a)) ?? 15);
  const design = process.env.TARNWICK_DESIGN ?? 'modern';
  if (!findChromium() && (args.includes('--install-chromium') || process.env.TARNWICK_INSTALL_CHROMIUM === '1')) installChromium();
  const exe = findChromium();
  if (!exe) {
    console.log('No Chromium here: run with --install-chromium (or TARNWICK_INSTALL_CHROMIUM=1) to install it, or name one in TARNWICK_CHROMIUM.');
    return;
  }
  const issuer = { ...ISSUER, template: { ...ISSUER.template, id: `builtin:${design}` } };
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tarnwick-pdf-bench-'));
  const app = await startApp();
  const chromium = await startChromium(exe, path.join(work, 'profile'));
  try {
    await app.session.evaluate(`async (design) => {
      await TarnwickRender.ready;
      window.__pdfBench = {
        entry: TarnwickTemplates.unpack(new Uint8Array(await (await fetch('templates/' + design + '.zip')).arrayBuffer()), fflate),
        fonts: await TarnwickRender.fonts(),
      };
    }`, design);

    // The layout frame's document for an invoice, self-contained and set for print.
    const exportHtml = (inv) => app.session.evaluate(`async (inv, iss) => {
      const { entry, fonts } = window.__pdfBench;
      const r = await TarnwickRender.render(entry, inv, iss, { fonts });
      if (r.errors.length) throw new Error(r.errors.join(' '));
      // The frame's own guard goes: Chromium is to load the files beside the document too.
      const html = document.querySelector('iframe[title="Layout"]').srcdoc.replace(/<meta http-equiv="Content-Security-Policy"[^>]*>/, '');
      const files = {};
      for (const url of new Set(html.match(/blob:[a-z][a-z0-9+.-]*:[^"'()\\s]+/g) ?? [])) {
        const blob = await (await fetch(url)).blob();
        files[url] = await new Promise((resolve) => {
          const reader = new FileReader();
          reader.onload = () => resolve(reader.result);
          reader.readAsDataURL(blob);
        });
      }
      const T = TarnwickTemplates;
      const meta = entry.meta;
      const size = T.PAGES[meta.page?.size === 'Letter' ? 'Letter' : 'A4'];
      const m = T.margins(meta.page?.margin ?? '').map((v) => v.toFixed(3) + 'px').join(' ');
      const print = '<style>html{zoom:1!important}body{padding:0!important;width:auto!important}' +
        '#__c{margin:0!important}@page{size:' + size.w + 'px ' + size.h + 'px;margin:' + m + '}</style>';
      return { html: html.replace('</head>', print + '</head>'), files, pages: r.pages.length };
    }`, inv, issuer);

    // One program run in the page: the whole path, or (floor) the writer on a result laid out before.
    const programRun = (lines, floor) => app.session.evaluate(`async (inv, iss, floor) => {
      const R = TarnwickRender, { entry, fonts } = window.__pdfBench;
      const opts = { fonts, title: 'Invoice ' + inv.number, author: iss.name };
      if (floor) {
        const key = 'laid' + inv.items.length;
        window.__pdfBench[key] ??= await R.render(entry, inv, iss, { fonts });
        const t0 = performance.now();
        const out = await R.toPdf(PDFLib, window.__pdfBench[key], opts);
        return { ms: performance.now() - t0, size: out.bytes.length };
      }
      const t0 = performance.now();
      const r = await R.render(entry, inv, iss, { fonts });
      const out = await R.toPdf(PDFLib, r, opts);
      return { ms: performance.now() - t0, size: out.bytes.length, pages: r.pages.length };
    }`, invoice(lines), issuer, floor);

    console.log(`design: ${design}; ${chromium.version}; ${RUNS} interleaved runs each, after 3 warm-up runs`);
    for (const [name, lines, target] of [['one-page invoice', 3, 2], ['400-line invoice', 400, 1.5]]) {
      const { html, files, pages } = await exportHtml(invoice(lines));
      // Self-contained: every font and image inline as a data URL. Beside it: the same document
      // with them as files next to it, which a warm Chromium keeps in its cache between runs.
      let inline = html;
      let beside = html;
      Object.entries(files).forEach(([blob, data], i) => {
        const name = `asset-${lines}-${i}`;
        fs.writeFileSync(path.join(work, name), Buffer.from(data.slice(data.indexOf(',') + 1), 'base64'));
        inline = inline.split(blob).join(data);
        beside = beside.split(blob).join(name);
      });
      const url = (kind, text) => {
        const file = path.join(work, `invoice-${lines}-${kind}.html`);
        fs.writeFileSync(file, text);
        return pathToFileURL(file).href;
      };
      const urls = { inline: url('inline', inline), beside: url('beside', beside) };
      const times = { program: [], floor: [], inline: [], beside: [] };
      let chromiumBytes = null;
      let programSize = 0;
      for (let run = -3; run < RUNS; run++) {
        const p = await programRun(lines, false);
        const f = await programRun(lines, true);
        const c = {};
        for (const kind of ['inline', 'beside']) {
          const t0 = performance.now();
          chromiumBytes = await chromium.print(urls[kind]);
          c[kind] = performance.now() - t0;
        }
        programSize = p.size;
        if (run < 0) continue;
        times.program.push(p.ms);
        times.floor.push(f.ms);
        times.inline.push(c.inline);
        times.beside.push(c.beside);
      }
      const [p, f, ci, cb] = ['program', 'floor', 'inline', 'beside'].map((k) => median(times[k]));
      console.log(`${name} (${lines} lines; program ${pages} pages, ${(programSize / 1024).toFixed(0)} KiB; ` +
        `Chromium ${pageCount(chromiumBytes)} pages, ${(chromiumBytes.length / 1024).toFixed(0)} KiB; ` +
        `self-contained HTML ${(inline.length / 1048576).toFixed(1)} MiB)`);
      console.log(`  program ${p.toFixed(1)} ms; Chromium, self-contained HTML ${ci.toFixed(1)} ms: program ${(ci / p).toFixed(2)}x faster (target >= ${target}x)`);
      console.log(`  Chromium, fonts and images as files beside the HTML ${cb.toFixed(1)} ms: program ${(cb / p).toFixed(2)}x faster`);
      console.log(`  PDF writer alone (floor) ${f.toFixed(1)} ms: program ${(p / f).toFixed(2)}x the floor; Chromium ${(ci / f).toFixed(2)}x and ${(cb / f).toFixed(2)}x`);
    }
  } finally {
    chromium.stop();
    await app.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// Node 20 has its WebSocket client behind a flag; start again with it.
if (typeof WebSocket === 'undefined') {
  const child = spawn(process.execPath, ['--experimental-websocket', '--no-warnings', ...process.argv.slice(1)], { stdio: 'inherit' });
  child.on('exit', (code) => process.exit(code ?? 1));
} else {
  await main();
}
