// What boxes paint from their computed style, and the small readers of computed values.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { backgroundItem, borderItems, unsupportedOf } from '../../../ui/src/render/paint/box.js';
import { parseColour } from '../../../ui/src/render/paint/colours.js';
import { joinLines } from '../../../ui/src/render/paint/join-lines.js';
import { backgroundSize, coverCrop, parsePosition, place, repeatOf } from '../../../ui/src/render/paint/positions.js';
import { transformText } from '../../../ui/src/render/paint/text-transform.js';

for (const [input, want] of [
  ['rgb(47, 141, 228)', { hex: '#2F8DE4', a: 1 }],
  ['rgba(0, 0, 0, 0.5)', { hex: '#000000', a: 0.5 }],
  ['rgb(255 0 0 / 25%)', { hex: '#FF0000', a: 0.25 }],
  ['rgba(0, 0, 0, 0)', null],
  ['transparent', null],
  ['color(srgb 1 0 0)', null],
]) test(`parseColour(${input})`, () => assert.deepEqual(parseColour(input), want));

const side = (w, style, color) => ({ [`Width`]: `${w}px`, Style: style, Color: color });
function borders(top, right, bottom, left) {
  const out = {};
  for (const [name, s] of Object.entries({ Top: top, Right: right, Bottom: bottom, Left: left })) {
    for (const [k, v] of Object.entries(s)) out[`border${name}${k}`] = v;
  }
  return out;
}
const NONE = side(0, 'none', 'rgb(0, 0, 0)');
const BOX = { x: 10, y: 20, w: 100, h: 40 };

test('a uniform 2 px solid border with radius 8 is one stroked rect inset by 1 with radius 7', () => {
  const s = side(2, 'solid', 'rgb(0, 0, 255)');
  const style = { ...borders(s, s, s, s), borderTopLeftRadius: '8px', borderTopRightRadius: '8px', borderBottomRightRadius: '8px', borderBottomLeftRadius: '8px' };
  assert.deepEqual(borderItems(BOX, style), [{ t: 'rect', x: 11, y: 21, w: 98, h: 38, r: [7, 7, 7, 7], stroke: '#0000FF', sw: 2, top: 20, bottom: 60 }]);
});

test('a dashed bottom border alone is one dashed line along the inside of the edge', () => {
  const style = borders(NONE, NONE, side(1, 'dashed', 'rgb(0, 0, 0)'), NONE);
  assert.deepEqual(borderItems(BOX, style), [{ t: 'line', x1: 10, y1: 59.5, x2: 110, y2: 59.5, color: '#000000', w: 1, dash: [3, 2], top: 20, bottom: 60 }]);
});

test('sides differing in colour are drawn as lines, dotted ones [w, w], hidden ones not at all', () => {
  const style = borders(side(2, 'solid', 'rgb(255, 0, 0)'), side(2, 'dotted', 'rgb(0, 0, 0)'), side(2, 'hidden', 'rgb(0, 0, 0)'), side(2, 'solid', 'rgba(0, 0, 0, 0)'));
  assert.deepEqual(borderItems(BOX, style).map((l) => [l.color, l.x1, l.y1, l.dash ?? null]), [['#FF0000', 10, 21, null], ['#000000', 109, 20, [2, 2]]]);
});

test('a background takes the corner radii, each limited to half the box, and the opacity', () => {
  const style = { backgroundColor: 'rgba(255, 255, 255, 0.5)', borderTopLeftRadius: '50px', borderTopRightRadius: '50%', borderBottomRightRadius: '0px', borderBottomLeftRadius: '4px 8px' };
  assert.deepEqual(backgroundItem(BOX, style, 0.5), { t: 'rect', x: 10, y: 20, w: 100, h: 40, r: [20, 20, 0, 4], fill: '#FFFFFF', a: 0.25 });
  assert.equal(backgroundItem(BOX, { backgroundColor: 'rgba(0, 0, 0, 0)' }), null);
});

test('unsupported features are named the way the warning lists them', () => {
  const style = { boxShadow: '0 1px 2px black', textShadow: 'none', transform: 'matrix(1, 0, 0, 1, 0, 0)', backgroundImage: 'linear-gradient(red, blue)', mixBlendMode: 'normal' };
  assert.deepEqual(unsupportedOf(style, { content: '"x"' }, { content: 'none' }), ['box-shadow', 'transform', 'gradients', '::before / ::after content']);
  assert.deepEqual(unsupportedOf({}, { content: 'normal' }, { content: 'none' }), []);
});

const line = (x1, x2, extra = {}) => ({ t: 'line', x1, y1: 50, x2, y2: 50, color: '#E3E8F0', w: 1, ...extra });

test('touching cell borders of one row join into one line drawn where the last segment was', () => {
  const bg = { t: 'rect', x: 0, y: 40, w: 300, h: 10, fill: '#FFFFFF' };
  const out = joinLines([line(0, 100), bg, line(100.4, 200), line(200, 300)]);
  assert.deepEqual(out, [bg, line(0, 300)]);
});

for (const [name, items] of [
  ['a gap wider than 0.6 px', [line(0, 100), line(101, 200)]],
  ['another colour', [line(0, 100), line(100, 200, { color: '#000000' })]],
  ['another dash pattern', [line(0, 100), line(100, 200, { dash: [3, 2] })]],
  ['another y', [line(0, 100), { ...line(100, 200), y1: 51, y2: 51 }]],
]) test(`lines are not joined across ${name}`, () => assert.equal(joinLines(items).length, 2));

for (const [input, want] of [
  ['50% 50%', [{ f: 0.5, o: 0 }, { f: 0.5, o: 0 }]],
  ['0px 10px', [{ f: 0, o: 0 }, { f: 0, o: 10 }]],
  ['calc(100% - 4px) 0%', [{ f: 1, o: -4 }, { f: 0, o: 0 }]],
  ['left', [{ f: 0.5, o: 0 }, { f: 0.5, o: 0 }]],
  ['', [{ f: 0.5, o: 0 }, { f: 0.5, o: 0 }]],
]) test(`parsePosition(${JSON.stringify(input)})`, () => assert.deepEqual(parsePosition(input), want));

test('a picture is placed at fraction times free room plus offset', () => {
  assert.deepEqual(place({ x: 10, y: 10, w: 100, h: 50 }, 40, 50, parsePosition('100% 0%')), { x: 70, y: 10 });
  assert.deepEqual(place({ x: 0, y: 0, w: 100, h: 50 }, 40, 20, parsePosition('calc(50% + 5px) 10px')), { x: 35, y: 10 });
});

for (const [value, want] of [
  ['auto', { w: 200, h: 100 }],
  ['50px auto', { w: 50, h: 25 }],
  ['auto 10px', { w: 20, h: 10 }],
  ['50% 100%', { w: 50, h: 40 }],
]) test(`backgroundSize(${value}) of a 200x100 picture in a 100x40 box`, () =>
  assert.deepEqual(backgroundSize(value, { x: 0, y: 0, w: 100, h: 40 }, 200, 100), want));

for (const [value, want] of [['repeat', { x: true, y: true }], ['repeat-x', { x: true, y: false }], ['no-repeat', { x: false, y: false }], ['no-repeat repeat', { x: false, y: true }]]) {
  test(`repeatOf(${value})`, () => assert.deepEqual(repeatOf(value), want));
}

test('the visible part of a covering picture is placed by the position fractions', () => {
  assert.deepEqual(coverCrop({ w: 100, h: 100 }, 400, 200, parsePosition('50% 50%')), { sx: 100, sy: 0, sw: 200, sh: 200 });
  assert.deepEqual(coverCrop({ w: 100, h: 100 }, 400, 200, parsePosition('0% 0%')), { sx: 0, sy: 0, sw: 200, sh: 200 });
});

for (const [text, transform, want] of [
  ['invoice total', 'uppercase', 'INVOICE TOTAL'],
  ['ΣΟΦΊΑ', 'lowercase', 'σοφία'],
  ['jean-luc picard', 'capitalize', 'Jean-Luc Picard'],
  ['straße', 'uppercase', 'STRASSE'],
  ['as written', 'none', 'as written'],
]) test(`transformText(${text}, ${transform})`, () => assert.equal(transformText(text, transform), want));
