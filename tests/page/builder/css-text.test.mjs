// Reading custom.css: its top-level rules and what the PDF will not draw or load.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cssProblems, cssRules } from '../../../ui/src/builder/index.js';

const rulesOf = (css) => cssRules(css).map((r) => ({ ...r, body: css.slice(r.open + 1, r.close) }));

test('cssRules finds top-level rules with the offsets of the selector and both braces', () => {
  const css = '/* head */\n.a { color: red }\n\n#x .b{}';
  assert.deepEqual(cssRules(css), [
    { sel: '.a', start: 11, open: 14, close: 27 },
    { sel: '#x .b', start: 30, open: 35, close: 36 },
  ]);
});

// [name, css, [selector, body] of each rule]
const RULES = [
  ['at-rules are left out, with their blocks', '@import "x.css";\n@media print { .p { color: red } }\n@font-face { src: url(a) }\n.q{a:b}',
    [['.q', 'a:b']]],
  ['braces inside strings do not count', '.a[title="{"] { content: "}" } .b{x:y}', [['.a[title="{"]', ' content: "}" '], ['.b', 'x:y']]],
  ['comments in a selector are skipped', '.a /* c { */ .b\n  .c {x:y}', [['.a .b .c', 'x:y']]],
  ['nested braces stay in one rule', '.a { & .b { c: d } }', [['.a', ' & .b { c: d } ']]],
  ['an unclosed rule at the end is left out', '.a{x:y} .b{ color: red', [['.a', 'x:y']]],
  ['nothing but comments', '/* .a{} */', []],
];
for (const [name, css, want] of RULES) {
  test(`cssRules: ${name}`, () => assert.deepEqual(rulesOf(css).map((r) => [r.sel, r.body]), want));
}

const w = (line, message) => ({ line, severity: 'warning', message });
const REMOTE = "Files from the internet aren't loaded. Add images and fonts to the template instead.";

// [name, css, problems]
const PROBLEMS = [
  ['a box shadow on its line', '.a {\n  box-shadow: 0 1px 2px #000;\n}', [w(2, "The PDF doesn't draw box-shadow.")]],
  ['the same inside a block comment gives nothing', '/* .a {\n  box-shadow: 0 1px 2px #000;\n} */', []],
  ['text-transform is not transform', '.a{text-transform:uppercase;-webkit-transform:none}', []],
  ['several on one line, each once, property in lower case', '.a{FILTER:blur(2px);Transform:none;filter:none}',
    [w(1, "The PDF doesn't draw filter."), w(1, "The PDF doesn't draw transform.")]],
  ['every undrawn property', 'a{text-shadow:0 0 1px red}\nb{clip-path:none}\nc{mix-blend-mode:multiply}',
    [w(1, "The PDF doesn't draw text-shadow."), w(2, "The PDF doesn't draw clip-path."), w(3, "The PDF doesn't draw mix-blend-mode.")]],
  ['gradients', '.a{background:linear-gradient(red,blue)}', [w(1, "The PDF doesn't draw gradients.")]],
  ['text added before or after', '.a::before{content:"x"}\n.b:after{content:"y"}',
    [w(1, "Text added with ::before or ::after isn't drawn in the PDF."), w(2, "Text added with ::before or ::after isn't drawn in the PDF.")]],
  ['files from the internet', '@import url(x.css);\n.a{background:url(//cdn.example/a.png)}\n.b{background:url( "https://x/a.png")}\n.c{background:url(assets/a.png)}',
    [w(1, REMOTE), w(2, REMOTE), w(3, REMOTE)]],
  ['a comment spanning lines keeps later line numbers', '/* one\ntwo */\n.a{filter:none}', [w(3, "The PDF doesn't draw filter.")]],
];
for (const [name, css, want] of PROBLEMS) test(`cssProblems: ${name}`, () => assert.deepEqual(cssProblems(css), want));
