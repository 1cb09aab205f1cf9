// The Page settings: checking them, the margins and the CSS they write.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { PAGE, cleanPage, marginsOf, pageCss } from '../../../ui/src/builder/index.js';
import { T } from './expect.mjs';

// [name, given, what the checked settings hold besides the defaults]
const CLEANED = [
  ['nothing gives the defaults', undefined, {}],
  ['a list counts as nothing', [1, 2], {}],
  ['letter paper and numeric texts from form fields', { size: 'Letter', margin: '12.5', mTop: '20', fontSize: '10' },
    { size: 'Letter', margin: 12.5, mTop: 20, fontSize: 10 }],
  ['values out of range give the defaults', { size: 'A5', margin: 101, mLeft: -1, fontSize: 5, lineHeight: 3 }, {}],
  ['not numbers give the defaults', { margin: '15mm', mRight: 'x', lineHeight: null }, {}],
  ['colours in upper case; other forms dropped', { accent: '#2f8de4', text: 'red', labels: '#abc', soft: ' #00ff00 ', lines: '#GGGGGG' },
    { accent: '#2F8DE4', soft: '#00FF00' }],
  ['a font with a character that leaves its declaration is dropped', { font: 'Inter";}html{color:red' }, {}],
  ['an offered family is kept', { font: 'Plus Jakarta Sans' }, { font: 'Plus Jakarta Sans' }],
];
for (const [name, given, changes] of CLEANED) {
  test(`cleanPage: ${name}`, () => assert.deepEqual(cleanPage(given), { ...PAGE, ...changes }));
}

// [given, CSS margin]
const MARGINS = [
  [{ margin: 15, mTop: 20 }, '20mm 15mm 15mm 15mm'],
  [{ margin: 12, mTop: 12, mRight: 12, mBottom: 12, mLeft: 12 }, '12mm'],
  [{}, '15mm'],
  [{ margin: 10, mBottom: 20 }, '10mm 10mm 20mm 10mm'],
  [{ margin: 0, mLeft: 0.5 }, '0mm 0mm 0mm 0.5mm'],
];
for (const [given, css] of MARGINS) test(`marginsOf(${JSON.stringify(given)})`, () => assert.equal(marginsOf(given), css));

test('pageCss of the defaults is empty, so every issuer keeps its own accent', () => {
  assert.equal(pageCss({}, T.colors), '');
  assert.equal(pageCss({ fontSize: 9, lineHeight: 1.35, accent: '' }, T.colors), '');
});

test('pageCss writes the lines colour to both line variables and the text colour to --ink and html', () => {
  assert.equal(pageCss({ lines: '#cccccc', text: '#112233' }, T.colors),
    ':root{--ink:#112233;--line:#CCCCCC;--line2:#CCCCCC}\nhtml{color:#112233}\n');
});

test('pageCss writes every colour of the accent family for a fixed accent', () => {
  const set = T.colors('#FACC15');
  const css = pageCss({ accent: '#facc15', labels: '#777777', soft: '#555555' }, T.colors);
  assert.equal(css, `:root{--accent:${set.accent};--accent-soft:${set.accentSoft};--accent-pale:${set.accentPale};` +
    `--accent-light:${set.accentLight};--accent-text:${set.accentText};--on-accent:${set.onAccent};` +
    `--on-accent-muted:${set.onAccentMuted};--on-accent-light:${set.onAccentLight};--grey:#777777;--soft:#555555}\n`);
});

test('pageCss writes the font in quotes, the size and the line height when not the defaults', () => {
  assert.equal(pageCss({ font: 'Inter', fontSize: 10.5, lineHeight: 1.5 }, T.colors), 'html{font-family:"Inter";font-size:10.5pt;line-height:1.5}\n');
});
