// The engine ships as its own bundle that also runs under node: no page, bridge or network.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import * as E from '../../../ui/src/engine/index.js';

const DIR = new URL('../../../ui/src/engine/', import.meta.url);
const files = readdirSync(DIR).filter((f) => f.endsWith('.js'));

test('engine files use no DOM, window, network or bridge', () => {
  const banned = [/(?<![-\w])document\.(?!js\b)\w/, /(?<![-\w])window\.\w/, /\bfetch\(/, /\binvoke\(/, /__TAURI/, /localStorage/, /\.toBase64\(|\.fromHex\(|\.fromBase64\(/];
  for (const f of files) {
    const src = readFileSync(new URL(f, DIR), 'utf8');
    for (const re of banned) assert.doesNotMatch(src, re, `${f} uses ${re}`);
  }
});

test('the public surface has named exports only and no top-level await', () => {
  assert.equal('default' in E, false, 'no default export');
  for (const f of files) {
    const src = readFileSync(new URL(f, DIR), 'utf8');
    assert.doesNotMatch(src, /^await\b|^export default\b/m, f);
  }
});
