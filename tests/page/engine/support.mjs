// Helpers shared by the engine tests: a small seeded random source, deep freezing, and
// predictable record ids.

import * as E from '../../../ui/src/engine/index.js';

/** mulberry32: a tiny seeded generator giving floats in [0, 1). */
export function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** The seed of a random test: RANDOM_SEED from the environment, else a fresh one. */
export const testSeed = () =>
  process.env.RANDOM_SEED ? Number(process.env.RANDOM_SEED) : (Date.now() ^ (Math.random() * 2 ** 31)) >>> 0;

export function deepFreeze(v) {
  if (v !== null && typeof v === 'object' && !Object.isFrozen(v)) {
    Object.freeze(v);
    for (const key of Object.keys(v)) deepFreeze(v[key]);
  }
  return v;
}

/** Runs body with record ids "uid-1", "uid-2", ... and restores the real ids afterwards. */
export function withCountingIds(body) {
  let n = 0;
  E.__test.setUidSource(() => `uid-${++n}`);
  try {
    return body();
  } finally {
    E.__test.setUidSource(null);
  }
}
