// The page model as template code: the page file's code, style.css and the settings it brings.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as B from '../../../ui/src/builder/index.js';
import { DOC, expectGenerated, styleRules } from './expect.mjs';

const { block, box, image, piece, text } = B;
const TITLE = '<section class="blk b-title"><div class="blk-title">{{upper.invoice}}</div></section>';
const BODY = '<section class="blk b-docbody"><div class="blk-body">{{{document.body}}}</div></section>';

// [name, components, page code, options]
const PAGES = [
  ['a condition that is offered wraps the block', [block('title', {}, { showIf: 'totals.hasTax' })], `{{#if totals.hasTax}}${TITLE}{{/if}}`],
  ['shown unless the condition holds', [block('title', {}, { showIf: 'issuer.hasBank', showNot: true })],
    `{{#unless issuer.hasBank}}${TITLE}{{/unless}}`],
  ['a condition no longer offered is ignored', [block('title', {}, { showIf: 'settings.gone' })], TITLE],
  ['a condition that is not a placeholder is ignored', [block('title', {}, { showIf: '}}{{#each x' })], TITLE],
  ['a condition of the template\'s own setting', [text('Paid', { showIf: 'settings.paid' })],
    '{{#if settings.paid}}<div class="blk blk-text">Paid</div>{{/if}}', { settings: [{ id: 'paid', type: 'toggle', label: 'Paid' }] }],
  ['a document condition in document mode', [block('docbody', {}, { showIf: 'fields.since' })], `{{#if fields.since}}${BODY}{{/if}}`, { document: DOC }],
  ['an invoice condition is not offered in document mode', [block('docbody', {}, { showIf: 'totals.hasTax' })], BODY, { document: DOC }],
  ['a Text of only spaces, line breaks and empty tags is written empty', [
    text('&nbsp; <br>'), { type: 'text', classes: ['blk', 'blk-text'], components: [{ tagName: 'b' }, { type: 'textnode', content: ' \u00a0' }] },
  ], '<div class="blk blk-text"></div>\n<div class="blk blk-text"></div>'],
  ['a Text with a placeholder or a picture is kept', [
    text('{{invoice.number}}'), { type: 'text', classes: ['blk', 'blk-text'], components: [{ tagName: 'img', attributes: { src: 'assets/a.png' } }] },
  ], '<div class="blk blk-text">{{invoice.number}}</div>\n<div class="blk blk-text"><img src="assets/a.png"></div>'],
  ['text nodes are escaped, placeholders are not', [{ type: 'text', classes: ['blk', 'blk-text'], components: [
    { type: 'textnode', content: 'A & B <c> {{client.name}}' }, { tagName: 'b', components: [{ type: 'textnode', content: 'x' }] },
  ] }], '<div class="blk blk-text">A &amp; B &lt;c&gt; {{client.name}}<b>x</b></div>'],
  // A Text with an id attribute wrote the id twice.
  ['a Text with an id of its own writes it once', [text('x', { attributes: { id: 't1', title: 'y' } })], '<div class="blk blk-text" id="t1" title="y">x</div>'],
  ['classes of the user\'s own follow the builder\'s; reserved and malformed ones are dropped',
    [block('title', {}, { classes: ['hot', 'blk-x', 'b-title', 'col', '9bad', 'hot', 'gjs-selected'] })],
    '<section class="blk b-title hot"><div class="blk-title">{{upper.invoice}}</div></section>'],
  ['a look adds its class', [block('totals', { sub: false }, { variant: 'big' })],
    '<section class="blk b-totals blk-v-big"><div class="blk-totals">{{#if totals.hasTax}}<div class="row tax"><span>{{words.tax}} ' +
    '({{totals.taxRateText}}%)</span><span>{{totals.taxText}}</span></div>{{/if}}<div class="row total"><span>{{words.totalDue}}</span>' +
    '<span>{{totals.totalText}}</span></div></div></section>'],
  ['containers in the header and footer areas repeat on every page', [
    box({ area: 'header', dir: 'column' }, [piece('rule')]), box({ area: 'footer' }, [piece('space'), piece('shape')], { classes: ['mine'] }),
  ], '<div class="blk-box blk-pagehead" id="c1" data-page="header"><hr class="blk-rule"></div>\n' +
    '<footer class="blk-box blk-footer mine" data-page="footer"><div class="blk-space"></div><div class="blk-shape"></div></footer>'],
  ['the kept page footer is a footer element', [block('footer', { pages: false })],
    '<footer class="blk b-footer" data-page="footer"><div class="blk-foot"><span class="blk-foot-name">{{issuer.name}}</span>' +
    '<span class="blk-foot-contacts">{{#each issuer.contacts}}{{#unless @first}} · {{/unless}}{{this}}{{/each}}</span></div></footer>'],
  ['an image with its size and fit', [image('assets/logo-2.png', 'Logo', { iw: '40mm', ih: 'x', fit: 'cover', classes: ['blk-img', 'round'] })],
    '<img class="blk-img round" src="assets/logo-2.png" alt="" style="width:40mm;object-fit:cover">'],
  ['an image outside the template has no address', [image('../secret.png'), image('https://example.com/a.png'), image('assets/../x.png')],
    '<img class="blk-img" alt="">\n<img class="blk-img" alt="">\n<img class="blk-img" alt="">'],
  ['the old two columns still open', [{ classes: ['cols'], components: [{ classes: ['col'], components: [block('title')] }] }],
    `<div class="cols"><div class="col">${TITLE}</div></div>`],
  // A type named like an object property wrote "<[object Object]".
  ['types named like object properties are plain elements', [{ type: '__proto__', content: 'a' }, { type: 'toString' }],
    '<div>a</div>\n<div></div>'],
  ['unknown kinds, script and media elements and malformed names write nothing, not even what they hold', [
    { type: 'inv-block', kind: 'nope' }, { tagName: 'script', components: [{ type: 'textnode', content: 'alert(1)' }] },
    { type: 'video', attributes: { src: 'assets/v.mp4' } }, { tagName: 'x y', components: [{ type: 'textnode', content: 'x' }] },
    { type: 'text', content: 'kept<style>p{}</style><script>alert(2)</script>' },
  ], '<div>kept</div>'],
];
for (const [name, components, html, options] of PAGES) test(`page code: ${name}`, () => expectGenerated(components, html, undefined, options));

test('style rules: the component\'s own, its parts, every block of a kind; gone and canvas rules left out', () => {
  const components = [block('totals', {}, { attributes: { id: 'tot' }, style: { color: 'red' } }), block('title', {}, { bgAsset: 'assets/bg.png' })];
  const styles = [
    { selectors: ['#tot'], style: { padding: '4pt' } },
    { selectors: [], selectorsAdd: '#tot .blk-title', style: { 'font-size': '9pt' } },
    { selectors: [], selectorsAdd: '#gone .blk-title', style: { 'font-size': '9pt' } },
    { selectors: ['#gone'], style: { color: 'blue' } },
    { selectors: [], selectorsAdd: '.b-totals .row', style: { 'padding-top': '1pt' } },
    { selectors: ['b-totals'], style: { margin: '0' } },
    { selectors: ['b-items'], style: { margin: '0' } },
    { selectors: ['b-totals'], state: 'hover', style: { color: 'red' } },
    { selectors: [], selectorsAdd: 'body', style: { margin: '0' } },
    { selectors: [{ name: 'tot', type: 2 }], mediaText: '(max-width: 10px)', style: { color: 'red' } },
    { selectors: ['#tot'], style: {} },
    { selectors: ['#tot'], style: { 'box-shadow': '0 0 1px red', color: 'x;}body{color:red', background: 'url(https://x/a.png)' } },
  ];
  const { css } = B.generate({ project: B.projectOf(components, styles) });
  assert.equal(styleRules(css), [
    '#tot{color:red}',
    '#tot{padding:4pt}',
    '#tot .blk-title{font-size:9pt}',
    '.b-totals .row{padding-top:1pt}',
    '.b-totals{margin:0}',
    '.b-totals:hover{color:red}',
    '#tot{box-shadow:0 0 1px red}',
    '#c1{background-image:url("assets/bg.png")}',
  ].join('\n'));
});

test('style.css: the head, the base sheet, the looks and the page only when used, then the Style tab\'s rules', () => {
  const plain = B.generate({ project: B.projectOf([block('title')]), page: {} });
  assert.equal(plain.css, B.STYLE_HEAD + B.BASE_CSS + '/* Styles chosen in the Style tab. */\n\n');
  const styled = B.generate({ project: B.projectOf([block('title', {}, { variant: 'band', style: { color: 'red' } })]), page: { lines: '#cccccc' } });
  assert.equal(styled.css, B.STYLE_HEAD + B.BASE_CSS +
    '/* Ready-made looks of blocks (Block › Look › Style). */\n' + B.variantCss(['title:band']) +
    '/* The page (the Page tab). */\n:root{--line:#CCCCCC;--line2:#CCCCCC}\n' +
    '/* Styles chosen in the Style tab. */\n#c1{color:red}\n\n');
});

test('a Signature block brings the signature setting; without it the page brings none', () => {
  const withSign = B.generate({ project: B.projectOf([block('signature'), block('title')]) });
  assert.deepEqual(withSign.settings.map((s) => s.id), ['signatureImage']);
  const without = B.generate({ project: B.projectOf([block('title')]) });
  assert.deepEqual(without.settings, []);
  const doc = B.generate({ project: B.projectOf(B.DOC_STARTER), document: DOC });
  assert.deepEqual(doc.settings.map((s) => s.id), ['signatureImage', 'stamp']);
});

test('projectOf gives styled components ids beside the ids already there, and leaves its input alone', () => {
  const defs = [block('title', {}, { attributes: { id: 'c1' }, style: { color: 'red' } }), block('notes', {}, { style: { color: 'blue' } })];
  const frozen = structuredClone(defs);
  const project = B.projectOf(defs);
  assert.deepEqual(defs, frozen);
  assert.deepEqual(project.styles, [{ selectors: ['#c1'], style: { color: 'red' } }, { selectors: ['#c2'], style: { color: 'blue' } }]);
  assert.deepEqual(B.componentsOf(project).map((c) => c.attributes.id), ['c1', 'c2']);
  assert.equal(styleRules(B.generate({ project }).css), '#c1{color:red}\n#c2{color:blue}');
});
