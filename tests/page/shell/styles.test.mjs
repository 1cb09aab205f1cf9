import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const DIR = fileURLToPath(new URL('../../../ui/src/index/styles/', import.meta.url));
const FILES = fs.readdirSync(DIR).filter((f) => f.endsWith('.css')).sort();
const CSS = Object.fromEntries(FILES.map((f) => [f, fs.readFileSync(path.join(DIR, f), 'utf8').replace(/\/\*[\s\S]*?\*\//g, '')]));
const THEME = CSS['theme.css'];

/** The declarations of the first rule whose selector is exactly `selector`. */
function block(text, selector) {
  const start = text.indexOf(`${selector} {`);
  assert.ok(start >= 0, `${selector} is in theme.css`);
  const body = text.slice(text.indexOf('{', start) + 1, text.indexOf('}', start));
  return Object.fromEntries([...body.matchAll(/([\w-]+)\s*:\s*([^;]+);/g)].map(([, k, v]) => [k, v.trim()]));
}

const LIGHT = block(THEME, ':root');
const DARK = block(THEME, ':root[data-theme="dark"]');
const SYSTEM_DARK = block(THEME.slice(THEME.indexOf('@media (prefers-color-scheme: dark)')), ':root:not([data-theme="light"])');

test('the chosen dark theme and the system dark theme set the same values', () => {
  assert.deepEqual(SYSTEM_DARK, DARK);
});

test('every variable the dark theme changes has a light value, and each declares its colour scheme', () => {
  for (const name of Object.keys(DARK)) assert.ok(name in LIGHT, `${name} has a light value`);
  assert.equal(LIGHT['color-scheme'], 'light');
  assert.equal(DARK['color-scheme'], 'dark');
});

test('every colour variable of the light theme except those meant for paper changes in the dark theme', () => {
  const SAME_IN_BOTH = new Set(['--paper', '--spot', '--spot-fill', '--check-a', '--check-b']);
  const colours = Object.entries(LIGHT).filter(([k, v]) => k.startsWith('--') && /^(#|rgb)/.test(v) && !SAME_IN_BOTH.has(k));
  for (const [name] of colours) assert.ok(name in DARK, `${name} has a dark value`);
});

// Colours come only from theme variables, so both themes, the image editor and the code editor
// follow one setting.
const COLOUR_LITERAL = /#[0-9a-fA-F]{3,8}\b|\b(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch)\(|\b(?:white|black|gray|grey|red|green|blue|silver)\b/;

for (const file of FILES.filter((f) => f !== 'theme.css')) {
  test(`${file} takes its colours from the theme`, () => {
    for (const [, prop, value] of CSS[file].matchAll(/([\w-]+)\s*:\s*([^;{}]+);/g)) {
      assert.doesNotMatch(value, COLOUR_LITERAL, `${file}: ${prop}: ${value.trim()}`);
    }
  });
}

test('every variable a rule reads is declared somewhere in the style sheet', () => {
  const declared = new Set(Object.values(CSS).flatMap((text) => [...text.matchAll(/(--[\w-]+)\s*:/g)].map((m) => m[1])));
  for (const [file, text] of Object.entries(CSS)) {
    for (const [, name] of text.matchAll(/var\(\s*(--[\w-]+)/g)) assert.ok(declared.has(name), `${file} reads ${name}`);
  }
});

test('index.css joins every part once, the theme first and the window widths last', () => {
  const imports = [...CSS['index.css'].matchAll(/@import\s+"\.\/([\w-]+\.css)";/g)].map((m) => m[1]);
  assert.deepEqual([...imports].sort(), FILES.filter((f) => f !== 'index.css'));
  assert.equal(imports[0], 'theme.css');
  assert.equal(imports.at(-1), 'responsive.css');
});
