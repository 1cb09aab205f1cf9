import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { RenderCache } from '../../../ui/src/index/shell/previews.js';

const tpl = { id: 'builtin:classic', stamp: 'builtin' };
const acme = { name: 'Acme' };

// FNV-1a over the key's JSON part gives these two invoice numbers the same 32-bit hash and the
// same length: a cache keyed by that short hash would hand INV-0268088's pages to INV-1392106.
test('two invoices whose short hashes collide keep their own renders', () => {
  const cache = new RenderCache();
  const k1 = RenderCache.key(tpl, { number: 'INV-0268088' }, acme);
  const k2 = RenderCache.key(tpl, { number: 'INV-1392106' }, acme);
  assert.notEqual(k1, k2);
  cache.set(k1, { pages: ['first'] });
  assert.equal(cache.get(k2), undefined);
});

test('the key changes with the template, its stamp, the invoice and the issuer', () => {
  const base = RenderCache.key(tpl, { number: '1' }, acme);
  for (const other of [
    RenderCache.key({ ...tpl, id: 'builtin:modern' }, { number: '1' }, acme),
    RenderCache.key({ ...tpl, stamp: '2026-09-28' }, { number: '1' }, acme),
    RenderCache.key(tpl, { number: '1', notes: 'x' }, acme),
    RenderCache.key(tpl, { number: '1' }, { name: 'Acme Ltd' }),
  ]) assert.notEqual(other, base);
});

test('the 61st result drops the oldest; a hit is the same object', () => {
  const cache = new RenderCache();
  const results = Array.from({ length: 61 }, (_, i) => ({ i }));
  results.forEach((r, i) => cache.set(`k${i}`, r));
  assert.equal(cache.size, 60);
  assert.equal(cache.get('k0'), undefined);
  assert.equal(cache.get('k60'), results[60]);
});
