// Where styles and placements chosen in the Block pane go: the style target's selector, the typed
// values it accepts, pinning and covering the paper, spacing, shares and the condition groups.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  conditionGroups, conditionsFor, coverStyle, pinnedAt, shareOf, spacingValue, styleValue, targetParts, targetScopes,
  targetSelector,
} from '../../../ui/src/builder/index.js';

const TOTALS = { type: 'inv-block', kind: 'totals', classes: ['blk', 'b-totals', 'hl'] };
const BOX = { type: 'inv-box', classes: [{ name: 'blk-box' }] };

// [name, component, target, selector]
const SELECTORS = [
  ['this block alone writes its own style', TOTALS, { scope: 'one' }, ''],
  ['the title of this block only needs its id', TOTALS, { part: '.blk-title', scope: 'one' }, '#tot1 .blk-title'],
  ['every Totals block', TOTALS, { scope: 'every' }, '.b-totals'],
  ['the title of every Totals block', TOTALS, { part: '.blk-title', scope: 'every' }, '.b-totals .blk-title'],
  ['the rows of everything with an own class', TOTALS, { part: '.row', scope: 'class:hl' }, '.hl .row'],
  ['every container, by its layout class', BOX, { scope: 'every' }, '.blk-box'],
];
for (const [name, props, target, want] of SELECTORS) {
  test(`targetSelector: ${name}`, () => assert.equal(targetSelector(props, target, 'tot1'), want));
}

test('the style target offers the parts of the kind, and the scopes with own classes only', () => {
  assert.deepEqual(targetParts(TOTALS).slice(0, 2), [['', 'The whole block'], ['.blk-totals', 'The box']]);
  assert.deepEqual(targetScopes(TOTALS), [['one', 'This block only'], ['every', 'Every Totals block'], ['class:hl', 'Everything with the class .hl']]);
  assert.deepEqual(targetParts(BOX), [['', 'The whole container']]);
  assert.deepEqual(targetScopes(BOX), [['one', 'This container only'], ['every', 'Every container']]);
});

// [property, typed, CSS value or null]
const VALUES = [
  ['font-size', '11', '11pt'], ['font-size', '3mm', '3mm'], ['font-size', 'big', null], ['font-size', '', ''],
  ['font-weight', '600', '600'], ['font-weight', '650', null],
  ['color', '#abc', '#abc'], ['color', 'var(--accent)', 'var(--accent)'], ['color', 'red;}html{x:y', null],
  ['letter-spacing', '-0.5', '-0.5pt'], ['width', '-5', null], ['line-height', '1.4', '1.4'],
  ['opacity', '0.5', '0.5'], ['opacity', '2', null], ['gap', '10mm', '10mm'], ['gap', '50%', null], ['gap', '-1', null],
  ['position', 'absolute', null],
];
test('styleValue accepts what the PDF draws and refuses the rest', () => {
  for (const [prop, typed, want] of VALUES) assert.equal(styleValue(prop, typed), want, `${prop}: ${typed}`);
});

test('coverStyle pins the block over the whole paper behind the content', () => {
  assert.deepEqual(coverStyle({ size: 'A4', margin: 15 }),
    { position: 'absolute', top: '-42.52pt', left: '-42.52pt', width: '595.28pt', height: '841.88pt', 'z-index': '-1' });
  const letter = coverStyle({ size: 'Letter', margin: 10, mLeft: 20 });
  assert.deepEqual([letter.top, letter.left, letter.width, letter.height], ['-28.35pt', '-56.69pt', '612pt', '792pt']);
});

test('pinnedAt measures a block from another corner so it stays where it is', () => {
  const box = { top: 10, left: 20, width: 100, height: 30 };
  const holder = { width: 500, height: 700 };
  assert.deepEqual(pinnedAt({ position: 'absolute', top: '10pt', left: '20pt' }, 'bottom-right', box, holder),
    { position: 'absolute', bottom: '660pt', right: '380pt' });
  // Stretched between left and right: it keeps its width once measured from one side.
  assert.deepEqual(pinnedAt({ position: 'absolute', top: '10pt', left: '20pt', right: '380pt' }, 'top-left', box, holder),
    { position: 'absolute', top: '10pt', left: '20pt', width: '100pt' });
});

test('spacingValue: points, mm and %; auto and negative outside only', () => {
  const cases = [
    ['margin', '6', '6pt'], ['padding', '5mm', '5mm'], ['padding', '10%', '10%'], ['margin', 'auto', 'auto'],
    ['padding', 'auto', null], ['margin', '-4', '-4pt'], ['padding', '-4', null], ['margin', 'wide', null], ['padding', ' ', ''],
  ];
  for (const [ring, typed, want] of cases) assert.equal(spacingValue(ring, typed), want, `${ring}: ${typed}`);
});

test('shareOf reads back the shares the quick layouts write, nothing else', () => {
  assert.deepEqual(['1 1 0', '2 1 0', '12 1 0', '13 1 0', '1 1 0px', '0 0 120pt', ''].map(shareOf), [1, 2, 12, 0, 1, 0, 0]);
});

test('conditionGroups: one list without own settings, the template\'s own apart when it has some', () => {
  const plain = conditionsFor([]);
  assert.deepEqual(conditionGroups(plain), [['', plain]]);
  const groups = conditionGroups(conditionsFor([{ id: 'showIban', type: 'toggle', label: 'Show IBAN' }]));
  assert.deepEqual(groups.map(([label, list]) => [label, list.length]), [['The invoice', plain.length], ["This template's settings", 1]]);
  assert.equal(groups[1][1][0][0], 'settings.showIban');
});
