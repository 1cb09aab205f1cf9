import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops, mask as M } from '../../../ui/src/imgedit/index.js';
import { maskOf, maskRows, pictureOf, randomMaskBytes, rowsOf, withSeed } from './support.mjs';

// Straight from the definitions, one pixel at a time: the references the fast ways must match.
function slowMorph(a, w, h, r, grow) {
  const outside = grow ? 0 : 255;
  return Uint8Array.from(a, (_, i) => {
    const [x, y] = [i % w, Math.floor(i / w)];
    let best = grow ? 0 : 255;
    for (let v = y - r; v <= y + r; v++) {
      for (let u = x - r; u <= x + r; u++) {
        const value = u < 0 || v < 0 || u >= w || v >= h ? outside : a[v * w + u];
        best = grow ? Math.max(best, value) : Math.min(best, value);
      }
    }
    return best;
  });
}

function slowBox(a, w, h, q, alongRows) {
  const at = (x, y) => a[Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x))];
  return Uint8Array.from(a, (_, i) => {
    const [x, y] = [i % w, Math.floor(i / w)];
    let sum = 0;
    for (let k = -q; k <= q; k++) sum += alongRows ? at(x + k, y) : at(x, y + k);
    return Math.round(sum / (2 * q + 1));
  });
}

function slowSoften(a, w, h, r) {
  const q = Math.max(1, Math.round(r / 1.4));
  for (let pass = 0; pass < 2; pass++) a = slowBox(slowBox(a, w, h, q, true), w, h, q, false);
  return a;
}

// The shortest path of axis steps (1) and diagonal steps (sqrt 2) to any subject pixel.
function slowDistance(a, w, h, thr) {
  const subject = [...a.keys()].filter((i) => a[i] > thr);
  return Float32Array.from(a, (_, i) => {
    let best = Infinity;
    for (const s of subject) {
      const [dx, dy] = [Math.abs((s % w) - (i % w)), Math.abs(Math.floor(s / w) - Math.floor(i / w))];
      best = Math.min(best, Math.abs(dx - dy) + Math.SQRT2 * Math.min(dx, dy));
    }
    return best;
  });
}

const fits = (got, want) => got.every((v, i) => (v === want[i]) || Math.abs(v - want[i]) < 1e-3);

test('growing and shrinking match the square window on random masks of every radius', () => {
  withSeed((rand) => {
    for (let round = 0; round < 60; round++) {
      const [w, h] = [1 + Math.floor(rand() * 17), 1 + Math.floor(rand() * 17)];
      const r = Math.floor(rand() * 12);
      const a = randomMaskBytes(rand, w, h);
      for (const grow of [true, false]) {
        assert.deepEqual(M.morph(a, w, h, r, grow), slowMorph(a, w, h, r, grow), `${w} x ${h}, r ${r}, ${grow ? 'grow' : 'shrink'}`);
      }
    }
  });
});

test('closing holds the mask, opening lies within it, and each settles after one round', () => {
  withSeed((rand) => {
    for (let round = 0; round < 40; round++) {
      const [w, h, r] = [2 + Math.floor(rand() * 30), 2 + Math.floor(rand() * 30), 1 + Math.floor(rand() * 5)];
      const a = randomMaskBytes(rand, w, h);
      const close = (m) => M.morph(M.morph(m, w, h, r, true), w, h, r, false);
      const open = (m) => M.morph(M.morph(m, w, h, r, false), w, h, r, true);
      const closed = close(a);
      const opened = open(a);
      assert.ok(closed.every((v, i) => v >= a[i]), 'dilate then erode never loses any of the mask');
      assert.ok(opened.every((v, i) => v <= a[i]), 'erode then dilate never adds to the mask');
      assert.deepEqual(close(closed), closed, 'closing twice is closing once');
      assert.deepEqual(open(opened), opened, 'opening twice is opening once');
    }
  });
});

test('softening matches two rounds of the box window on random masks', () => {
  withSeed((rand) => {
    for (let round = 0; round < 40; round++) {
      const [w, h] = [1 + Math.floor(rand() * 20), 1 + Math.floor(rand() * 20)];
      const r = rand() * 12;
      const a = randomMaskBytes(rand, w, h);
      assert.deepEqual(M.soften(a, w, h, r), slowSoften(a, w, h, r), `${w} x ${h}, r ${r.toFixed(2)}`);
    }
  });
});

test('the chamfer distance is the shortest path of axis and diagonal steps', () => {
  withSeed((rand) => {
    for (let round = 0; round < 30; round++) {
      const [w, h] = [1 + Math.floor(rand() * 16), 1 + Math.floor(rand() * 16)];
      // Sparse subjects leave long paths to measure.
      const a = Uint8Array.from({ length: w * h }, () => (rand() < 0.04 ? 255 : Math.floor(rand() * 100)));
      const thr = 60;
      assert.ok(fits(M.distance(a, w, h, thr), slowDistance(a, w, h, thr)), `${w} x ${h}`);
    }
  });
});

test('plain masks come through every operation as they should', () => {
  const [w, h] = [9, 7];
  const empty = new Uint8Array(w * h);
  const full = new Uint8Array(w * h).fill(255);
  const all = (a, v) => a.every((x) => x === v);
  for (const [name, got, want] of [
    ['growing nothing', M.morph(empty, w, h, 3, true), 0],
    ['shrinking nothing', M.morph(empty, w, h, 3, false), 0],
    ['growing everything', M.morph(full, w, h, 3, true), 255],
    ['shrinking everything keeps it: outside counts as subject', M.morph(full, w, h, 3, false), 255],
    ['softening nothing', M.soften(empty, w, h, 6), 0],
    ['softening everything', M.soften(full, w, h, 6), 255],
    ['distances on the subject', M.distance(full, w, h, 127), 0],
    ['distances with no subject', M.distance(empty, w, h, 127), Infinity],
    ['an outline of nothing', M.outlineMask(M.newMask(w, h, empty), 4).a, 0],
  ]) {
    assert.ok(all(got, want), name);
  }
});

test('a lone subject pixel grows into a square and a rounded outline', () => {
  const dot = maskOf([
    [0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0],
    [0, 0, 255, 0, 0],
    [0, 0, 0, 0, 0],
    [0, 0, 0, 0, 0],
  ]);
  assert.deepEqual(maskRows(M.morph(dot.a, 5, 5, 1, true), 5), [
    [0, 0, 0, 0, 0],
    [0, 255, 255, 255, 0],
    [0, 255, 255, 255, 0],
    [0, 255, 255, 255, 0],
    [0, 0, 0, 0, 0],
  ]);
  // Width 2: axis neighbours at 1 and 2 are covered by 1.5 and 0.5, diagonals at 1.414 by 1.086,
  // the knight's moves at 2.414 by 0.086 and the corners at 2.828 not at all.
  const outline = M.outlineMask(dot, 2);
  assert.deepEqual(maskRows(outline.a, 5), [
    [0, 22, 128, 22, 0],
    [22, 255, 255, 255, 22],
    [128, 255, 255, 255, 128],
    [22, 255, 255, 255, 22],
    [0, 22, 128, 22, 0],
  ]);
  assert.notEqual(outline.id, dot.id, 'an outline is a new mask');
  const soft = maskOf([[0, 100, 200, 127, 128]]);
  assert.deepEqual([...M.outlineMask(soft, 0).a], [0, 100, 200, 127, 128], 'width 0 adds nothing');
  assert.deepEqual([...M.outlineMask(soft, 1).a], [0, 128, 255, 128, 255], 'the band fills the subject and lifts soft values near it');
});

test('refining keeps the id; asking nothing answers the very same mask', () => {
  const m = maskOf([[0, 0, 0], [0, 255, 0], [0, 0, 0]]);
  assert.equal(M.refineMask(m, 0, 0), m);
  const grown = M.refineMask(m, 1, 0);
  assert.deepEqual([grown.id, grown.w, grown.h, [...grown.a]], [m.id, 3, 3, Array(9).fill(255)]);
  assert.deepEqual([...M.refineMask(m, -1, 0).a], Array(9).fill(0), 'a negative grow shrinks');
  assert.deepEqual(M.refineMask(m, 0, 2).a, M.soften(m.a, 3, 3, 2));
  assert.deepEqual(M.refineMask(m, 1, 2).a, M.soften(M.morph(m.a, 3, 3, 1, true), 3, 3, 2), 'grow, then soften');
  assert.deepEqual([...m.a], [0, 0, 0, 0, 255, 0, 0, 0, 0], 'the mask given is unchanged');
});

test('new masks take ids that only grow', () => {
  const ids = [M.newMask(1, 1), M.maskFlip(M.newMask(2, 1), true), M.maskPad(M.newMask(1, 1), 1), M.newMask(3, 3)].map((m) => m.id);
  assert.ok(ids.every((id, i) => i === 0 || id > ids[i - 1]), ids.join(' '));
});

test('a mask comes from the red channel or the alpha, scaled with smoothing', () => {
  const answer = pictureOf([[[255, 0, 0, 255], [255, 0, 0, 255], [0, 0, 0, 255], [0, 0, 0, 255]]]);
  assert.deepEqual([...M.maskFrom(answer, 2, 1, false).a], [255, 0], 'shrunk by averaging');
  assert.deepEqual([...M.maskFrom(answer, 8, 1, false).a], [255, 255, 255, 191, 64, 0, 0, 0], 'enlarged between pixel centres');
  const cutout = pictureOf([[[9, 9, 9, 200], [9, 9, 9, 0]]]);
  assert.deepEqual([...M.maskFrom(cutout, 2, 1, true).a], [200, 0]);
  assert.deepEqual(rowsOf(M.maskCanvas(maskOf([[0, 90]]))), [[[255, 255, 255, 0], [255, 255, 255, 90]]]);
  assert.throws(() => M.newMask(2, 2, new Uint8Array(3)));
  assert.throws(() => ops.picture(2, 2, new Uint8ClampedArray(3)));
});
