import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops, ENCODE_TRIES, MOST_SHRINKS } from '../../../ui/src/imgedit/index.js';

const [PNG, WEBP, JPEG] = ['image/png', 'image/webp', 'image/jpeg'];

/**
 * A stand-in for the canvas encoder: each "type@quality" costs the given bytes a pixel (or a fixed
 * size when given as a string "=N"); types left out cannot be written, and come back as PNG as
 * the canvas answers them. Records every call.
 */
function standIn(costs) {
  const calls = [];
  const io = {
    async encode(canvas, type, quality) {
      calls.push(`${type}@${quality ?? ''} ${canvas.width}x${canvas.height}`);
      const cost = costs[`${type}@${quality ?? ''}`];
      if (cost === null) return null;
      if (cost === undefined) return { type: PNG, size: 4 * canvas.width * canvas.height };
      const size = typeof cost === 'string' ? Number(cost.slice(1)) : Math.round(cost * canvas.width * canvas.height);
      return { type, size };
    },
    async resize(canvas, w, h) {
      return { width: w, height: h, from: canvas };
    },
  };
  return { io, calls };
}

const PICTURE = { width: 1000, height: 800 };
const ALL = { 'image/png@': 4, 'image/webp@0.92': 1.5, 'image/webp@0.8': 1.3, 'image/jpeg@0.92': 0.5, 'image/jpeg@0.85': 0.4 };
const shape = (r) => r && { type: r.type, w: r.w, h: r.h, size: r.blob.size };

test('the tries go in order and the first within the limit is the answer', async () => {
  const rows = [
    ['no limit takes the first try', [true, false, undefined], { type: PNG, w: 1000, h: 800, size: 3200000 }, 1],
    ['transparency: PNG within the limit', [true, false, 3200000], { type: PNG, w: 1000, h: 800, size: 3200000 }, 1],
    ['transparency: WebP at 0.92 next', [true, false, 1250000], { type: WEBP, w: 1000, h: 800, size: 1200000 }, 2],
    ['transparency: WebP at 0.8 last', [true, false, 1100000], { type: WEBP, w: 1000, h: 800, size: 1040000 }, 3],
    ['a photo: JPEG at 0.92', [false, true, 500000], { type: JPEG, w: 1000, h: 800, size: 400000 }, 1],
    ['a photo: JPEG at 0.85 next', [false, true, 350000], { type: JPEG, w: 1000, h: 800, size: 320000 }, 2],
    ['opaque, not a photo: PNG first', [false, false, 4000000], { type: PNG, w: 1000, h: 800, size: 3200000 }, 1],
    ['opaque, not a photo: then JPEG', [false, false, 350000], { type: JPEG, w: 1000, h: 800, size: 320000 }, 3],
    ['transparency wins over the photo flag', [true, true, undefined], { type: PNG, w: 1000, h: 800, size: 3200000 }, 1],
  ];
  for (const [name, [alpha, photo, max], want, tries] of rows) {
    const { io, calls } = standIn(ALL);
    assert.deepEqual(shape(await ops.encodeWithin(PICTURE, alpha, photo, max, io)), want, name);
    assert.equal(calls.length, tries, `${name}: ${calls.join(', ')}`);
  }
  assert.deepEqual(ENCODE_TRIES.alpha, [[PNG], [WEBP, 0.92], [WEBP, 0.8]]);
});

test('when nothing fits, the smallest result is shrunk in its type and quality', async () => {
  const { io, calls } = standIn(ALL);
  // WebP at 0.8 was smallest (1,040,000): k = sqrt(1e6 / 1.04e6) x 0.92 = 0.902, so 902 x 722.
  const got = await ops.encodeWithin(PICTURE, true, false, 1000000, io);
  assert.deepEqual(shape(got), { type: WEBP, w: 902, h: 722, size: 846617 });
  assert.equal(calls.at(-1), 'image/webp@0.8 902x722');
});

test('a type the system cannot write is skipped', async () => {
  const { io, calls } = standIn({ 'image/png@': 4 });
  // Only PNG is written: 3.2 MB; k = sqrt(1e6 / 3.2e6) x 0.92 = 0.514, so 514 x 411.
  const got = await ops.encodeWithin(PICTURE, true, false, 1000000, io);
  assert.deepEqual(shape(got), { type: PNG, w: 514, h: 411, size: 845016 });
  assert.deepEqual(calls, ['image/png@ 1000x800', 'image/webp@0.92 1000x800', 'image/webp@0.8 1000x800', 'image/png@ 514x411']);
});

test('a limit nothing meets shrinks six times and answers null', async () => {
  const { io, calls } = standIn({ 'image/png@': '=5000000', 'image/jpeg@0.92': '=6000000', 'image/jpeg@0.85': '=5500000' });
  assert.equal(await ops.encodeWithin(PICTURE, false, false, 1000000, io), null);
  assert.equal(MOST_SHRINKS, 6);
  // k = sqrt(1 / 5) x 0.92 = 0.411 each time, from the size before.
  assert.deepEqual(calls.slice(3), ['411x329', '169x135', '70x56', '29x23', '12x9', '5x4'].map((s) => `image/png@ ${s}`));
});

test('nothing written at all answers null without shrinking', async () => {
  const { io, calls } = standIn({ 'image/png@': null, 'image/webp@0.92': null, 'image/webp@0.8': null });
  assert.equal(await ops.encodeWithin(PICTURE, true, false, 1000000, io), null);
  assert.equal(calls.length, 3);
});

test('the note says what saving within the limit did', () => {
  const rows = [
    ['made smaller', [{ type: WEBP, w: 902, h: 722 }, 1000, false, 10485760], 'It was made smaller (902 × 722) to stay under 10 MB.'],
    ['WebP', [{ type: WEBP, w: 1000, h: 800 }, 1000, false, 10485760], 'It was saved as WebP to stay under 10 MB.'],
    ['JPG from a PNG', [{ type: JPEG, w: 1000, h: 800 }, 1000, false, 512000], 'It was saved as JPG to stay under 500 KB.'],
    ['JPG from a JPEG says nothing', [{ type: JPEG, w: 1000, h: 800 }, 1000, true, 512000], ''],
    ['PNG as it was says nothing', [{ type: PNG, w: 1000, h: 800 }, 1000, false, 512000], ''],
  ];
  for (const [name, args, want] of rows) assert.equal(ops.encodeNote(...args), want, name);
  const limits = [[1048576, '1 MB'], [1048575, '1024 KB'], [1572864, '2 MB'], [1000, '1 KB']];
  for (const [bytes, want] of limits) assert.equal(ops.limitText(bytes), want, String(bytes));
});
