// Layers and their placement on the canvas. A layer's node holds the canvas position of its
// picture's centre, its scale (negative when mirrored), its turn in degrees, whether it shows and
// its opacity; the picture is drawn centred on that point.

let lastId = 0;

/** A new layer of `kind` ("image", "paint", "text", "shape") showing `work`, centred at (x, y). */
export function newLayer(kind, name, work, x, y, extra = {}) {
  return {
    id: ++lastId,
    name,
    kind,
    spec: null,
    work,
    src: work,
    node: { x, y, scaleX: 1, scaleY: 1, rotation: 0, visible: true, opacity: 1 },
    locked: false,
    adj: null,
    mask: null,
    look: null,
    pad: 0,
    ...extra,
  };
}

/** A layer for the history: settings, placement, look and adjustments copied; pixels shared. */
export const snapLayer = (l) => ({
  ...l,
  spec: l.spec && { ...l.spec },
  node: { ...l.node },
  look: l.look && { ...l.look },
  adj: l.adj && { ...l.adj },
});

const rad = (deg) => (deg * Math.PI) / 180;

/** The canvas point of the layer's own pixel position (lx, ly). */
export function toCanvasPoint(l, lx, ly) {
  const { x, y, scaleX, scaleY, rotation } = l.node;
  const [dx, dy] = [(lx - l.work.width / 2) * scaleX, (ly - l.work.height / 2) * scaleY];
  const [c, s] = [Math.cos(rad(rotation)), Math.sin(rad(rotation))];
  return { x: x + dx * c - dy * s, y: y + dx * s + dy * c };
}

/** The layer's own pixel position of a canvas point. */
export function toLayerPoint(l, px, py) {
  const { x, y, scaleX, scaleY, rotation } = l.node;
  const [c, s] = [Math.cos(rad(-rotation)), Math.sin(rad(-rotation))];
  const [dx, dy] = [px - x, py - y];
  return { x: (dx * c - dy * s) / (scaleX || 1) + l.work.width / 2, y: (dx * s + dy * c) / (scaleY || 1) + l.work.height / 2 };
}

/** Moves the layer so that its own position (lx, ly) lies on the canvas point p. */
export function placeLocal(l, lx, ly, p) {
  const now = toCanvasPoint(l, lx, ly);
  l.node.x += p.x - now.x;
  l.node.y += p.y - now.y;
}

/** The layer's bounding box on the canvas: { x, y, width, height }. */
export function boxOf(l) {
  const pts = [[0, 0], [l.work.width, 0], [0, l.work.height], [l.work.width, l.work.height]].map(([a, b]) => toCanvasPoint(l, a, b));
  const xs = pts.map((p) => p.x);
  const ys = pts.map((p) => p.y);
  const [x, y] = [Math.min(...xs), Math.min(...ys)];
  return { x, y, width: Math.max(...xs) - x, height: Math.max(...ys) - y };
}

/** Whether the canvas point lies inside the layer's picture rectangle. */
export function inside(l, px, py) {
  const p = toLayerPoint(l, px, py);
  return p.x >= 0 && p.y >= 0 && p.x < l.work.width && p.y < l.work.height;
}

/** The mean of the absolute scales: how many canvas pixels one of the layer's pixels covers. */
export const scaleOf = (l) => Math.sqrt(Math.abs(l.node.scaleX * l.node.scaleY)) || 1;

/** The line under the layer's name in the list. */
export function layerMeta(l) {
  const box = boxOf(l);
  let text = l.kind === 'text' ? 'Text' : l.kind === 'shape' ? 'Shape' : l.kind === 'paint' ? 'Drawing' : `${Math.round(box.width)} × ${Math.round(box.height)} px`;
  if (l.mask) text += ' · subject';
  if (l.adj && Object.values(l.adj).some((v) => v)) text += ' · adjusted';
  if (!l.node.visible) text += ' · hidden';
  if (l.locked) text += ' · locked';
  return text;
}

/** The name of a new drawing layer, given how many drawing layers there will be. */
export const drawingName = (count) => (count <= 1 ? 'Drawing' : `Drawing ${count}`);

/** The base name of a lifted layer: without a trailing " (subject)" or " (background)". */
export const baseName = (name) => String(name).replace(/ \((subject|background)\)$/, '');
