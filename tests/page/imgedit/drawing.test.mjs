import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ops } from '../../../ui/src/imgedit/index.js';

// Every character 10 px wide at any font; the plan must not care how widths are found.
const measure = (font, line) => line.length * 10;
const TEXT = { text: 'ab\nabcd', family: 'Inter', size: 40, bold: true, italic: false, colour: '#16233B', align: 'left' };

test('a text is laid out line by line with padding all round', () => {
  const plan = ops.textPlan(TEXT, measure);
  // Padding ceil(40 x 0.2) + 2 = 10; line height 50; widest line 40.
  assert.deepEqual(plan, {
    font: '700 40px "Inter", sans-serif',
    width: 60,
    height: 120,
    align: 'left',
    colour: '#16233B',
    lines: [{ text: 'ab', x: 10, y: 35 }, { text: 'abcd', x: 10, y: 85 }],
  });
  const rows = [
    ['centred at the middle', { align: 'center' }, 30],
    ['right at width less padding', { align: 'right' }, 50],
    ['an unknown alignment is left', { align: 'justify' }, 10],
  ];
  for (const [name, change, x] of rows) assert.equal(ops.textPlan({ ...TEXT, ...change }, measure).lines[1].x, x, name);
  assert.equal(ops.textFont({ ...TEXT, bold: false, italic: true, size: 13.5 }), 'italic 400 13.5px "Inter", sans-serif');
});

test('an empty text draws one space; a measure of nothing still gives one pixel', () => {
  const plan = ops.textPlan({ ...TEXT, text: '', size: 10 }, () => 0);
  // Padding ceil(2) + 2 = 4; one line of 12.5.
  assert.deepEqual([plan.lines, plan.width, plan.height], [[{ text: ' ', x: 4, y: 10.25 }], 9, 21]);
});

const SHAPE = { type: 'line', colour: '#D92D20', width: 4, fill: '', dash: false, dx: 100, dy: 0 };

test('a shape has room for its stroke and keeps its start point', () => {
  const line = ops.shapePlan(SHAPE);
  // Room ceil(4 / 2 + 2) = 4.
  assert.deepEqual([line.width, line.height, line.start, line.end, line.line], [108, 8, { x: 4, y: 4 }, { x: 104, y: 4 }, { from: { x: 4, y: 4 }, to: { x: 104, y: 4 } }]);
  const back = ops.shapePlan({ ...SHAPE, dx: -100, dy: -50 });
  assert.deepEqual([back.width, back.height, back.start, back.end], [108, 58, { x: 104, y: 54 }, { x: 4, y: 4 }], 'a drag up and left');
  assert.deepEqual(ops.shapePlan({ ...SHAPE, dash: true }).dash, [10, 8]);
  assert.equal(ops.shapePlan({ ...SHAPE, width: 0 }).stroke, false, 'no stroke at width 0');
});

test('an arrow stops short of its tip under a solid head', () => {
  const arrow = ops.shapePlan({ ...SHAPE, type: 'arrow' });
  // Room ceil(2 + 20 + 2) = 24; head min(100, 28) = 28; the line stops 16.8 short.
  assert.deepEqual(arrow.start, { x: 24, y: 24 });
  assert.deepEqual(arrow.line, { from: { x: 24, y: 24 }, to: { x: 107.2, y: 24 } });
  assert.deepEqual(arrow.head, [{ x: 124, y: 24 }, { x: 96, y: 38 }, { x: 96, y: 10 }]);
  assert.deepEqual([arrow.width, arrow.height], [148, 48]);
  const short = ops.shapePlan({ ...SHAPE, type: 'arrow', dx: 0, dy: 10 });
  assert.deepEqual(short.head, [{ x: 24, y: 34 }, { x: 19, y: 24 }, { x: 29, y: 24 }], 'a head no longer than the arrow');
  assert.ok(ops.shapePlan({ ...SHAPE, type: 'arrow', dx: 0, dy: 0 }).head.every((p) => p.x === 24 && p.y === 24), 'a zero arrow is a point');
});

test('rectangles and ellipses span the drag and take their fill', () => {
  const rect = ops.shapePlan({ ...SHAPE, type: 'rect', fill: '#FFFFFF', dx: -30, dy: 20 });
  assert.deepEqual([rect.rect, rect.fill], [{ x: 4, y: 4, w: 30, h: 20 }, '#FFFFFF']);
  const ellipse = ops.shapePlan({ ...SHAPE, type: 'ellipse', dx: 30, dy: -20 });
  assert.deepEqual([ellipse.ellipse, ellipse.fill], [{ cx: 19, cy: 14, rx: 15, ry: 10 }, '']);
  assert.equal(ops.shapePlan({ ...SHAPE, fill: '#FFFFFF' }).fill, '', 'lines take no fill');
});
