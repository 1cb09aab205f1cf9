import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { margins, normSettings, PAGES, settingsCss, settingValue } from '../../../ui/src/templates/index.js';

const one = (entry) => normSettings([entry])[0];

// [name, entry, the setting expected (undefined: dropped)]
const NORMALISED = [
  ['a range with min above max gets max = min', { id: 'gap', type: 'range', min: 4, max: 2 },
    { id: 'gap', type: 'range', label: 'gap', min: 4, max: 4, step: 1, unit: '', default: 4 }],
  ['a range default above max is clamped', { id: 'size', type: 'range', min: 0, max: 5, step: 0.5, unit: 'pt', default: 9, css: '--size' },
    { id: 'size', type: 'range', label: 'size', css: '--size', min: 0, max: 5, step: 0.5, unit: 'pt', default: 5 }],
  ['range numbers from text; a bad step and unit fall back', { id: 'r', type: 'range', min: '2', max: 'x', step: -1, unit: 'vw' },
    { id: 'r', type: 'range', label: 'r', min: 2, max: 100, step: 1, unit: '', default: 2 }],
  ['empty text and null read as 0', { id: 'r', type: 'range', min: '', max: null },
    { id: 'r', type: 'range', label: 'r', min: 0, max: 0, step: 1, unit: '', default: 0 }],
  ['a choice option holding "{" is dropped', { id: 'font', type: 'choice', options: ['Inter', 'a{b}', ['Roboto', 'Robo'], { value: 'x;y' }, { value: 'Serif', label: '' }] },
    { id: 'font', type: 'choice', label: 'font', options: [{ value: 'Inter', label: 'Inter' }, { value: 'Roboto', label: 'Robo' }, { value: 'Serif', label: 'Serif' }], default: 'Inter' }],
  ['a choice with no usable option disappears', { id: 'c', type: 'choice', options: ['<b>', '', '\\'] }, undefined],
  ['a choice without an options list disappears', { id: 'c', type: 'choice' }, undefined],
  ['a color defaults to accent; css kept', { id: 'head', type: 'color', label: 'Heading', css: '--head' },
    { id: 'head', type: 'color', label: 'Heading', css: '--head', default: 'accent' }],
  ['a color default is normalised', { id: 'c', type: 'color', default: 'abc' }, { id: 'c', type: 'color', label: 'c', default: '#AABBCC' }],
  ['text and image settings never get a css name', { id: 't', type: 'text', css: '--t', default: 'x'.repeat(310) },
    { id: 't', type: 'text', label: 't', default: 'x'.repeat(300) }],
  ['an image keeps a hint cut to 160', { id: 'sig', type: 'image', hint: 'h'.repeat(200), default: 'https://x/y.png' },
    { id: 'sig', type: 'image', label: 'sig', hint: 'h'.repeat(160), default: '' }],
  ['a toggle defaults to true', { id: 'show', type: 'toggle', default: 'no' }, { id: 'show', type: 'toggle', label: 'show', default: true }],
  ['a css name must look like a custom property', { id: 'c', type: 'color', css: 'color;x' }, { id: 'c', type: 'color', label: 'c', default: 'accent' }],
  ['an id is trimmed', { id: ' ok ', type: 'toggle', default: false }, { id: 'ok', type: 'toggle', label: 'ok', default: false }],
  ['an id must start with a letter', { id: '1x', type: 'toggle' }, undefined],
  ['an unknown type is dropped', { id: 'x', type: 'slider' }, undefined],
  ['a long label is cut to 80', { id: 'x', type: 'toggle', label: 'l'.repeat(90) }, { id: 'x', type: 'toggle', label: 'l'.repeat(80), default: true }],
];
for (const [name, entry, want] of NORMALISED) test(`normSettings: ${name}`, () => assert.deepEqual(one(entry), want));

test('normSettings reads 40 entries, skips non-objects and repeated ids', () => {
  const list = [null, 'x', { id: 'a', type: 'toggle' }, { id: 'a', type: 'text' }];
  for (let i = 0; i < 40; i++) list.push({ id: `s${i}`, type: 'toggle' });
  const ids = normSettings(list).map((s) => s.id);
  assert.deepEqual(ids, ['a', ...Array.from({ length: 36 }, (_, i) => `s${i}`)]);
  assert.deepEqual(normSettings({ id: 'a', type: 'toggle' }), []);
});

test('a choice keeps at most 20 options', () => {
  assert.equal(one({ id: 'c', type: 'choice', options: Array.from({ length: 25 }, (_, i) => `o${i}`) }).options.length, 20);
});

const RANGE = one({ id: 'r', type: 'range', min: 0, max: 10, default: 3 });
const CHOICE = one({ id: 'c', type: 'choice', options: ['a', 'b', '5'], default: 'b' });
const COLOR = one({ id: 'k', type: 'color', default: '#123456' });
const IMAGE = one({ id: 'i', type: 'image' });
const MEDIA = 'media:' + '0123456789abcdef'.repeat(2);

// An issuer's stored choice: [name, setting, stored value, resolved value]
const CHOSEN = [
  ['a stored empty text falls back to the default', RANGE, '', 3],
  ['a stored number is clamped', RANGE, 12, 10],
  ['a stored numeric text is read', RANGE, '7', 7],
  ['a missing choice falls back to the default', RANGE, undefined, 3],
  ['an unknown option falls back', CHOICE, 'z', 'b'],
  ['a number matches an option by its text', CHOICE, 5, '5'],
  ['accent stays accent', COLOR, 'accent', 'accent'],
  ['a short hex colour is expanded', COLOR, '#abc', '#AABBCC'],
  ['a colour name falls back', COLOR, 'blue', '#123456'],
  ['a media reference is kept', IMAGE, MEDIA, MEDIA],
  ['an upper-case media reference is not one', IMAGE, MEDIA.toUpperCase(), ''],
  ['a web address is never an image value', IMAGE, 'https://example.com/a.png', ''],
];
for (const [name, setting, v, want] of CHOSEN) test(`settingValue: ${name}`, () => assert.equal(settingValue(setting, v, false), want));

test('settingsCss writes the css variables: a range with its unit, a toggle as 1 or 0', () => {
  const meta = { settings: normSettings([
    { id: 'gap', type: 'range', css: '--gap', unit: 'mm', max: 50 },
    { id: 'lines', type: 'toggle', css: '--lines' },
    { id: 'head', type: 'color', css: '--head' },
    { id: 'font', type: 'choice', css: '--font', options: ['Inter'] },
    { id: 'note', type: 'text' },
  ]) };
  assert.equal(settingsCss(meta, { gap: 12.5, lines: false, head: '#112233', font: 'Inter', note: 'x' }),
    ':root{--gap:12.5mm;--lines:0;--head:#112233;--font:Inter}');
  assert.equal(settingsCss(meta, { gap: 1, lines: true, head: '#000000', font: 'x;}body{color:red' }),
    ':root{--gap:1mm;--lines:1;--head:#000000}');
  assert.equal(settingsCss({ settings: normSettings([{ id: 'n', type: 'text' }]) }, { n: 'x' }), '');
  assert.equal(settingsCss(null, {}), '');
});

const round2 = (v) => v.map((x) => Math.round(x * 100) / 100);
// [margin text, [top, right, bottom, left] in px rounded to 2 decimals]
const MARGINS = [
  ['28pt 33.28pt 0 32pt', [37.33, 44.37, 0, 42.67]],
  ['15mm', [56.69, 56.69, 56.69, 56.69]],
  ['1in 2cm', [96, 75.59, 96, 75.59]],
  ['10 20px 30', [10, 20, 30, 20]],
  ['-5px 1.5.5mm x 4PT', [-5, 0, 0, 5.33]],
  ['', [0, 0, 0, 0]],
  [undefined, [0, 0, 0, 0]],
];
for (const [text, want] of MARGINS) test(`margins(${JSON.stringify(text)})`, () => assert.deepEqual(round2(margins(text)), want));

test('page sizes in px match the points at 96 px per 72 pt', () => {
  for (const p of Object.values(PAGES)) {
    assert.ok(Math.abs(p.w * 0.75 - p.wPt) < 0.1 && Math.abs(p.h * 0.75 - p.hPt) < 0.1);
  }
});
