// The geometry of a shape layer: its canvas, where its start and end points lie on it, and what
// to stroke and fill. The drawing itself is the canvas's.

import { side } from './sizes.js';

const DASH = 2.5;
const GAP = 2;
// An arrow's head: min(length, width x 4 + 12) long, as wide on each side as half its length.
const HEAD_PER_WIDTH = 4;
const HEAD_EXTRA = 12;
// The line stops this share of the head short of the tip, so its round end stays under the head.
const LINE_SHORT = 0.6;

/**
 * The drawing of a shape { type line, arrow, rect or ellipse, colour, width, fill, dash, dx, dy }:
 * { width, height, start, end, colour, lineWidth, stroke (whether to stroke), dash (pattern, empty
 * when solid), fill, and per type: rect { x, y, w, h }, ellipse { cx, cy, rx, ry }, line { from, to
 * } and for an arrow head [tip, left, right] }. Lines have round caps and joins.
 */
export function shapePlan(spec) {
  const lw = Math.max(0, Number(spec.width) || 0);
  const [dx, dy] = [Number(spec.dx) || 0, Number(spec.dy) || 0];
  const arrow = spec.type === 'arrow';
  const room = Math.ceil(lw / 2 + (arrow ? lw * 3 + 8 : 0) + 2);
  const start = { x: room - Math.min(0, dx), y: room - Math.min(0, dy) };
  const end = { x: start.x + dx, y: start.y + dy };
  const plan = {
    width: side(Math.abs(dx) + 2 * room),
    height: side(Math.abs(dy) + 2 * room),
    start,
    end,
    colour: spec.colour,
    lineWidth: lw,
    stroke: lw > 0,
    dash: spec.dash ? [DASH * lw, GAP * lw] : [],
    fill: '',
  };
  if (spec.type === 'rect' || spec.type === 'ellipse') {
    plan.fill = spec.fill || '';
    if (spec.type === 'rect') plan.rect = { x: Math.min(start.x, end.x), y: Math.min(start.y, end.y), w: Math.abs(dx), h: Math.abs(dy) };
    else plan.ellipse = { cx: start.x + dx / 2, cy: start.y + dy / 2, rx: Math.abs(dx) / 2, ry: Math.abs(dy) / 2 };
    return plan;
  }
  plan.line = { from: start, to: end };
  if (!arrow) return plan;
  const length = Math.hypot(dx, dy);
  const head = Math.min(length, lw * HEAD_PER_WIDTH + HEAD_EXTRA);
  // The unit vector along the arrow; a zero-length arrow has its head folded into the point.
  const [ux, uy] = length > 0 ? [dx / length, dy / length] : [0, 0];
  plan.line.to = { x: end.x - ux * head * LINE_SHORT, y: end.y - uy * head * LINE_SHORT };
  const [bx, by] = [end.x - ux * head, end.y - uy * head];
  const half = head / 2;
  plan.head = [end, { x: bx - uy * half, y: by + ux * half }, { x: bx + uy * half, y: by - ux * half }];
  return plan;
}
