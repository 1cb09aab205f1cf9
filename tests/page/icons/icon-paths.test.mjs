import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { elementToPath, svgToPath, iconPaths } from '../../../tools/icon-paths.mjs';

// [row, tag, attributes, path]
const CONVERTED = [
  ['circle as two half arcs', 'circle', { cx: '12', cy: '7', r: '4' }, 'M8 7a4 4 0 1 0 8 0a4 4 0 1 0 -8 0Z'],
  ['circle with a fractional radius', 'circle', { cx: '10.5', cy: '6.5', r: '.5' }, 'M10 6.5a0.5 0.5 0 1 0 1 0a0.5 0.5 0 1 0 -1 0Z'],
  ['ellipse', 'ellipse', { cx: '12', cy: '5', rx: '9', ry: '3' }, 'M3 5a9 3 0 1 0 18 0a9 3 0 1 0 -18 0Z'],
  ['rect with square corners', 'rect', { x: '3', y: '4', width: '18', height: '16' }, 'M3 4h18v16h-18Z'],
  ['rect with rounded corners', 'rect', { x: '2', y: '4', width: '20', height: '16', rx: '2' },
    'M4 4h16a2 2 0 0 1 2 2v12a2 2 0 0 1 -2 2h-16a2 2 0 0 1 -2 -2v-12a2 2 0 0 1 2 -2Z'],
  ['rect with only ry uses it for rx', 'rect', { x: '15', y: '4', width: '4', height: '6', ry: '2' },
    'M17 4h0a2 2 0 0 1 2 2v2a2 2 0 0 1 -2 2h0a2 2 0 0 1 -2 -2v-2a2 2 0 0 1 2 -2Z'],
  ['rect radius capped at half the side', 'rect', { x: '0', y: '0', width: '4', height: '10', rx: '5', ry: '5' },
    'M2 0h0a2 5 0 0 1 2 5v0a2 5 0 0 1 -2 5h0a2 5 0 0 1 -2 -5v0a2 5 0 0 1 2 -5Z'],
  ['line', 'line', { x1: '12', y1: '2', x2: '12', y2: '22' }, 'M12 2L12 22'],
  ['polyline with spaces', 'polyline', { points: '22 12 16 12 14 15' }, 'M22 12L16 12L14 15'],
  ['polyline with commas', 'polyline', { points: '15,9 18,9 18,11' }, 'M15 9L18 9L18 11'],
  ['polygon closes', 'polygon', { points: '3 7 12 12 20.71 7' }, 'M3 7L12 12L20.71 7Z'],
  ['absolute path kept as it is', 'path', { d: 'M19 21v-2a4 4 0 0 0-4-4H9' }, 'M19 21v-2a4 4 0 0 0-4-4H9'],
  // A leading "m" is absolute only at the start of a path; once joined after another path it
  // would move relative to that path's end, and its further pairs are relative line-tos.
  ['leading relative move made absolute, its pairs stay relative', 'path', { d: 'm14 12 4 4 4-4' }, 'M14 12l4 4 4-4'],
  ['leading move without separators', 'path', { d: 'm2-3.5.5.5' }, 'M2 -3.5l.5.5'],
  ['leading move followed by a command', 'path', { d: 'm2 16 4.039-9.69a.5.5 0 0 1 .923 0L11 16' },
    'M2 16l4.039-9.69a.5.5 0 0 1 .923 0L11 16'],
  ['leading move alone before a command', 'path', { d: 'm9 9h6' }, 'M9 9h6'],
];

for (const [row, tag, attrs, want] of CONVERTED) {
  test(`converts ${row}`, () => assert.equal(elementToPath(tag, attrs), want));
}

// [row, tag, attributes, message part]
const REFUSED = [
  ['group element', 'g', {}, 'The element <g> cannot be turned into a path.'],
  ['transform that would be lost', 'rect', { x: '1', y: '1', width: '2', height: '2', transform: 'rotate(45)' }, 'transform'],
  ['odd number of coordinates', 'polyline', { points: '1 2 3' }, 'pairs of coordinates'],
  ['path without data', 'path', { d: ' ' }, 'The path has no data.'],
  ['radius that is not a number', 'circle', { cx: '1', cy: '1', r: 'big' }, 'not a number'],
];

for (const [row, tag, attrs, part] of REFUSED) {
  test(`refuses ${row}`, () => assert.throws(() => elementToPath(tag, attrs), (e) => e.message.includes(part)));
}

test('an icon file becomes its shapes in document order, joined, with comments ignored', () => {
  const svg = `<!-- @license lucide-static - ISC -->
<svg class="lucide" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" stroke-width="2">
  <path d="m5 5 1 1" />
  <circle cx="12" cy="7" r="4" />
  <line x1="1" y1="2" x2="3" y2="4" />
</svg>`;
  assert.equal(svgToPath(svg), 'M5 5l1 1M8 7a4 4 0 1 0 8 0a4 4 0 1 0 -8 0ZM1 2L3 4');
});

test('a file without shapes is refused', () => {
  assert.throws(() => svgToPath('<svg viewBox="0 0 24 24"></svg>'), /no shapes/);
});

test('a name outside the icon folder or missing from it stops the build with the name', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'icons-'));
  fs.writeFileSync(path.join(dir, 'dot.svg'), '<svg><circle cx="1" cy="1" r="1"/></svg>');
  try {
    assert.deepEqual(iconPaths(['dot'], dir), { dot: 'M0 1a1 1 0 1 0 2 0a1 1 0 1 0 -2 0Z' });
    assert.throws(() => iconPaths(['../dot'], dir), /"\.\.\/dot" is not a Lucide icon name\./);
    assert.throws(() => iconPaths(['missing'], dir), /The icon "missing" is not in lucide-static/);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
