import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanPathData } from '../../../ui/src/render/pdf/path-data.js';

// [name, path data from a template's SVG, what the PDF draws]. Each input broke pdf-lib's own
// reader: the saved file failed or the shape came out wrong.
const CASES = [
  ['plain data is kept', 'M0 0L10 0L10 10Z', 'M0 0L10 0L10 10Z'],
  ['commas, tabs and line breaks separate numbers', 'M0,0\n10,10\t20,-5z', 'M0 0L10 10L20 -5z'],
  ['numbers after a moveto are lines', 'm1 1 2 2 3 3', 'm1 1l2 2l3 3'],
  ['repeated segments get their own letter', 'M0 0C1 1 2 2 3 3 4 4 5 5 6 6', 'M0 0C1 1 2 2 3 3C4 4 5 5 6 6'],
  ['packed arc flags are split', 'M0 0a5 5 0 1110 10', 'M0 0a5 5 0 1 1 10 10'],
  ['signs and dots start new numbers', 'M-1-2.5L.5.5', 'M-1 -2.5L0.5 0.5'],
  ['exponents are read', 'M1e2 1E-1L0 0', 'M100 0.1L0 0'],
  ['drawing stops before a bad number', 'M0 0L5 5L foo', 'M0 0L5 5'],
  ['drawing stops before an incomplete segment', 'M0 0L1 1 2', 'M0 0L1 1'],
  ['drawing stops at an unknown letter', 'M0 0L1 1X2 2L3 3', 'M0 0L1 1'],
  ['data that does not start with a moveto draws nothing', 'L1 1', ''],
  ['a lone moveto draws nothing', 'M10 10', ''],
  ['text draws nothing', 'hello', ''],
  ['an arc flag other than 0 or 1 ends the path', 'M0 0L1 1A5 5 0 2 1 10 10', 'M0 0L1 1'],
];

for (const [name, d, want] of CASES) test(name, () => assert.equal(cleanPathData(d), want));
