import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as pdf from '../../../ui/src/render/pdf/index.js';

const { toSvg, esc, FONT } = pdf;
const OPEN = (box, label = 'Invoice') =>
  `<svg class="paper" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${box}" role="img" aria-label="${label}" font-family="${FONT}">`;
/** The markup of the items alone, without the svg element and the white sheet. */
const itemsOf = (svg) => svg.slice(svg.indexOf('/>') + 2, -'</svg>'.length);

test('the public surface is exactly the drawing functions and the defaults', () => {
  assert.deepEqual(Object.keys(pdf).sort(), ['FONT', 'H', 'W', 'esc', 'pdfFromPages', 'rrect', 'toSvg']);
  assert.deepEqual([pdf.W, pdf.H], [595, 842]);
  assert.equal(FONT, "'Tarnwick Sans', Arimo, 'Liberation Sans', Helvetica, Arial, sans-serif");
});

// [name, page, label, opening of the markup]
const SHEETS = [
  ['a page without size is 595 x 842 with the default label', { fg: [] }, undefined,
    OPEN('595 842') + '<rect width="595" height="842" fill="#fff"/>'],
  ['a size with long decimals is rounded to two', { w: 595.2755905511812, h: 841.8897637795276 }, 'x',
    OPEN('595.28 841.89', 'x') + '<rect width="595.28" height="841.89" fill="#fff"/>'],
  ['a Letter page', { w: 612, h: 792 }, 'Letter', OPEN('612 792', 'Letter')],
  ['the label is escaped', {}, 'A & "B" <c>', OPEN('595 842', 'A &amp; &quot;B&quot; &lt;c&gt;')],
];
for (const [name, page, label, opening] of SHEETS) {
  test(name, () => {
    const svg = toSvg(page, label);
    assert.ok(svg.startsWith(opening), svg);
    assert.ok(svg.endsWith('</svg>'));
  });
}

// [name, item, markup]
const ITEMS = [
  ['filled rect without radii', { t: 'rect', x: 10, y: 20, w: 100, h: 50, fill: '#EEEEEE' },
    '<path d="M10 20L110 20L110 70L10 70L10 20Z" fill="#EEEEEE"/>'],
  ['stroked rect has no fill and the default width', { t: 'rect', x: 0, y: 0, w: 5, h: 5, r: [0, 0, 0, 0], stroke: '#333333' },
    '<path d="M0 0L5 0L5 5L0 5L0 0Z" fill="none" stroke="#333333" stroke-width="0.75"/>'],
  ['rect with radii, stroke width and opacity', { t: 'rect', x: 0, y: 0, w: 20, h: 10, r: [2, 2, 2, 2], fill: '#FFFFFF', stroke: '#000000', sw: 1.5, a: 0.5 },
    '<path d="M2 0L18 0A2 2 0 0 1 20 2L20 8A2 2 0 0 1 18 10L2 10A2 2 0 0 1 0 8L0 2A2 2 0 0 1 2 0Z" fill="#FFFFFF" stroke="#000000" stroke-width="1.5" opacity="0.5"/>'],
  ['opacity 1 writes no attribute', { t: 'rect', x: 0, y: 0, w: 1, h: 1, fill: '#000000', a: 1 },
    '<path d="M0 0L1 0L1 1L0 1L0 0Z" fill="#000000"/>'],
  ['opacity 0 is written', { t: 'line', x1: 0, y1: 0, x2: 1, y2: 0, color: '#000000', a: 0 },
    '<line x1="0" y1="0" x2="1" y2="0" stroke="#000000" stroke-width="0.7" opacity="0"/>'],
  ['dashed line with its width', { t: 'line', x1: 40.004, y1: 260, x2: 300, y2: 260.126, color: '#FF0000', w: 1, dash: [3, 2] },
    '<line x1="40" y1="260" x2="300" y2="260.13" stroke="#FF0000" stroke-width="1" stroke-dasharray="3 2"/>'],
  ['plain text', { t: 'text', s: 'Total', x: 50, y: 60.5, size: 9.75, color: '#16233B' },
    '<text x="50" y="60.5" font-size="9.75" fill="#16233B" xml:space="preserve">Total</text>'],
  ['bold text without a weight is 700', { t: 'text', s: 'B', x: 0, y: 0, size: 12, color: '#000000', bold: true },
    '<text x="0" y="0" font-size="12" fill="#000000" font-weight="700" xml:space="preserve">B</text>'],
  ['the preview face wins over bold', { t: 'text', s: 'B', x: 0, y: 0, size: 12, color: '#000000', bold: true, ff: 'tplfont-1', fw: 600, fi: true },
    '<text x="0" y="0" font-size="12" fill="#000000" font-family="tplfont-1" font-weight="600" font-style="italic" xml:space="preserve">B</text>'],
  ['right aligned with letter spacing and opacity', { t: 'text', s: '1 234,50 €', x: 500, y: 700, size: 12, color: '#000000', align: 'right', ls: 1, a: 0.25 },
    '<text x="500" y="700" font-size="12" fill="#000000" text-anchor="end" letter-spacing="1" opacity="0.25" xml:space="preserve">1 234,50 €</text>'],
  ['centred text', { t: 'text', s: 'c', x: 10, y: 10, size: 8, color: '#000000', align: 'center' },
    '<text x="10" y="10" font-size="8" fill="#000000" text-anchor="middle" xml:space="preserve">c</text>'],
  ['text and its attributes cannot add markup', { t: 'text', s: '<script>x</script> & "q"', x: 0, y: 0, size: 1, color: '"/><b x="', ff: 'a"b' },
    '<text x="0" y="0" font-size="1" fill="&quot;/&gt;&lt;b x=&quot;" font-family="a&quot;b" xml:space="preserve">&lt;script&gt;x&lt;/script&gt; &amp; &quot;q&quot;</text>'],
  ['image stretched to its box', { t: 'image', x: 1, y: 2, w: 30, h: 20, key: 'img:a', href: 'blob:x?a=1&b="2"' },
    '<image href="blob:x?a=1&amp;b=&quot;2&quot;" x="1" y="2" width="30" height="20" preserveAspectRatio="none"/>'],
  ['image kept in proportion inside its box', { t: 'image', x: 1, y: 2, w: 30, h: 20, key: 'k', href: 'blob:y', fit: 'contain' },
    '<image href="blob:y" x="1" y="2" width="30" height="20" preserveAspectRatio="xMidYMid meet"/>'],
  ['path scale is written unrounded', { t: 'path', d: 'M0 0L10 0Z', x: 12.345, y: 6, k: 0.0123456, fill: '#00FF00', a: 0.5 },
    '<path transform="translate(12.35 6) scale(0.0123456)" d="M0 0L10 0Z" fill="#00FF00" opacity="0.5"/>'],
  ['unknown kinds and empty entries are skipped', { t: 'circle', x: 1 }, ''],
];
for (const [name, item, want] of ITEMS) test(name, () => assert.equal(itemsOf(toSvg({ fg: [item] })), want));

test('background items are drawn before foreground items, each in list order', () => {
  const text = (s) => ({ t: 'text', s, x: 0, y: 0, size: 1, color: '#000000' });
  const svg = toSvg({ fg: [text('3'), null, text('4')], bg: [text('1'), text('2')] });
  assert.deepEqual([...svg.matchAll(/>(\d)<\/text>/g)].map((m) => m[1]), ['1', '2', '3', '4']);
});

// [name, input, escaped]
const ESCAPES = [
  ['the four markup characters', `&<>"`, '&amp;&lt;&gt;&quot;'],
  ['an existing entity is escaped again', '&amp;', '&amp;amp;'],
  ['single quotes and other text stay', "it's Ђ", "it's Ђ"],
  ['numbers become text', 5, '5'],
  ['nothing becomes empty text', null, ''],
];
for (const [name, input, want] of ESCAPES) test(`esc: ${name}`, () => assert.equal(esc(input), want));
