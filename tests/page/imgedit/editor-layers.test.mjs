// Layer placement without a page: where a layer's own pixels land on the canvas when it is moved,
// scaled, mirrored and turned, its bounding box, the line under its name, and the names given to
// new drawings and lifted subjects.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { baseName, boxOf, drawingName, inside, layerMeta, newLayer, placeLocal, toCanvasPoint, toLayerPoint } from '../../../ui/src/imgedit/editor/layers.js';

const picture = (width, height) => ({ width, height });
const near = (a, b) => Math.abs(a - b) < 1e-9;
const round = (p) => ({ x: Math.round(p.x * 1e6) / 1e6 + 0, y: Math.round(p.y * 1e6) / 1e6 + 0 });

test('a layer\'s own pixels and canvas points map both ways under every placement', () => {
  const placements = [
    { x: 50, y: 40, scaleX: 1, scaleY: 1, rotation: 0 },
    { x: 50, y: 40, scaleX: 0.5, scaleY: 2, rotation: 0 },
    { x: 10, y: -5, scaleX: -1, scaleY: 1, rotation: 90 },
    { x: 0, y: 0, scaleX: 1.5, scaleY: -0.25, rotation: -33 },
  ];
  for (const node of placements) {
    const l = newLayer('image', 'L', picture(100, 80), 0, 0);
    Object.assign(l.node, node);
    for (const [lx, ly] of [[0, 0], [100, 80], [37, 11]]) {
      const back = toLayerPoint(l, ...Object.values(toCanvasPoint(l, lx, ly)));
      assert.ok(near(back.x, lx) && near(back.y, ly), JSON.stringify({ node, lx, ly, back }));
    }
  }
});

test('the bounding box follows turns and mirroring; placing keeps a chosen pixel on a point', () => {
  const l = newLayer('image', 'L', picture(100, 40), 50, 20);
  assert.deepEqual(round(boxOf(l)), { x: 0, y: 0 });
  assert.deepEqual(boxOf(l), { x: 0, y: 0, width: 100, height: 40 });
  l.node.rotation = 90;
  const turned = boxOf(l);
  assert.deepEqual([turned.x, turned.y, turned.width, turned.height].map((v) => Math.round(v)), [30, -30, 40, 100]);
  l.node.rotation = 0;
  l.node.scaleX = -2;
  assert.deepEqual(round(toCanvasPoint(l, 0, 0)), { x: 150, y: 0 }, 'mirrored: the left edge lies right');
  placeLocal(l, 0, 20, { x: 7, y: 9 });
  assert.deepEqual(round(toCanvasPoint(l, 0, 20)), { x: 7, y: 9 });
  assert.equal(inside(l, 6, 9), true);
  assert.equal(inside(l, 8, 9), false);
});

test('names and list lines', () => {
  const l = newLayer('image', 'Photo', picture(120, 60), 60, 30);
  assert.equal(layerMeta(l), '120 × 60 px');
  Object.assign(l, { mask: {}, adj: { brightness: 10 }, locked: true });
  l.node.visible = false;
  assert.equal(layerMeta(l), '120 × 60 px · subject · adjusted · hidden · locked');
  assert.equal(layerMeta(newLayer('text', 'Hi', picture(1, 1), 0, 0)), 'Text');
  assert.deepEqual([1, 2, 3].map(drawingName), ['Drawing', 'Drawing 2', 'Drawing 3']);
  for (const [name, base] of [['Logo', 'Logo'], ['Logo (subject)', 'Logo'], ['Logo (background)', 'Logo'], ['Logo (subject) (copy)', 'Logo (subject) (copy)']]) {
    assert.equal(baseName(name), base, name);
  }
});
