import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { attr, html, raw } from '../../../ui/src/index/rules/html.js';

const name = 'Ann "A&B" <Ltd>';

// [row, markup made, markup wanted]
const CASES = [
  ['text is escaped', () => html`<td>${name}</td>`, '<td>Ann &quot;A&amp;B&quot; &lt;Ltd&gt;</td>'],
  ['a quote cannot leave a double-quoted attribute', () => html`<a title="${'x" onclick="alert(1)'}">`, '<a title="x&quot; onclick=&quot;alert(1)">'],
  ['a script tag stays text', () => html`${'<script>alert(1)</script>'}`, '&lt;script&gt;alert(1)&lt;/script&gt;'],
  ['nested html is not escaped twice', () => html`<tr>${html`<td>${'a&b'}</td>`}</tr>`, '<tr><td>a&amp;b</td></tr>'],
  ['arrays join, each item escaped', () => html`<ul>${['<a>', html`<li>b</li>`]}</ul>`, '<ul>&lt;a&gt;<li>b</li></ul>'],
  ['null, undefined and false give nothing', () => html`[${null}${undefined}${false}]`, '[]'],
  ['zero and empty text are kept as they are', () => html`[${0}|${''}|${true}]`, '[0||true]'],
  ['raw passes markup through', () => html`<b>${raw('<i>x</i>')}</b>`, '<b><i>x</i></b>'],
  ['raw of nothing is empty', () => html`${raw(null)}`, ''],
  ['an optional attribute is escaped', () => html`<b${attr('title', name)}>`, '<b title="Ann &quot;A&amp;B&quot; &lt;Ltd&gt;">'],
  ['a true attribute is bare, a false one absent', () => html`<input${attr('disabled', true)}${attr('hidden', false)}>`, '<input disabled>'],
];

for (const [row, make, want] of CASES) test(`html: ${row}`, () => assert.equal(String(make()), want));
