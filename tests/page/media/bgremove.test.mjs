// The background-removal glue's pure parts: the fingerprint of the pixels sent, the kept answers
// (the same picture runs the model once, the ninth distinct one evicts the least recently used)
// and the reading of the model's answer.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BAD_ANSWER, KEEP, answer, fingerprint, forget, readAnswer } from '../../../ui/src/bgremove/index.js';

const pixels = (seed, n = 16) => Uint8Array.from({ length: n * 4 }, (_, i) => (i * 31 + seed) & 255);

test('the fingerprint follows every word of the pixels, and their count', () => {
  assert.equal(fingerprint(new Uint8Array(0)), '0:811c9dc5:1000193');
  // One word 1: h1 = imul(0x811c9dc5 ^ 1, 0x01000193), h2 = imul(0x01000193 ^ 1 ^ 0, 0x5bd1e995).
  const one = new Uint8Array([1, 0, 0, 0]);
  const h1 = (Math.imul(0x811c9dc5 ^ 1, 0x01000193) >>> 0).toString(16);
  const h2 = (Math.imul(0x01000193 ^ 1, 0x5bd1e995) >>> 0).toString(16);
  assert.equal(fingerprint(one), `1:${h1}:${h2}`);
  const a = pixels(1);
  const b = Uint8Array.from(a);
  b[37] ^= 1;
  assert.notEqual(fingerprint(a), fingerprint(b));
  assert.equal(fingerprint(a), fingerprint(Uint8Array.from(a)));
  assert.notEqual(fingerprint(new Uint8Array(8)), fingerprint(new Uint8Array(12)));
});

test('the same picture asks the model once; the ninth distinct one drops the least recently used', async () => {
  forget();
  const calls = [];
  const run = async (rgba) => {
    calls.push(rgba[0]);
    return new Uint8Array([rgba[0]]);
  };
  assert.deepEqual(await answer(pixels(0), run), new Uint8Array([0]));
  assert.deepEqual(await answer(pixels(0), run), new Uint8Array([0]));
  assert.deepEqual(calls, [0]);
  for (let seed = 1; seed < KEEP; seed++) await answer(pixels(seed), run);
  await answer(pixels(0), run); // 0 is now the most recently used; 1 the least
  await answer(pixels(KEEP), run); // the ninth distinct picture
  calls.length = 0;
  await answer(pixels(0), run);
  await answer(pixels(2), run);
  assert.deepEqual(calls, []);
  await answer(pixels(1), run);
  assert.deepEqual(calls, [1]);
  // A failed run keeps nothing, so the next try asks again.
  forget();
  await assert.rejects(answer(pixels(50), async () => { throw new Error('no memory'); }), /no memory/);
  await answer(pixels(50), run);
  assert.deepEqual(calls, [1, 50]);
});

test('an answer is width, height and that many mask bytes; anything shorter is refused', () => {
  const le = (n) => [n & 255, (n >>> 8) & 255, 0, 0];
  const good = new Uint8Array([...le(2), ...le(1), 7, 9, 99]);
  const got = readAnswer(good);
  assert.deepEqual([got.width, got.height, [...got.values]], [2, 1, [7, 9]]);
  for (const bad of [new Uint8Array([...le(0), ...le(5)]), new Uint8Array([...le(2), ...le(2), 1, 2, 3]), new Uint8Array(4)]) {
    assert.throws(() => readAnswer(bad), { message: BAD_ANSWER });
  }
});
