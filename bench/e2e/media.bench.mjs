// The Media page in the real program with a library of 2,000 pictures: from going to the page
// to the first screen of thumbnails drawn (every card picture in the window loaded and decoded).
// The floor, measured in the same run, is the same first screen over a library of 20 pictures
// that were not loaded yet, so the ratio is what the library's size costs. Needs a display:
//   DISPLAY=:95 TARNWICK_BIN=build/tarnwick node bench/e2e/media.bench.mjs [count]
import fs from 'node:fs';
import { makeAppFolder, startApp } from '../../tests/lib/app.mjs';

const COUNT = Number(process.argv[2] ?? 2000);
const RUNS = 7;

const folder = makeAppFolder();
const app = await startApp(folder);
try {
  const { session } = app;
  const end = Date.now() + 60000;
  while (!(await session.execute('return window.__tarnwickTest?.S.loaded === true;'))) {
    if (Date.now() > end) throw new Error('The page did not load.');
    await new Promise((r) => setTimeout(r, 100));
  }
  // The library: small distinct PNGs added through the media command, as uploads add them; a
  // hundred per call, so no call meets the driver's script time-out.
  const t0 = Date.now();
  for (let from = 0; from < COUNT; from += 100) {
    await session.evaluate(`async (from, count) => {
    const c = document.createElement('canvas');
    c.width = 64; c.height = 48;
    const g = c.getContext('2d');
    for (let i = from; i < count; i++) {
      g.fillStyle = 'hsl(' + (i * 37 % 360) + ', 70%, ' + (30 + i % 40) + '%)';
      g.fillRect(0, 0, 64, 48);
      g.fillStyle = '#fff';
      g.fillText(String(i), 8, 28);
      const bytes = new Uint8Array(await (await new Promise((r) => c.toBlob(r, 'image/png'))).arrayBuffer());
      await window.__TARNWICK__.invoke('media_add', bytes, { headers: { 'x-info': JSON.stringify({ name: 'Picture ' + i, w: 64, h: 48 }), 'x-day': '2026-01-01' } });
    }
  }`, from, Math.min(COUNT, from + 100));
  }
  console.log(`library of ${COUNT} pictures made in ${((Date.now() - t0) / 1000).toFixed(1)} s`);

  // One first screen: the page drawn from a fresh library list (nothing loaded), then polled until
  // every card picture inside the window is decoded. keep: how many of the listed images to show.
  const firstScreen = `async (keep) => {
    const T = window.__tarnwickTest;
    await T.reloadMedia();
    if (keep) T.S.media = { ...T.S.media, images: T.S.media.images.slice(-keep) };
    T.S.view = 'invoices';
    T.render();
    const t0 = performance.now();
    T.go('media');
    for (;;) {
      const inView = [...document.querySelectorAll('.mcard img')].filter((i) => i.getBoundingClientRect().top < innerHeight);
      if (inView.length && inView.every((i) => i.complete && i.naturalWidth > 0)) return { ms: performance.now() - t0, cards: document.querySelectorAll('.mcard').length, shown: inView.length };
      await new Promise((r) => requestAnimationFrame(r));
    }
  }`;
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const full = [];
  const floor = [];
  let info;
  for (let i = 0; i < RUNS; i++) {
    await session.evaluate('() => window.__tarnwickTest.forgetMedia(true)');
    info = await session.evaluate(firstScreen, 0);
    full.push(info.ms);
    await session.evaluate('() => window.__tarnwickTest.forgetMedia(true)');
    floor.push((await session.evaluate(firstScreen, 20)).ms);
  }
  const f = median(full);
  const base = median(floor);
  console.log(`cards drawn: ${info.cards}, pictures in the first screen: ${info.shown}`);
  console.log(`first screen with ${COUNT} pictures: median ${f.toFixed(0)} ms (${RUNS} runs; target under 500 ms)`);
  console.log(`floor, first screen with 20 pictures: median ${base.toFixed(0)} ms`);
  console.log(`ratio: ${(f / base).toFixed(2)}`);
} finally {
  await app.stop();
  fs.rmSync(folder.root, { recursive: true, force: true });
}
