// Record ids: the current time in milliseconds in base 36, then a random number below one
// million in base 36, with no separator and no padding.

const RANDOM_LIMIT = 1000000;
// The largest multiple of a million below 2^32, so that drawing from it has no bias.
const UNBIASED_LIMIT = Math.floor(0x100000000 / RANDOM_LIMIT) * RANDOM_LIMIT;

let lastMs = -1;
let usedThisMs = new Set();
let source = null;

function randomBelowMillion() {
  const c = globalThis.crypto;
  if (c && typeof c.getRandomValues === 'function') {
    const buf = new Uint32Array(1);
    do c.getRandomValues(buf);
    while (buf[0] >= UNBIASED_LIMIT);
    return buf[0] % RANDOM_LIMIT;
  }
  return Math.floor(Math.random() * RANDOM_LIMIT);
}

/**
 * A new record id. Ids made in the same millisecond never repeat the random part, so a burst
 * of new records (an import, a migration) cannot give two records one id.
 */
export function uid() {
  if (source) return source();
  let ms = Date.now();
  // Every random part of this millisecond taken (not reachable in practice): wait for the next.
  while (ms === lastMs && usedThisMs.size >= RANDOM_LIMIT) ms = Date.now();
  if (ms !== lastMs) {
    lastMs = ms;
    usedThisMs = new Set();
  }
  let r;
  do r = randomBelowMillion();
  while (usedThisMs.has(r));
  usedThisMs.add(r);
  return ms.toString(36) + r.toString(36);
}

/** Replaces the id source (tests make ids predictable with it); null restores the real one. */
export function setUidSource(fn) {
  source = typeof fn === 'function' ? fn : null;
}
