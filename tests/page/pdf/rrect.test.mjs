import { test } from 'node:test';
import assert from 'node:assert/strict';
import { rrect } from '../../../ui/src/render/pdf/rrect.js';

// [name, arguments, path data]
const CASES = [
  ['square corners have no arcs', [10, 20, 100, 50, [0, 0, 0, 0]], 'M10 20L110 20L110 70L10 70L10 20Z'],
  ['missing radii mean square corners', [0, 0, 5, 5], 'M0 0L5 0L5 5L0 5L0 0Z'],
  ['four equal radii', [0, 0, 100, 50, [8, 8, 8, 8]],
    'M8 0L92 0A8 8 0 0 1 100 8L100 42A8 8 0 0 1 92 50L8 50A8 8 0 0 1 0 42L0 8A8 8 0 0 1 8 0Z'],
  ['each corner uses its own radius in order', [0, 0, 100, 100, [1, 2, 3, 4]],
    'M1 0L98 0A2 2 0 0 1 100 2L100 97A3 3 0 0 1 97 100L4 100A4 4 0 0 1 0 96L0 1A1 1 0 0 1 1 0Z'],
  ['only the non-zero corners get arcs', [0, 0, 10, 10, [0, 5, 0, 0]], 'M0 0L5 0A5 5 0 0 1 10 5L10 10L0 10L0 0Z'],
  ['coordinates are rounded, radii written as given', [0.123, 0.456, 10.001, 5, [1.005, 0, 0, 0]],
    'M1.13 0.46L10.12 0.46L10.12 5.46L0.12 5.46L0.12 1.46A1.005 1.005 0 0 1 1.13 0.46Z'],
  ['negative positions keep their sign', [-5, -2.5, 5, 2.5, [0, 0, 0, 0]], 'M-5 -2.5L0 -2.5L0 0L-5 0L-5 -2.5Z'],
];

for (const [name, args, want] of CASES) test(name, () => assert.equal(rrect(...args), want));
