// Ready-made looks and the base style sheet they change.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { BASE_CSS, DEFAULTS, VARIANTS, cssRules, lookClass, lookOptions, variantCss } from '../../../ui/src/builder/index.js';

test('variantCss of the looks in use: each after its comment, in catalogue order', () => {
  assert.equal(variantCss(['title:underline', 'items:band']),
    '/* Items: Coloured head */\n' +
    ':where(.b-items.blk-v-band) .blk-items th{background:var(--accent);color:var(--on-accent);padding:5pt 6pt;border-bottom:none}\n' +
    '/* Title: Underlined */\n' +
    ':where(.b-title.blk-v-underline) .blk-title{border-bottom:2pt solid var(--accent);padding-bottom:3pt}\n');
  assert.equal(variantCss(['from:card']), '/* From: Card */\n:where(.b-from.blk-v-card){background:var(--accent-pale);padding:8pt 10pt;border-radius:4pt}\n');
  assert.equal(variantCss([]), '');
  assert.equal(variantCss(['payment:table', 'items:plain']), '', 'looks without CSS of their own write nothing');
});

test('variantCss without a set writes every look with CSS, and each kind\'s first look never', () => {
  const comments = [...variantCss().matchAll(/\/\* (.*?) \*\//g)].map((m) => m[1]);
  const expected = Object.entries(VARIANTS).flatMap(([kind, looks]) =>
    looks.slice(1).filter(([id]) => variantCss([`${kind}:${id}`]) !== '').map(([, label]) => label));
  assert.equal(comments.length, expected.length);
  assert.equal(comments.length, 20);
});

// Specificity as [ids, classes, elements], :where() weighing nothing.
function weight(selector) {
  const s = selector.replace(/:where\([^)]*\)/g, '').replace(/\([^)]*\)/g, '');
  return [
    (s.match(/#[\w-]+/g) ?? []).length,
    (s.match(/\.[\w-]+|\[[^\]]*\]|:(?!:)[\w-]+/g) ?? []).length,
    (s.match(/(^|[\s>+~])[a-z][\w-]*/gi) ?? []).length,
  ];
}
const heavier = (a, b) => a[0] !== b[0] ? a[0] > b[0] : a[1] !== b[1] ? a[1] > b[1] : a[2] > b[2];
const lastCompound = (sel) => sel.trim().split(/[\s>+~]+/).pop();

// A look's rule lost to the base rule it meant to change when it named the part alone (.total
// against .blk-totals .total): the look must weigh at least as much, and it comes later.
test('every look rule weighs at least what a base rule for the same part weighs', () => {
  const css = variantCss();
  // Rules for another kind's blocks, and the page footer's, which deliberately makes every piece in
  // it take the footer's small text, are not the part's own.
  const base = cssRules(BASE_CSS).flatMap((r) => r.sel.split(/\s*,\s*/)).filter((sel) => !/\.b-|\.blk-footer/.test(sel));
  for (const rule of cssRules(css)) {
    for (const b of base.filter((sel) => lastCompound(sel) === lastCompound(rule.sel))) {
      assert.ok(!heavier(weight(b), weight(rule.sel)), `${rule.sel} loses to ${b}`);
    }
  }
});

test('choosing a look sets its options and the defaults of options other looks set', () => {
  assert.deepEqual(lookOptions('payment', 'card'), { table: true, colon: false });
  assert.deepEqual(lookOptions('payment', 'plain'), { table: false, colon: true });
  assert.deepEqual(lookOptions('totals', 'big'), { sub: false });
  assert.deepEqual(lookOptions('notes', 'tinted'), {});
  assert.deepEqual(lookOptions('items', 'nope'), {});
  assert.equal(lookClass('items', 'striped'), 'blk-v-striped');
  assert.equal(lookClass('items', 'plain'), '');
  assert.equal(lookClass('logo', 'striped'), '');
});

test('the base style sheet opens with its comment and DEFAULTS splits selector lists', () => {
  assert.ok(BASE_CSS.startsWith("/* The blocks' own styles. */\n.blk{margin:0 0 14pt}\n"));
  assert.equal(DEFAULTS['.blk-notes'], 'font-size:9pt');
  assert.equal(DEFAULTS['.blk-footer .blk-title'], DEFAULTS['.blk-footer .blk-name']);
});
