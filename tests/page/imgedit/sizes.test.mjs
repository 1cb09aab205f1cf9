import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops, mask as M, MASK_SIDE, MAX_SIDE } from '../../../ui/src/imgedit/index.js';

test('pictures load at their size, SVGs enlarged, the long side capped', () => {
  const rows = [
    ['an SVG of 100 x 50 is drawn 16 times larger', [100, 50, 'image/svg+xml'], { w: 1600, h: 800 }],
    ['a photo of 12000 x 8000 is capped at 6000', [12000, 8000, 'image/jpeg'], { w: 6000, h: 4000 }],
    ['a portrait photo is capped on its height', [3000, 9000, 'image/png'], { w: 2000, h: 6000 }],
    ['a small photo is never enlarged', [640, 480, 'image/jpeg'], { w: 640, h: 480 }],
    ['a picture reporting no size counts as 600 x 400', [0, 0, 'image/png'], { w: 600, h: 400 }],
    ['an SVG with no size is enlarged from 600 x 400', [0, 0, 'image/svg+xml'], { w: 1600, h: 1067 }],
    ['an SVG already large is at least doubled, then capped', [2000, 1000, 'image/svg+xml'], { w: 4000, h: 2000 }],
    ['a doubled SVG past the cap is capped', [4000, 1000, 'image/svg+xml'], { w: 6000, h: 1500 }],
    ['a sliver keeps one pixel on its short side', [60000, 1, 'image/png'], { w: 6000, h: 1 }],
  ];
  for (const [name, [w, h, type], want] of rows) assert.deepEqual(ops.loadSize(w, h, type), want, name);
  assert.equal(MAX_SIDE, 6000);
});

test('masks are at most 2048 on their long side, whole pixels, never enlarged', () => {
  const rows = [
    [[6000, 4000], { w: 2048, h: 1365 }],
    [[4000, 6000], { w: 1365, h: 2048 }],
    [[1000, 700], { w: 1000, h: 700 }],
    [[6000, 1], { w: 2048, h: 1 }],
  ];
  for (const [[w, h], want] of rows) assert.deepEqual(M.maskSize(w, h), want, `${w} x ${h}`);
  assert.equal(MASK_SIDE, 2048);
});
