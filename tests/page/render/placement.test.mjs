// Placing painted items on pages: bands, cut rects, the repeated head, header and footer, points,
// hot spots and content that runs off a page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bandItems, hotSpots, placePages, toPoints } from '../../../ui/src/render/paginate.js';

const text = (s, y) => ({ t: 'text', s, x: 10, y: y + 12, size: 12, color: '#000000', top: y, bottom: y + 16 });

test('a rect across a band edge is cut to the band with square corners on the cut side', () => {
  const rect = { t: 'rect', x: 0, y: 80, w: 50, h: 40, r: [4, 4, 4, 4], fill: '#EEEEEE', top: 80, bottom: 120 };
  assert.deepEqual(bandItems([rect], 0, 100, 0, 0), [{ ...rect, h: 20, r: [4, 4, 0, 0] }]);
  assert.deepEqual(bandItems([rect], 100, 200, 0, -100), [{ ...rect, y: 0, h: 20, r: [0, 0, 4, 4], top: -20, bottom: 20 }]);
});

test('text and lines belong to the band holding their top and are never cut', () => {
  const items = [text('a', 90), text('b', 100), { t: 'line', x1: 0, y1: 99, x2: 5, y2: 99, color: '#000000', top: 99, bottom: 101 }];
  assert.deepEqual(bandItems(items, 0, 100, 0, 0).map((i) => i.s ?? 'line'), ['a', 'line']);
  assert.deepEqual(bandItems(items, 100, 200, 0, 0).map((i) => i.s ?? 'line'), ['b']);
});

test('toPoints scales positions, sizes, radii and dashes by 0.75 and drops the measuring fields', () => {
  assert.deepEqual(toPoints({ t: 'rect', x: 4, y: 8, w: 40, h: 20, r: [8, 0, 0, 8], sw: 2, fill: '#FFFFFF', top: 8, bottom: 28 }),
    { t: 'rect', x: 3, y: 6, w: 30, h: 15, r: [6, 0, 0, 6], sw: 1.5, fill: '#FFFFFF' });
  assert.deepEqual(toPoints({ t: 'line', x1: 0, y1: 4, x2: 8, y2: 4, w: 4, dash: [12, 8], color: '#000000' }),
    { t: 'line', x1: 0, y1: 3, x2: 6, y2: 3, w: 3, dash: [9, 6], color: '#000000' });
  assert.deepEqual(toPoints({ t: 'path', d: 'M0 0', x: 4, y: 4, k: 2, fill: '#000000' }), { t: 'path', d: 'M0 0', x: 3, y: 3, k: 1.5, fill: '#000000' });
});

const LAYOUT = { size: { w: 800, h: 1000 }, margins: [40, 30, 40, 20], headerH: 60, footerH: 20 };

test('pages carry the header at the top margin, the repeated head under it and the footer above the bottom margin', () => {
  const head = { top: 100, bottom: 130 };
  const content = [text('head', 100), text('row1', 140), text('row2', 900)];
  const placed = placePages({
    ...LAYOUT, content, starts: [0, 880], headFor: () => head,
    headers: [[text('H1', 0)], [text('H2', 0)]], footers: [[text('F1', 0)], [text('F2', 0)]],
  });
  const page2 = placed.pages[1].fg.map((i) => [i.s, i.y / 0.75]);
  assert.deepEqual(page2, [['H2', 52], ['head', 40 + 60 + 12], ['row2', 40 + 60 + 30 + (900 - 880) + 12], ['F2', 1000 - 40 - 20 + 12]]);
  assert.equal(placed.pages[0].fg[0].x, (10 + 20) * 0.75);
  assert.deepEqual(placed.overflow, []);
});

test('content that sits above the content area lands on page 1', () => {
  const placed = placePages({ ...LAYOUT, content: [text('up', -30)], starts: [0, 500], headFor: () => null, headers: [], footers: [] });
  assert.deepEqual(placed.pages.map((p) => p.fg.length), [1, 0]);
});

test('an image taller than the room is reported as running off its page', () => {
  const img = { t: 'image', x: 0, y: 100, w: 10, h: 1200, key: 'k', href: '', top: 100, bottom: 1300 };
  const placed = placePages({ ...LAYOUT, content: [text('a', 0), img], starts: [0, 100], headFor: () => null, headers: [], footers: [] });
  assert.deepEqual(placed.overflow, [1]);
});

test('hot spots: header ones on every page, content ones on the page holding their top', () => {
  const placed = placePages({ ...LAYOUT, content: [], starts: [0, 880], headFor: () => null, headers: [], footers: [] });
  const spots = hotSpots({ ...LAYOUT, offsets: placed.offsets }, [
    { part: 'header', x: 0, y: 0, w: 100, h: 20, ed: 'issuer.name', set: '' },
    { part: 'content', x: 10, y: 900, w: 50, h: 10, ed: 'issuer.thanks', set: '' },
    { part: 'footer', x: 0, y: 0, w: 0.5, h: 20, ed: 'too small', set: '' },
  ]);
  assert.deepEqual(spots.map((s) => [s.page, s.ed, s.y / 0.75]), [
    [0, 'issuer.name', 40], [1, 'issuer.name', 40], [1, 'issuer.thanks', 40 + 60 + 900 - 880],
  ]);
});
