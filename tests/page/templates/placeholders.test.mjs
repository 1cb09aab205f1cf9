import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parse } from '../../../ui/src/templates/index.js';
import { expectRendered, expectTemplateError } from './expect.mjs';

const ITEMS = { items: [{ desc: 'first' }, { desc: 'second' }], invoice: { number: '7-2026' } };

// [name, template, data, html, warnings]
const RENDERED = [
  ['each numbers entries without separators', '{{#each items}}{{@number}}. {{desc}}{{/each}}', ITEMS, '1. first2. second'],
  ['each over an empty list takes the else part', '{{#each issuer.contacts}}{{this}}{{else}}none{{/each}}',
    { issuer: { contacts: [] } }, 'none'],
  ['each gives this for plain entries', '{{#each c}}[{{this}}|{{.}}]{{/each}}', { c: ['a', 'b'] }, '[a|a][b|b]'],
  ['an entry sees its own names first, then the root', '{{#each items}}{{desc}}:{{invoice.number}};{{/each}}', ITEMS,
    'first:7-2026;second:7-2026;'],
  ['../ moves one scope out', '{{#each items}}{{../invoice.number}}{{/each}}', ITEMS, '7-20267-2026'],
  ['../ at the root stays at the root', '{{../invoice.number}}', ITEMS, '7-2026'],
  ['this. is dropped and the rest walks outwards', '{{#each items}}{{this.desc}}{{this.invoice.number}}{{/each}}', ITEMS,
    'first7-2026second7-2026'],
  ['this at the root is the whole data', '{{#if this}}y{{/if}}', { a: 1 }, 'y'],
  ['each over an object runs in key order with @key', '{{#each o}}{{@key}}={{this}}{{#if @first}}<{{/if}}{{#if @last}}>{{/if}},{{/each}}',
    { o: { b: 1, a: 2, c: 3 } }, 'b=1<,a=2,c=3>,'],
  ['@index and @key of a list entry are its position', '{{#each l}}{{@index}}{{@key}}{{@number}} {{/each}}', { l: ['x', 'y'] }, '001 112 '],
  ['loop variables come from the innermost round', '{{#each a}}{{#each b}}{{@index}}{{../@index}}{{/each}}|{{/each}}',
    { a: [{ b: [1, 2] }, { b: [3] }] }, '0010|01|'],
  ['inner loop reaches an outer loop variable it lacks by walking out', '{{#each a}}{{#each b}}{{@last}}{{/each}}{{/each}}',
    { a: [{ b: { k: 1 } }] }, 'true'],
  ['zero tax rate takes the else part', '{{#if totals.hasTax}}tax{{else}}no tax{{/if}}', { totals: { hasTax: false, taxRate: 0 } }, 'no tax'],
  ['an empty list is false', '{{#if issuer.ids}}ids{{else}}none{{/if}}', { issuer: { ids: [] } }, 'none'],
  ['a second else continues the else part', '{{#if f}}a{{else}}b{{else}}c{{/if}}', { f: 0 }, 'bc'],
  ['unless is the opposite of if', '{{#unless f}}off{{else}}on{{/unless}}{{#unless t}}off{{else}}on{{/unless}}', { f: '', t: 'x' }, 'offon'],
  ['a missing step gives empty text without a warning', '[{{issuer.bank.nothing}}]', { issuer: { bank: {} } }, '[]'],
  ['a step through null is absent', '[{{a.b.c}}]', { a: { b: null } }, '[]'],
  ['escaped value', '{{name}}', { name: `A&B "C" D's <x>` }, 'A&amp;B &quot;C&quot; D&#39;s &lt;x&gt;'],
  ['triple braces write the value unchanged', '{{{name}}}', { name: `A&B "C" <b>D's</b>` }, `A&B "C" <b>D's</b>`],
  ['blanks inside braces are ignored', '{{  name  }}{{{ name }}}{{ #if name }}!{{ /if }}', { name: 'n' }, 'nn!'],
  ['numbers print in shortest round-trip form', '{{n}}', { n: 0.1 + 0.2 }, '0.30000000000000004'],
  ['booleans print, objects, lists and null print nothing', '{{t}}|{{o}}|{{l}}|{{z}}', { t: false, o: { a: 1 }, l: [1], z: null }, 'false|||'],
  ['comments of every form vanish', 'a{{! note }}b{{!-- has }} inside --}}c{{{! raw }}}d', {}, 'abcd'],
  ['a list length is a known property', '{{items.length}}', ITEMS, '2'],
  ['text without tags is copied', 'plain { text } }}', {}, 'plain { text } }}'],
];

for (const [name, tpl, data, html, warnings] of RENDERED) test(name, () => expectRendered(tpl, data, html, warnings));

// Which values count as true: [value, expected]
const TRUTHY = [
  ['0', true], ['false', true], [{}, true], [[0], true], [-1, true],
  [0, false], [NaN, false], ['', false], [null, false], [false, false], [[], false], [undefined, false],
];
for (const [value, want] of TRUTHY) {
  test(`#if of ${JSON.stringify(value) ?? 'undefined'} is ${want}`, () =>
    expectRendered('{{#if v}}T{{else}}F{{/if}}', { v: value }, want ? 'T' : 'F'));
}

const WARNINGS = [
  ['an unknown name warns once per line', '{{nothing}}{{nothing}}\n{{nothing}}', {}, '\n',
    ['Line 1: {{nothing}} is not a known placeholder.', 'Line 2: {{nothing}} is not a known placeholder.']],
  ['an unknown #if path warns and counts as false', '{{#if ghost}}a{{else}}b{{/if}}', {}, 'b',
    ['Line 1: {{ghost}} is not a known placeholder.']],
  ['an unknown #unless path counts as false, so the body runs', '{{#unless ghost}}a{{/unless}}', {}, 'a',
    ['Line 1: {{ghost}} is not a known placeholder.']],
  ['an unknown #each path warns and takes the else part', '{{#each ghost}}a{{else}}b{{/each}}', {}, 'b',
    ['Line 1: {{ghost}} is not a known placeholder.']],
  ['@ names outside a loop are unknown', '{{@index}}', {}, '', ['Line 1: {{@index}} is not a known placeholder.']],
  ['prototype names are never reached', '{{constructor}}{{__proto__}}{{toString}}', {}, '', [
    'Line 1: {{constructor}} is not a known placeholder.', 'Line 1: {{__proto__}} is not a known placeholder.',
    'Line 1: {{toString}} is not a known placeholder.']],
  ['inherited properties are absent further down a path', '[{{a.constructor}}]', { a: {} }, '[]'],
  ['the line of a tag counts the line feeds before it', 'a\nb\n\n  {{x}}', {}, 'a\nb\n\n  ', ['Line 4: {{x}} is not a known placeholder.']],
  ['a raw tag warns with the path as written', '{{{ ghost }}}', {}, '', ['Line 1: {{ghost}} is not a known placeholder.']],
];
for (const [name, tpl, data, html, warnings = []] of WARNINGS) test(name, () => expectRendered(tpl, data, html, warnings));

// [name, template, errors, html that is still produced]
const ERRORS = [
  ['an unclosed long comment stops the reading', 'a\n{{!-- c {{x}}\n{{y}}', ['Line 2: a {{!-- comment --}} is never closed.'], 'a\n'],
  ['a long comment needs its own closing', 'a{{!--}}b', ['Line 1: a {{!-- comment --}} is never closed.'], 'a'],
  ['a tag without closing braces shows its first 20 characters', 'Hi {{abcdefghijklmnopqrstuvwxyz', [
    'Line 1: "{{abcdefghijklmnopqr…" is missing its closing }}.'], 'Hi '],
  ['a short unclosed tag shows what there is', '\n{{name', ['Line 2: "{{name…" is missing its closing }}.'], '\n'],
  ['a raw tag needs three closing braces', '{{{name}}', ['Line 1: "{{{name}}…" is missing its closing }}}.'], ''],
  ['an unknown block kind is dropped, its content stays', '{{#with x}}a{{/with}}', [
    'Line 1: {{#with}} is not supported. Use #if, #unless or #each.', 'Line 1: {{/with}} has no matching {{#with}}.'], 'a'],
  ['a block needs a path', '{{#each}}', ['Line 1: {{#each}} needs a name, e.g. {{#each items}}.'], ''],
  ['a closing tag without an open block', 'x{{/if}}y', ['Line 1: {{/if}} has no matching {{#if}}.'], 'xy'],
  ['a mismatched closing tag closes the open block', '{{#if a}}x{{/unless}}y', ['Line 1: {{/unless}} closes {{#if}} from line 1.'], 'y'],
  ['else outside a block', '{{else}}', ['Line 1: {{else}} is outside any {{#if}}, {{#unless}} or {{#each}}.'], ''],
  ['empty tag', 'a{{ }}b', ['Line 1: empty {{ }}.'], 'ab'],
  ['open blocks are reported innermost first', '{{#each items}}\n{{#if a}}', [
    'Line 2: {{#if a}} is never closed.', 'Line 1: {{#each items}} is never closed.'], ''],
  ['errors carry the line of their tag', 'a\nb\n{{#if x}}\n{{/each}}', ['Line 4: {{/each}} closes {{#if}} from line 3.'], 'a\nb\n'],
  ['anything after the closing name is ignored', '{{#if a}}{{/if trailing words}}', [], ''],
];
for (const [name, tpl, errors, html] of ERRORS) test(name, () => expectTemplateError(tpl, errors, html));

test('parse counts null and undefined as empty text', () => {
  assert.deepEqual(parse(null), { ast: [], errors: [] });
  assert.deepEqual(parse(undefined), { ast: [], errors: [] });
});

// The runner keeps its own stack: 20000 nested blocks must neither throw nor lose text.
test('deeply nested blocks do not overflow the stack', () => {
  const depth = 20000;
  const tpl = '{{#if t}}'.repeat(depth) + 'deep' + '{{/if}}'.repeat(depth);
  expectRendered(tpl, { t: 1 }, 'deep');
});
