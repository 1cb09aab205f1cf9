import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LINE, menuPosition, tidyItems } from '../../../ui/src/index/shell/menu.js';
import { SPLITS, clampWidth } from '../../../ui/src/index/shell/splits.js';

const a = { label: 'A', run() {} };
const b = { label: 'B', run() {} };
const head = { head: 'Invoice 7' };

// [row, items, items wanted]
const TIDY = [
  ['lines at the start and the end go', [LINE, a, LINE], [a]],
  ['a line after a line goes', [a, LINE, LINE, b], [a, LINE, b]],
  ['only lines leave nothing', [LINE, LINE], []],
  ['a heading stays first', [head, a, LINE, b], [head, a, LINE, b]],
];

for (const [row, items, want] of TIDY) test(`menu items: ${row}`, () => assert.deepEqual(tidyItems(items), want));

// [row, pointer x, y, menu w x h, window W x H, {left, top} wanted]
const PLACES = [
  ['at the pointer when it fits', [100, 100, 220, 180, 1320, 900], { left: 100, top: 100 }],
  ['near the bottom right corner it opens above and left', [1310, 890, 220, 180, 1320, 900], { left: 1096, top: 710 }],
  ['never closer than 4 px to the top', [10, 150, 220, 180, 1320, 160], { left: 10, top: 4 }],
  ['never closer than 4 px to the left', [-20, 10, 220, 100, 1320, 900], { left: 4, top: 10 }],
];

for (const [row, [x, y, w, h, W, H], want] of PLACES) {
  test(`menu position: ${row}`, () => assert.deepEqual(menuPosition(x, y, w, h, W, H), want));
}

const editor = SPLITS.find((s) => s.sel === '.editor');
const list = SPLITS.find((s) => s.sel === '.pv');

// [row, entry, stored width, inner width, gap, width wanted]
const CLAMPS = [
  ['a stored 2000 px in a 1200 px editor is clamped to leave 300 px', editor, 2000, 1200, 24, 876],
  ['less than the least left width', editor, 100, 1200, 24, 420],
  ['a window too narrow for both keeps the least left width', editor, 900, 600, 24, 420],
  ['fractions are rounded', editor, 500.6, 1200, 24, 501],
  ['the studio rail keeps 560 px right of the wall', list, 900, 1000, 16, 424],
];

for (const [row, entry, w, inner, gap, want] of CLAMPS) {
  test(`panel wall: ${row}`, () => assert.equal(clampWidth(w, entry, inner, gap), want));
}

test('walls are owned by the first entry that matches: code editors before editors', () => {
  assert.deepEqual(SPLITS.map((s) => s.sel), ['.editor.code-editor', '.editor', '.cz', '.pv']);
  assert.equal(list.cols(300), '300px minmax(0, 1fr) 250px');
});
