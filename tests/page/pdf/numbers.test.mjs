import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shortNum } from '../../../ui/src/render/pdf/numbers.js';

// [name, input, text]. Math.round(x * 100) / 100 gets the 1.005 and 2.675 rows wrong, and
// toFixed(2) the shortest-form rows.
const CASES = [
  ['whole number keeps no decimals', 595, '595'],
  ['two decimals stay', 841.89, '841.89'],
  ['a trailing zero is dropped', 0.5, '0.5'],
  ['A4 width from millimetres', 595.2755905511812, '595.28'],
  ['A4 height from millimetres', 841.8897637795276, '841.89'],
  ['half rounds up on the decimal digits', 1.005, '1.01'],
  ['binary representation below the half still rounds up', 2.675, '2.68'],
  ['below the half rounds down', 1.00499, '1'],
  ['carry runs into the whole part', 9.995, '10'],
  ['carry through a run of nines', 99.999, '100'],
  ['negative number keeps its sign', -12.345678, '-12.35'],
  ['negative exact half goes up towards zero', -0.125, '-0.12'],
  ['negative above the half grows', -0.1251, '-0.13'],
  ['tiny negative is plain zero, never -0', -0.001, '0'],
  ['negative zero is zero', -0, '0'],
  ['exponent form below a millionth is zero', 1e-7, '0'],
  ['huge numbers are written as they are', 1e21, '1e+21'],
  ['not a number gives zero', NaN, '0'],
  ['infinity gives zero', Infinity, '0'],
  ['numeric text is read as a number', '12.3456', '12.35'],
];

for (const [name, input, want] of CASES) test(name, () => assert.equal(shortNum(input), want));
