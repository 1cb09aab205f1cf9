// The image editor in the real program's web view: a brush stroke of 200 dabs on a 4000 x 3000
// layer (the page's own time for each dab as the pointer gives it and for drawing the stage after
// it; reading pixels back would wait for the compositor instead), and encodeWithin of a
// 24-megapixel photo to 10 MB. Each is set against a floor measured in the same run on the same
// pictures (one dab's square of pixels copied and read back on a canvas kept in memory; one JPEG
// encoding of the whole picture), so a busy machine moves both. Prints medians; never fails. Needs a
// display (Xvfb):
//   DISPLAY=:97 TARNWICK_BIN=build/tarnwick node bench/e2e/imgedit.bench.mjs   (RUNS=n)
import { startApp } from '../../tests/lib/app.mjs';
import { until } from '../../tests/lib/page-actions.mjs';

const RUNS = Number(process.env.RUNS || 5);
const app = await startApp();
try {
  // The runs take longer than one script call may: they start here and are read when done.
  const BENCH = `async (runs) => {
    const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
    const photo = (w, h) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const g = c.getContext('2d');
      const grad = g.createLinearGradient(0, 0, w, h);
      grad.addColorStop(0, '#86a9c9'); grad.addColorStop(0.5, '#d9b38c'); grad.addColorStop(1, '#2f4f3f');
      g.fillStyle = grad; g.fillRect(0, 0, w, h);
      // Some detail, so the encoders have work like a photo's.
      for (let i = 0; i < 4000; i++) {
        g.fillStyle = 'hsl(' + (i * 37 % 360) + ',50%,' + (30 + i % 40) + '%)';
        g.fillRect((i * 7919) % w, (i * 104729) % h, 8 + i % 90, 8 + (i * 3) % 70);
      }
      return c;
    };
    const layer = photo(4000, 3000);
    const blob = await new Promise((r) => layer.toBlob(r, 'image/png'));
    window.__tarnwickTest.openScreen('image-editor', { url: URL.createObjectURL(blob), name: 'Photo', type: 'image/png', families: ['Tarnwick Sans'] });
    while (!globalThis.TarnwickImageEditor?.openEditor()) await new Promise((r) => setTimeout(r, 20));
    const ed = TarnwickImageEditor.openEditor();
    ed.setTool('paint');

    // A stroke: 200 dabs along a wave across the layer, a new frame after each so the stage draws.
    const dabs = [];
    const floors = [];
    const probe = document.createElement('canvas');
    probe.width = 4000; probe.height = 3000;
    const pg = probe.getContext('2d', { willReadFrequently: true });
    const size = ed.s.paint.size * 2 + 20;
    for (let run = 0; run < runs; run++) {
      const points = Array.from({ length: 200 }, (_, i) => ({ x: 200 + i * 18, y: 1500 + Math.sin(i / 9 + run) * 1000 }));
      ed.paintDown(points[0]);
      for (let i = 1; i < points.length; i++) {
        const t0 = performance.now();
        ed.strokeTo(ed.gesture, points[i]);
        ed.base.draw();
        dabs.push(performance.now() - t0);
        const t1 = performance.now();
        const [fx, fy] = [Math.round(points[i].x - size / 2), Math.round(points[i].y - size / 2)];
        pg.drawImage(layer, fx, fy, size, size, fx, fy, size, size);
        pg.getImageData(fx, fy, size, size);
        floors.push(performance.now() - t1);
        if (i % 20 === 0) await new Promise((r) => requestAnimationFrame(r));
      }
      ed.pointerUp();
    }
    ed.close(null);

    // encodeWithin of a 24-megapixel photo to 10 MB, against one JPEG encoding of it.
    const big = photo(6000, 4000);
    const enc = [];
    const jpeg = [];
    let result = null;
    for (let run = 0; run < runs; run++) {
      let t0 = performance.now();
      result = await TarnwickImageEditor.ops.encodeWithin(big, false, true, 10485760);
      enc.push(performance.now() - t0);
      t0 = performance.now();
      await new Promise((r) => big.toBlob(r, 'image/jpeg', 0.92));
      jpeg.push(performance.now() - t0);
    }
    return { dab: median(dabs), dabFloor: median(floors), enc: median(enc), jpeg: median(jpeg),
      result: result && { type: result.type, w: result.w, h: result.h, size: result.blob.size } };
  }`;
  await app.session.execute(`window.__bench = null; (${BENCH})(arguments[0]).then((r) => { window.__bench = r; },
    (e) => { window.__bench = { error: String(e?.message ?? e) }; });`, RUNS);
  const out = await until(app.session, 'return window.__bench;', 'the benchmark', 30 * 60000);
  if (out.error) throw new Error(out.error);
  console.log(`brush stroke, 200 dabs on 4000 x 3000: median ${out.dab.toFixed(2)} ms per dab with the stage drawn, page time`
    + ` (floor ${out.dabFloor.toFixed(2)} ms, ratio ${(out.dab / out.dabFloor).toFixed(2)}; target under 16 ms)`);
  console.log(`encodeWithin 6000 x 4000 to 10 MB: median ${out.enc.toFixed(0)} ms (one JPEG encoding ${out.jpeg.toFixed(0)} ms,`
    + ` ratio ${(out.enc / out.jpeg).toFixed(2)}); result ${JSON.stringify(out.result)}`);
} finally {
  await app.stop();
}
