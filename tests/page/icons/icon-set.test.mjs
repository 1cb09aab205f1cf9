import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ICON_NAMES } from '../../../ui/src/icons/names.js';
import { loadIcons } from './load-icons.mjs';

const icons = await loadIcons();

// Only path commands, numbers and separators: anything else means an element slipped through
// unconverted or markup leaked into the data.
const PATH_TEXT = /^M[MmLlHhVvCcSsQqTtAaZz0-9eE.,\s+-]*$/;

test('the set ships exactly the 100 listed names, each once', () => {
  assert.equal(ICON_NAMES.length, 100);
  assert.equal(new Set(ICON_NAMES).size, 100);
  assert.deepEqual(Object.keys(icons.paths).sort(), [...ICON_NAMES].sort());
});

test('every listed name has a path that starts with an absolute move and holds only path data', () => {
  for (const name of ICON_NAMES) assert.match(icons.paths[name], PATH_TEXT, name);
});

const USER_PATH = icons.paths.user;

// [row, name, cls, markup]
const SVG_ROWS = [
  ['plain icon', 'user', undefined,
    `<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${USER_PATH}"/></svg>`],
  ['extra class after ico', 'user', 'big muted',
    `<svg class="ico big muted" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${USER_PATH}"/></svg>`],
  ['empty class adds nothing', 'user', '',
    `<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${USER_PATH}"/></svg>`],
  ['class cannot leave its attribute', 'user', `x" onload="alert(1)`,
    `<svg class="ico x&quot; onload=&quot;alert(1)" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${USER_PATH}"/></svg>`],
  ['class cannot open a tag or an entity', 'user', '<b>&amp;',
    `<svg class="ico &lt;b&gt;&amp;amp;" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${USER_PATH}"/></svg>`],
  ['unknown name', 'no-such-icon', undefined, ''],
  ['inherited key is no icon', 'constructor', undefined, ''],
  ['prototype key is no icon', '__proto__', 'x', ''],
  ['missing name', undefined, undefined, ''],
];

for (const [row, name, cls, want] of SVG_ROWS) {
  test(`svg: ${row}`, () => assert.equal(icons.svg(name, cls), want));
}
