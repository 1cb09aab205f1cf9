// Shapes, images, pages and document information in the written PDF.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pdfFromPages } from '../../../ui/src/render/pdf/index.js';
import { PDFLib, fixture, fontSet, images, info, pageContent } from './read-back.mjs';

const write = (items, options = {}) => pdfFromPages(PDFLib, [{ fg: items }], options);
const PNG = { bytes: fixture('red-2x2.png'), kind: 'png' };
const JPG = { bytes: fixture('blue-2x2.jpg'), kind: 'jpg' };
const image = (key, extra = {}) => ({ t: 'image', x: 10, y: 20, w: 30, h: 40, key, href: 'blob:x', ...extra });

test('pages keep their sizes: none given, A4 and Letter', async () => {
  const pages = [{ fg: [] }, { w: 595.28, h: 841.89, fg: [] }, { w: 612, h: 792, bg: [] }];
  const fields = info((await pdfFromPages(PDFLib, pages, {})).bytes, ['-f', '1', '-l', '3']);
  assert.equal(fields.Pages, '3');
  assert.match(fields['Page 1 size'], /^595 x 842 pts/);
  assert.match(fields['Page 2 size'], /^595\.28 x 841\.89 pts/);
  assert.match(fields['Page 3 size'], /^612 x 792 pts/);
});

test('background items are painted before foreground items', async () => {
  const rect = (fill) => ({ t: 'rect', x: 0, y: 0, w: 10, h: 10, fill });
  const r = await pdfFromPages(PDFLib, [{ fg: [rect('#0000FF')], bg: [rect('#FF0000'), rect('#00FF00')] }], {});
  const order = [...(await pageContent(r.bytes)).matchAll(/^(\S+ \S+ \S+) rg$/gm)].map((m) => m[1]);
  assert.deepEqual(order, ['1 0 0', '0 1 0', '0 0 1']);
});

// [name, item, what the page content must show, what it must not]
const SHAPES = [
  ['a filled rect is filled only, never given a black border', { t: 'rect', x: 10, y: 20, w: 30, h: 40, fill: '#FF0000' },
    [/^1 0 0 rg$/m, /^10 20 m\n40 20 l\n40 60 l\n10 60 l\n10 20 l\nh\nf$/m], [/^S$/m, /^B$/m, /RG$/m]],
  ['a stroked rect is stroked only, 0.75 wide by default', { t: 'rect', x: 10, y: 20, w: 30, h: 40, stroke: '#00FF00' },
    [/^0 1 0 RG$/m, /^0\.75 w$/m, /^S$/m], [/^f$/m, /^B$/m]],
  ['a filled and stroked rect with radii is painted once with both', { t: 'rect', x: 0, y: 0, w: 20, h: 10, r: [2, 2, 2, 2], fill: '#FFFFFF', stroke: '#000000', sw: 2 },
    [/^2 w$/m, / c$/m, /^B$/m], []],
  ['rect coordinates are flipped from the page top', { t: 'rect', x: 0, y: 0, w: 1, h: 1, fill: '#000000' },
    [/^1 0 0 1 0 842 cm\n1 0 0 1 0 0 cm\n1 0 0 -1 0 0 cm$/m], []],
  ['a line is 0.7 wide by default, from the page top', { t: 'line', x1: 0, y1: 10, x2: 100, y2: 12, color: '#000000' },
    [/^0\.7 w$/m, /^0 832 m$/m, /^100 830 l$/m, /^\[\] 0 d$/m], []],
  ['a dashed line has its pattern', { t: 'line', x1: 0, y1: 10, x2: 100, y2: 10, color: '#FF0000', w: 1, dash: [3, 2] },
    [/^1 0 0 RG$/m, /^1 w$/m, /^\[3 2\] 0 d$/m], []],
  ['a path is placed at its origin and scaled', { t: 'path', d: 'M0 0L10 0L10 10Z', x: 100, y: 50, k: 2, fill: '#00FF00' },
    [/^1 0 0 1 100 792 cm$/m, /^2 0 0 -2 0 0 cm$/m, /^0 1 0 rg$/m, /^f$/m], []],
  ['a path with broken data draws its valid beginning', { t: 'path', d: 'M0 0L5 5\nL10 0L foo', x: 0, y: 0, k: 1, fill: '#000000' },
    [/^0 0 m\n5 5 l\n10 0 l\nf$/m], []],
  ['a path without a fill is not drawn', { t: 'path', d: 'M0 0L10 0L10 10Z', x: 0, y: 0, k: 1 }, [], [/ m$/m]],
  ['a rect with neither fill nor stroke is not drawn', { t: 'rect', x: 0, y: 0, w: 5, h: 5 }, [], [/ m$/m]],
  ['an image is drawn at its box, from the page top', image('png'), [/^1 0 0 1 10 782 cm$/m, /^30 0 0 40 0 0 cm$/m, /Do$/m], []],
  ['a contained image keeps its proportion, centred in its box', image('png', { fit: 'contain' }), [/^1 0 0 1 10 787 cm$/m, /^30 0 0 30 0 0 cm$/m, /Do$/m], []],
];
for (const [name, item, present, absent] of SHAPES) {
  test(`shapes: ${name}`, async () => {
    const content = await pageContent((await write([item], { images: { png: PNG } })).bytes);
    for (const re of present) assert.match(content, re);
    for (const re of absent) assert.doesNotMatch(content, re);
  });
}

// [name, item]: each kind is drawn with opacity only below 1.
const KINDS = [
  ['text', { t: 'text', s: 'Total', x: 10, y: 10, size: 12, color: '#000000' }],
  ['rect', { t: 'rect', x: 0, y: 0, w: 5, h: 5, fill: '#000000', stroke: '#000000' }],
  ['line', { t: 'line', x1: 0, y1: 0, x2: 5, y2: 0, color: '#000000' }],
  ['image', image('png')],
  ['path', { t: 'path', d: 'M0 0L5 0L5 5Z', x: 0, y: 0, k: 1, fill: '#000000' }],
];
for (const [kind, item] of KINDS) {
  for (const [a, states] of [[undefined, []], [1, []], [0.5, [0.5]], [0, [0]]]) {
    test(`opacity: ${kind} with a = ${a} uses ${states.length ? `opacity ${states[0]}` : 'no graphics state'}`, async () => {
      const r = await write([{ ...item, ...(a === undefined ? {} : { a }) }], { images: { png: PNG }, fonts: fontSet() });
      const content = await pageContent(r.bytes);
      assert.equal((content.match(/ gs$/gm) || []).length, states.length);
      assert.deepEqual(await opacities(r.bytes), states);
    });
  }
}

test('opacity: text items of the same opacity on a page share one graphics state', async () => {
  const t = (s) => ({ t: 'text', s, x: 10, y: 10, size: 12, color: '#000000', a: 0.4 });
  const r = await write([t('a'), t('b'), t('c')], {});
  assert.deepEqual(await opacities(r.bytes), [0.4]);
});

/** The fill opacities (ca) of the graphics states of page 1; every state must set both alphas. */
async function opacities(bytes) {
  const doc = await PDFLib.PDFDocument.load(bytes);
  const states = doc.getPage(0).node.Resources().lookup(PDFLib.PDFName.of('ExtGState'));
  if (!states) return [];
  return states.values().map((ref) => {
    const gs = doc.context.lookup(ref);
    const ca = gs.get(PDFLib.PDFName.of('ca'));
    return ca ? ca.asNumber() : gs.get(PDFLib.PDFName.of('CA')).asNumber();
  });
}

// [name, items, images option, pdfimages rows as [encoding, object number group]]
const IMAGES = [
  ['a PNG and a JPEG are both embedded', [image('p'), image('j')], { p: PNG, j: JPG }, [['image', 'A'], ['jpeg', 'B']]],
  ['one key drawn twice is embedded once', [image('p'), image('p', { x: 100 })], { p: PNG }, [['image', 'A'], ['image', 'A']]],
  ['a missing key is left out', [image('nothing'), image('j')], { j: JPG }, [['jpeg', 'A']]],
  ['bytes that are no picture are left out', [image('bad')], { bad: { bytes: new Uint8Array([1, 2, 3]), kind: 'png' } }, []],
  ['a PNG declared as JPEG is left out', [image('p')], { p: { ...PNG, kind: 'jpg' } }, []],
  ['any kind but jpg is read as PNG', [image('p')], { p: { ...PNG, kind: 'gif' } }, [['image', 'A']]],
  ['an inherited property name is no image', [image('__proto__'), image('toString')], {}, []],
  ['no images at all', [image('p')], undefined, []],
];
for (const [name, items, imageSet, want] of IMAGES) {
  test(`images: ${name}`, async () => {
    const r = await write(items, { images: imageSet });
    const rows = images(r.bytes).filter((row) => row.type === 'image');
    const groups = new Map();
    const got = rows.map((row) => {
      if (!groups.has(row.object)) groups.set(row.object, String.fromCharCode(65 + groups.size));
      return [row.enc, groups.get(row.object)];
    });
    assert.deepEqual(got, want);
    assert.equal(info(r.bytes).Pages, '1');
  });
}

// [name, options, the Title and Author pdfinfo shows (undefined: none)]
const INFO = [
  ['title and author are set', { title: 'Invoice 7/2026', author: 'Tarnwick & Sons' }, 'Invoice 7/2026', 'Tarnwick & Sons'],
  ['non-Western title and author', { title: 'Фактура 12', author: 'Ђорђе Петровић' }, 'Фактура 12', 'Ђорђе Петровић'],
  ['none given, none set', {}, undefined, undefined],
];
for (const [name, options, title, author] of INFO) {
  test(`document information: ${name}`, async () => {
    const fields = info((await write([], options)).bytes);
    assert.equal(fields.Title, title);
    assert.equal(fields.Author, author);
  });
}

test('an empty page list still gives a PDF file', async () => {
  for (const pages of [[], undefined]) {
    const r = await pdfFromPages(PDFLib, pages, {});
    assert.equal(new TextDecoder().decode(r.bytes.slice(0, 5)), '%PDF-');
    assert.equal(r.lost, false);
  }
});
