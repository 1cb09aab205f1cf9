// Page breaks: where pages start for a given content, and how the bound and a too-tall table
// head end without losing content silently.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { MAX_ROUNDS, headAt, paginate } from '../../../ui/src/render/paginate.js';

// Lines of 20 px from y = 0 to `to`, as the painter reports every text line.
const lines = (from, to, h = 20) => Array.from({ length: Math.floor((to - from) / h) }, (_, i) => [from + i * h, from + (i + 1) * h]);

const CASES = [
  ['content shorter than a page is one page', { total: 500, room: 1000 }, [0]],
  ['content exactly one page long (within half a pixel) stays one page', { total: 1000.4, room: 1000 }, [0]],
  ['no zones: cut at every page height', { total: 2500, room: 1000 }, [0, 1000, 2000]],
  ['a row across the limit moves whole to the next page', { total: 1500, room: 1000, zones: [[950, 1010]] }, [0, 950]],
  ['a row ending exactly at the limit stays', { total: 1500, room: 1000, zones: [[950, 1000]] }, [0, 1000]],
  ['a forced break starts a page although there is room', { total: 800, room: 1000, forced: [300] }, [0, 300]],
  ['forced breaks at the very start or end are ignored', { total: 800, room: 1000, forced: [0.4, 799.8] }, [0]],
  ['a forced break beyond the limit waits for its page', { total: 1800, room: 1000, forced: [1500] }, [0, 1000, 1500]],
  ['a keep block taller than a page is cut between its lines', { total: 1500, room: 1000, zones: [[110, 1300], ...lines(110, 1290)] }, [0, 990]],
  ['a block taller than a page with no lines is cut at the limit', { total: 1500, room: 1000, zones: [[100, 1300]] }, [0, 1000]],
  ['zones of half a pixel or less are ignored', { total: 1500, room: 1000, zones: [[999.8, 1000.2]] }, [0, 1000]],
  ['a line inside a kept row is no place to cut', { total: 1500, room: 1000, zones: [[900, 1100], [980, 1000]] }, [0, 900]],
];

for (const [name, c, want] of CASES) {
  test(name, () => {
    const r = paginate(c.total, c.room, c.zones ?? [], c.forced ?? []);
    assert.deepEqual(r.starts, want);
    assert.equal(r.capped, false);
  });
}

test('a repeated table head shortens every following page by its height', () => {
  const head = { top: 100, bottom: 130, tableBottom: 3000 };
  const reserve = (s) => (headAt([head], s) ? 30 : 0);
  const { starts } = paginate(3000, 1000, lines(130, 3000), [], reserve);
  assert.deepEqual(starts.slice(0, 3), [0, 990, 1950]);
});

test('a table head as tall as the page is not repeated, and the pages still advance', () => {
  // Without this the starts stop advancing and only the bound ends the loop.
  const head = { top: 0, bottom: 1000, tableBottom: 5000 };
  const r = paginate(5000, 1000, [], [], (s) => (headAt([head], s) ? 1000 : 0));
  assert.deepEqual(r.starts, [0, 1000, 2000, 3000, 4000]);
  assert.equal(r.capped, false);
  assert.deepEqual(r.headless, [2000, 3000, 4000]);
});

test('content longer than the bound stops at the bound and says so', () => {
  const r = paginate(100 * (MAX_ROUNDS + 50), 100, [], []);
  assert.equal(r.capped, true);
  assert.equal(r.starts.length, MAX_ROUNDS + 1);
});

test('headAt finds the table a page start runs through, below its head', () => {
  const heads = [{ top: 100, bottom: 130, tableBottom: 900 }, { top: 1000, bottom: 1030, tableBottom: 2000 }];
  const rows = [[50, null], [130.4, null], [131, heads[0]], [899.6, null], [1500, heads[1]], [2100, null]];
  for (const [start, want] of rows) assert.equal(headAt(heads, start), want, `start ${start}`);
});
