import { test } from 'node:test';
import assert from 'node:assert/strict';
import fontkit from '@pdf-lib/fontkit';
import {
  coverOf, fontFaceRules, loadFontSet, namedFamilies, needsFallback, pickFont, previewFamily, rangesOf,
  renderFaces, templateFonts, unbundledFamilies, unbundledWarning,
} from '../../../ui/src/render/fonts/index.js';
import { fetchAsset } from './assets.mjs';

globalThis.TarnwickTemplates ??= await import('../../../ui/src/templates/index.js');
const fontSet = await loadFontSet({ fontkit, fetchBytes: fetchAsset });

const face = (family, weight, style, key = `${family}-${weight}${style[0]}`) => ({ family, weight, style, key });
const BASE = [face('Tarnwick Sans', 400, 'normal', 'IS-400'), face('Tarnwick Sans', 700, 'normal', 'IS-700'),
  face('Tarnwick Sans', 400, 'italic', 'IS-400i'), face('Tarnwick Sans', 700, 'italic', 'IS-700i')];
const INTER = [[400, 'normal'], [500, 'normal'], [600, 'normal'], [700, 'normal'], [400, 'italic'], [700, 'italic']]
  .map(([w, s]) => face('Inter', w, s, `bf:Inter-${w}${s === 'italic' ? 'i' : ''}`));
const OWN = [face('Serif Pro', 700, 'normal', 'tf:fonts/SerifPro-Bold.ttf')];
const ALL = [...BASE, ...INTER, ...OWN];

// [name, computed style, faces, key picked]
const PICKS = [
  ['600 italic prefers the right style: 700 italic', { fontFamily: 'Inter', fontWeight: '600', fontStyle: 'italic' }, ALL, 'bf:Inter-700i'],
  ['550 sits between 500 and 600: the one listed first', { fontFamily: 'Inter', fontWeight: '550', fontStyle: 'normal' }, ALL, 'bf:Inter-500'],
  ['bold is 700', { fontFamily: '"Inter", sans-serif', fontWeight: 'bold', fontStyle: 'normal' }, ALL, 'bf:Inter-700'],
  ['oblique counts as italic', { fontFamily: 'inter', fontWeight: '400', fontStyle: 'oblique 10deg' }, ALL, 'bf:Inter-400i'],
  ['the first listed family with faces wins', { fontFamily: 'Garamond, "Serif Pro", Inter', fontWeight: '400', fontStyle: 'normal' }, ALL, 'tf:fonts/SerifPro-Bold.ttf'],
  ['a family without faces falls back to Tarnwick Sans', { fontFamily: 'Garamond, serif', fontWeight: '700', fontStyle: 'italic' }, ALL, 'IS-700i'],
  ['an unreadable weight counts as 400', { fontFamily: 'Garamond', fontWeight: 'heavy', fontStyle: '' }, ALL, 'IS-400'],
  ['without Tarnwick Sans faces the first face offered', { fontFamily: 'Garamond', fontWeight: '400', fontStyle: 'normal' }, OWN, 'tf:fonts/SerifPro-Bold.ttf'],
  ['without any faces the regular key', { fontFamily: 'Inter', fontWeight: '400', fontStyle: 'normal' }, [], 'IS-400'],
];
for (const [name, style, faces, key] of PICKS) test(`pickFont: ${name}`, () => assert.equal(pickFont(style, faces).key, key));

test('a missing catalogue face falls back to the nearest one there is', () => {
  const withoutSemiBold = ALL.filter((f) => f.key !== 'bf:Inter-600');
  assert.equal(pickFont({ fontFamily: 'Inter', fontWeight: '600', fontStyle: 'normal' }, withoutSemiBold).key, 'bf:Inter-500');
  const withoutItalics = ALL.filter((f) => !(f.family === 'Inter' && f.style === 'italic'));
  assert.equal(pickFont({ fontFamily: 'Inter', fontWeight: '700', fontStyle: 'italic' }, withoutItalics).key, 'bf:Inter-700');
});

// [name, text, names nothing provides]
const UNBUNDLED = [
  ['a family without @font-face', '.x{font-family: Garamond, serif}', ['Garamond']],
  ['quoted names, generic and known ones', `h1{font-family:"Playfair Display",'Inter',system-ui,ui-serif,emoji,inherit}`, ['Playfair Display']],
  ['the size of a font shorthand goes', 'p{font: italic bold 12px/1.4 "Futura PT", sans-serif}', ['Futura PT']],
  ['var() and its fallback', 'p{font-family: var(--font, Garamond)} b{font: 10pt var(--f)}', ['Garamond']],
  ['the family of an @font-face rule is not a use', '@font-face{font-family:"Mine";src:url(m.ttf)} p{color:red}', []],
  ['a style attribute in markup, closed by its own quote', '<p style="font-family: Garamond">a</p><b style=\'font: 9px "Gill Sans"\'>', ['Garamond', 'Gill Sans']],
  ['entities in attributes', '<p style="font-family:&quot;Baskerville&quot;">', ['Baskerville']],
  ['each name once, first spelling kept', 'a{font-family:Garamond} b{font-family:garamond !important}', ['Garamond']],
  ['names starting with a digit and font-size are skipped', 'a{font-size:12px;font-family:1942 report} .icon-font:{x}', []],
];
for (const [name, text, want] of UNBUNDLED) {
  test(`unbundledFamilies: ${name}`, () => assert.deepEqual(unbundledFamilies(text, ['Tarnwick Sans', 'Inter', 'Mine']), want));
}

test('the unbundled warning reads for one and for several fonts', () => {
  assert.equal(unbundledWarning(['Garamond']),
    'Font not in the template: Garamond. It is drawn with Tarnwick Sans. Add the .ttf files to fonts/ and an @font-face rule to use them.');
  assert.equal(unbundledWarning(['A', 'B']),
    'Fonts not in the template: A, B. They are drawn with Tarnwick Sans. Add the .ttf files to fonts/ and an @font-face rule to use them.');
  assert.equal(unbundledWarning([]), null);
});

test('namedFamilies matches whole names only, in any case', () => {
  const fams = fontSet.families;
  assert.deepEqual(namedFamilies('font-family: INTER;', fams).map((f) => f.family), ['Inter']);
  assert.deepEqual(namedFamilies('.interior{} .roboto-like{} plus jakarta sans2', fams), []);
  assert.deepEqual(namedFamilies('{"font":"Plus Jakarta Sans"}', fams).map((f) => f.family), ['Plus Jakarta Sans']);
});

const TTF = new Uint8Array([0, 1, 0, 0, 9]);
const WOFF2 = new Uint8Array([0x77, 0x4f, 0x46, 0x32, 9]);
const TEMPLATE = { files: { 'fonts/Serif-Bold.ttf': TTF, 'fonts/x.woff2': WOFF2, 'fonts/renamed.ttf': WOFF2, 'style.css': 'x' } };
// [name, css, faces as [family, weight, style, key], warnings]
const TEMPLATE_FONTS = [
  ['a TrueType face with weight and style', '@font-face{font-family:"Serif";src:url(./fonts/Serif-Bold.ttf?v=2) format("truetype");font-weight:bold;font-style:italic}',
    [['Serif', 700, 'italic', 'tf:fonts/Serif-Bold.ttf']], []],
  ['a weight range takes its first word', "@font-face{font-family:Serif;src:url('fonts/Serif-Bold.ttf');font-weight:300 900}", [['Serif', 300, 'normal', 'tf:fonts/Serif-Bold.ttf']], []],
  ['a WOFF2 file warns and is not used', '@font-face{font-family:X;src:url(fonts/x.woff2)}', [],
    ['"fonts/x.woff2" is a WOFF font. Use the .ttf or .otf file so it can go into the PDF.']],
  ['a WOFF file by its bytes, whatever its name', '@font-face{font-family:X;src:url(fonts/renamed.ttf)}', [],
    ['"fonts/renamed.ttf" is a WOFF font. Use the .ttf or .otf file so it can go into the PDF.']],
  ['a WOFF2 first and a TrueType fallback: the TrueType is used', '@font-face{font-family:X;src:url(fonts/x.woff2) format("woff2"),url(fonts/Serif-Bold.ttf)}',
    [['X', 400, 'normal', 'tf:fonts/Serif-Bold.ttf']], []],
  ['a missing file', '@font-face{font-family:X;src:url("fonts/none.ttf")}', [], ['The font file "fonts/none.ttf" is not in the template.']],
  ['a text file is not a font', '@font-face{font-family:X;src:url(style.css)}', [], ['The font file "style.css" is not in the template.']],
  ['a rule without a url is ignored', '@font-face{font-family:X;src:local(Arial)}', [], []],
];
for (const [name, css, faces, warnings] of TEMPLATE_FONTS) {
  test(`templateFonts: ${name}`, () => {
    const got = [];
    const list = templateFonts(css, TEMPLATE, { 'fonts/Serif-Bold.ttf': 'blob:1' }, (w) => got.push(w));
    assert.deepEqual(list.map((f) => [f.family, f.weight, f.style, f.key]), faces);
    assert.deepEqual(got, warnings);
    if (faces.length) assert.equal(list[0].url, 'blob:1');
  });
}

const RANGES = [[[0x41], 'U+41'], [[0x7e, 0x20, ...Array.from({ length: 94 }, (_, i) => 0x21 + i)], 'U+20-7E'],
  [[0xa0, 0xa1, 0x17f, 0x100, ...Array.from({ length: 126 }, (_, i) => 0x101 + i), 0x20], 'U+20,U+A0-A1,U+100-17F'], [[], '']];
for (const [points, want] of RANGES) test(`rangesOf gives ${want || 'nothing'}`, () => assert.equal(rangesOf(new Set(points)), want));

test('Cyrillic in a Plus Jakarta Sans heading falls back to Tarnwick Sans; Latin stays', async () => {
  const [regular] = await fontSet.load('Plus Jakarta Sans');
  const cover = coverOf(regular.bytes, fontkit);
  const pjs = { family: 'Plus Jakarta Sans', cover };
  assert.equal(needsFallback(pjs, 'Invoice'), false);
  assert.equal(needsFallback(pjs, 'Фактура'), true);
  assert.equal(needsFallback({ family: 'Tarnwick Sans', cover: null }, 'Фактура'), false);
  assert.equal(coverOf(regular.bytes, fontkit), cover, 'read once per byte array');
});

test('a render naming Inter in CSS and Roboto in a setting loads both; Garamond warns', async () => {
  const warnings = [];
  const r = await renderFaces({
    css: 'h1{font-family:Inter} p{font-family:var(--font)} .x{font-family:Garamond}',
    page: '<h1>Фактура</h1>',
    settings: { font: 'Roboto' },
    template: { files: {} },
    urls: {},
    fontSet,
    warn: (w) => warnings.push(w),
    urlOf: (bytes) => `blob:${bytes.length}`,
  });
  const families = [...new Set(r.faces.map((f) => f.family))];
  assert.deepEqual(families, ['Tarnwick Sans', 'Inter', 'Roboto']);
  assert.deepEqual(r.faces.filter((f) => f.family === 'Inter').map((f) => f.key),
    ['bf:Inter-400', 'bf:Inter-500', 'bf:Inter-600', 'bf:Inter-700', 'bf:Inter-400i', 'bf:Inter-700i']);
  assert.deepEqual(r.unbundled, ['Garamond']);
  assert.deepEqual(warnings, [unbundledWarning(['Garamond'])]);
  assert.ok(r.faces.filter((f) => f.builtin).every((f) => f.cover instanceof Set));
});

test('the frame rules: Tarnwick Sans, its aliases, then catalogue faces limited to their characters', () => {
  const base = BASE.map((f, i) => ({ ...f, url: `blob:b${i}` }));
  const inter = [{ ...INTER[0], url: 'blob:i', cover: new Set([0x41, 0x42]) }];
  const rules = fontFaceRules(base, ['Garamond"}body{x'], inter).split('\n');
  assert.equal(rules.length, 13);
  assert.equal(rules[0], '@font-face{font-family:"Tarnwick Sans";src:url("blob:b0");font-weight:400;font-style:normal}');
  assert.equal(rules[4], '@font-face{font-family:"Garamondbodyx";src:url("blob:b0");font-weight:400;font-style:normal}');
  assert.equal(rules[8], '@font-face{font-family:"Inter";src:url("blob:b0");font-weight:400;font-style:normal}');
  assert.equal(rules[12], '@font-face{font-family:"Inter";src:url("blob:i");font-weight:400;font-style:normal;unicode-range:U+41-42}');
});

test('preview families: Tarnwick Sans keeps its name, other fonts one name per byte array', () => {
  const a = new Uint8Array([1]);
  const b = new Uint8Array([1]);
  assert.equal(previewFamily({ family: 'Tarnwick Sans', bytes: a }), 'Tarnwick Sans');
  const na = previewFamily({ family: 'Inter', bytes: a, weight: 400 });
  assert.match(na, /^tplfont-\d+$/);
  assert.equal(previewFamily({ family: 'Inter', bytes: a, weight: 700 }), na);
  assert.notEqual(previewFamily({ family: 'Inter', bytes: b }), na);
});
