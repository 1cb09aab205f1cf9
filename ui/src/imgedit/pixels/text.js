// Where a text layer's lines go: the font, the canvas size and each line's place. The drawing
// itself is the canvas's; measuring is given, so the plan is the same wherever it is made.

import { side } from './sizes.js';

const LINE_HEIGHT = 1.25;
const PAD_SHARE = 0.2;
const PAD_EXTRA = 2;
const ALIGNS = new Set(['left', 'center', 'right']);

/** The canvas font of a text's settings: "italic 700 48px "Inter", sans-serif". */
export const textFont = (spec) =>
  `${spec.italic ? 'italic ' : ''}${spec.bold ? '700 ' : '400 '}${spec.size}px "${spec.family}", sans-serif`;

/**
 * The drawing of a text { text, family, size, bold, italic, colour, align }: { font, width, height,
 * align, colour, lines: [{ text, x, y }] } with each line's anchor, drawn with the middle baseline.
 * measure(font, line) gives a line's width in px. An empty text draws one space.
 */
export function textPlan(spec, measure) {
  const font = textFont(spec);
  const texts = String(spec.text ?? '') === '' ? [' '] : String(spec.text).split('\n');
  const lineHeight = LINE_HEIGHT * spec.size;
  const pad = Math.ceil(spec.size * PAD_SHARE) + PAD_EXTRA;
  const widest = Math.max(1, ...texts.map((t) => measure(font, t)));
  const width = side(widest + 2 * pad);
  const height = side(texts.length * lineHeight + 2 * pad);
  const align = ALIGNS.has(spec.align) ? spec.align : 'left';
  const x = align === 'left' ? pad : align === 'center' ? width / 2 : width - pad;
  const lines = texts.map((text, i) => ({ text, x, y: pad + lineHeight * (i + 0.5) }));
  return { font, width, height, align, colour: spec.colour, lines };
}
