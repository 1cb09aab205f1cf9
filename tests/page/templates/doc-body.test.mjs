import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bodyHtml, cleanBody, DOC_BODY_CSS } from '../../../ui/src/templates/index.js';

const wrap = (s) => `<div class="doc-body">${s}</div>`;
const li = (num, inner) => `<div class="doc-li"><span class="num">${num}</span><div class="doc-lt">${inner}</div></div>`;
const CTX = {
  fields: { employee: { name: 'Ada <Lovelace>', position: 'Engineer' }, note: 'one\ntwo', list: ['a'], nameless: { x: 1 }, n: 0 },
  document: { place: 'Bristol' },
};

// [name, body, printed inner HTML]
const PRINTED = [
  ['nested numbered lists number their lines 1., 1.1. and 2.', '<ol><li>A<ol><li>B</li></ol></li><li>C</li></ol>',
    `<div class="doc-list">${li('1.', `A<div class="doc-list">${li('1.1.', 'B')}</div>`)}${li('2.', 'C')}</div>`],
  ['a bullet list inside a numbered one', '<ol><li>A<ul><li>x</li><li>y</li></ul></li></ol>',
    `<div class="doc-list">${li('1.', `A<div class="doc-list">${li('•', 'x')}${li('•', 'y')}</div>`)}</div>`],
  ['a script tag goes, its text stays escaped', '<p><script>alert(1 > 0)</script></p>', '<p>alert(1 &gt; 0)</p>'],
  ['style and unknown tags go, attributes go', '<style>p{}</style><p onclick="x()" class="y"><span style="color:red">hi</span> <a href="javascript:x">there</a></p>',
    'p{}<p>hi there</p>'],
  ['a person field prints its name, escaped', '<p>{{fields.employee}} is {{ fields.employee.position }}</p>', '<p>Ada &lt;Lovelace&gt; is Engineer</p>'],
  ['blocks, bad paths, lists and nameless objects print nothing', '<p>[{{#if x}}{{/if}}{{a b}}{{fields.list}}{{fields.nameless}}{{nothing.here}}]</p>', '<p>[]</p>'],
  ['three braces work; a value keeps its line ends as breaks', '<p>{{{fields.note}}} {{fields.n}}</p>', '<p>one<br>two 0</p>'],
  ['a bare & and > are escaped, entities kept, a stray < too', '<p>A & B &amp; &#169; &#x41; > 1 < 2</p>', '<p>A &amp; B &amp; &#169; &#x41; &gt; 1 &lt; 2</p>'],
  ['comments go; strong and em print as b and i', '<p><!-- hidden <b> -->x<strong>b</strong><em>i</em><u>u</u><br/></p>', '<p>x<b>b</b><i>i</i><u>u</u><br></p>'],
  ['a heading is kept with the paragraph after it', '<h2>Terms</h2><p>One</p><p>Two</p>', '<div class="doc-keep"><h2>Terms</h2><p>One</p></div><p>Two</p>'],
  ['a second heading closes the first keep block', '<h2>A</h2><h3>B</h3><p>x</p>', '<div class="doc-keep"><h2>A</h2></div><div class="doc-keep"><h3>B</h3><p>x</p></div>'],
  ['a heading followed by a list stays well nested', '<h2>A</h2><ol><li><p>x</p></li></ol>', `<div class="doc-keep"><h2>A</h2></div><div class="doc-list">${li('1.', '<p>x</p>')}</div>`],
  ['alignment by style or align=, div as p', '<div style="color:red; text-align: Justify">a</div><p align="right">b</p><p style="text-align:left">c</p>',
    '<p class="a-justify">a</p><p class="a-right">b</p><p class="a-left">c</p>'],
  ['li outside a list is dropped; open lists and keep blocks are closed at the end', '<li>x</li><h2>T</h2><ol><li>y',
    `x<div class="doc-keep"><h2>T</h2></div><div class="doc-list">${li('1.', 'y')}</div>`],
  ['a placeholder inside attributes reaches nothing', '<p title="{{fields.employee}}">x</p>', '<p>x</p>'],
];
for (const [name, body, want] of PRINTED) test(`bodyHtml: ${name}`, () => assert.equal(bodyHtml(body, CTX), wrap(want)));

// [name, html, stored]
const STORED = [
  ['a div aligned left becomes a plain paragraph', '<div style="text-align: left">x</div>', '<p>x</p>'],
  ['an empty paragraph holds one line break', '<p></p><p style="text-align:center"></p>', '<p><br></p><p style="text-align: center"><br></p>'],
  ['script, style and unknown tags go, their text stays', '<script>steal()</script><style>b{}</style><font color="red">x</font><img src=x onerror=y>',
    'steal()b{}x'],
  ['headings and paragraphs keep only centre, right or justify', '<h2 class="x" style="font-size:40px;text-align:center">T</h2><p align="justify" id="a">j</p><b style="text-align:right">b</b>',
    '<h2 style="text-align: center">T</h2><p style="text-align: justify">j</p><b>b</b>'],
  ['placeholders stay as written; text is escaped', '<p>{{ fields.a }} & {{{document.body}}} > <3</p>', '<p>{{ fields.a }} &amp; {{{document.body}}} &gt; &lt;3</p>'],
  ['strong, em, div and br are rewritten; lists stay', '<strong>a</strong><em>b</em><div>c<br/></div><ol><li>d</li></ol>', '<b>a</b><i>b</i><p>c<br></p><ol><li>d</li></ol>'],
  ['comments go, also an unclosed one', '<p>a<!-- x --></p><!-- rest', '<p>a</p>'],
];
for (const [name, html, want] of STORED) test(`cleanBody: ${name}`, () => assert.equal(cleanBody(html), want));

test('a stored body comes out of cleanBody unchanged', () => {
  const body = '<h2 style="text-align: center">Terms</h2><p>A &amp; B {{fields.x}}</p><ol><li><b>x</b></li></ol><p><br></p>';
  assert.equal(cleanBody(body), body);
  assert.equal(cleanBody(cleanBody('<div style="text-align:right">x</div><p></p>')), cleanBody('<div style="text-align:right">x</div><p></p>'));
});

test('the body styles cover every class the printed body uses', () => {
  for (const cls of ['doc-body', 'doc-keep', 'doc-list', 'doc-li', 'num', 'doc-lt', 'a-center', 'a-right', 'a-justify']) {
    assert.match(DOC_BODY_CSS, new RegExp(`\\.${cls}\\b`), cls);
  }
});
