// Project data and custom.css from outside (an imported template, an extra) are cleaned before the
// canvas loads them: nothing runs script and nothing is fetched from the network.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as B from '../../../ui/src/builder/index.js';
import './setup.mjs';

const REMOTE = B.REMOTE_MESSAGE;
const page = (...components) => ({ pages: [{ frames: [{ component: { type: 'wrapper', components } }] }] });
const cleanedComponents = (...components) => B.componentsOf(B.cleanProject(page(...components)).project);
const tn = (content) => ({ type: 'textnode', content });

// [name, component, what is left of it]
const COMPONENTS = [
  ['a script element', { type: 'script', content: 'alert(1)' }, []],
  ['an element named script, iframe, object or style', { components: [
    { tagName: 'SCRIPT' }, { tagName: 'iframe', attributes: { src: 'assets/a.html' } }, { tagName: 'object' }, { tagName: 'style' },
    { tagName: 'svg', components: [{ tagName: 'foreignObject' }, { tagName: 'animate', attributes: { attributename: 'href', to: 'javascript:alert(1)' } }] },
  ] }, [{ components: [{ tagName: 'svg' }] }]],
  ['component script properties and the editor\'s own ways in', {
    type: 'text', script: 'alert(1)', 'script-export': 'alert(2)', 'script-props': ['x'], icon: '<img src=x onerror=alert(3)>',
    traits: [{ name: 'x' }], name: '<img src=x onerror=alert(4)>', content: 'Hi',
  }, [{ type: 'text', name: 'img src=x onerror=alert(4)', content: 'Hi' }]],
  ['event-handler attributes in any case', { tagName: 'div', attributes: { onload: 'a()', ONERROR: 'b()', onClick: 'c()', 'data-x': '1', title: 't' } },
    [{ tagName: 'div', attributes: { 'data-x': '1', title: 't' } }]],
  ['script addresses, however they are written', { components: [
    { tagName: 'a', attributes: { href: 'javascript:alert(1)' } },
    { tagName: 'a', attributes: { href: ' JaVa\tScRiPt:alert(1)' } },
    { tagName: 'a', attributes: { href: '\u0001javascript:alert(1)' } },
    { tagName: 'a', attributes: { href: '{{x}}javascript:alert(1)' } },
    { tagName: 'a', attributes: { href: 'vbscript:x' } },
    { tagName: 'img', attributes: { src: 'data:text/html,<script>alert(1)</script>' } },
    { tagName: 'a', attributes: { href: 'https://example.com/' } },
    { tagName: 'a', attributes: { href: 'mailto:a@example.com' } },
    { tagName: 'a', attributes: { href: '#top' } },
  ] }, [{ components: [
    { tagName: 'a' }, { tagName: 'a' }, { tagName: 'a' }, { tagName: 'a' }, { tagName: 'a' }, { tagName: 'img' },
    { tagName: 'a', attributes: { href: 'https://example.com/' } }, { tagName: 'a', attributes: { href: 'mailto:a@example.com' } },
    { tagName: 'a', attributes: { href: '#top' } },
  ] }]],
  ['attributes that load or carry a second page', { tagName: 'img', attributes: {
    src: 'assets/a.png', srcset: 'https://x/a.png 2x', srcdoc: '<script></script>', ping: 'https://x', formaction: 'https://x', class: 'x',
  } }, [{ tagName: 'img', attributes: { src: 'assets/a.png' } }]],
  ['images of the template, data images and placeholders stay', { components: [
    { tagName: 'img', attributes: { src: 'assets/a.png' } }, { tagName: 'img', attributes: { src: 'data:image/png;base64,AA==' } },
    { tagName: 'img', attributes: { src: '{{issuer.logo}}' } },
  ] }, [{ components: [
    { tagName: 'img', attributes: { src: 'assets/a.png' } }, { tagName: 'img', attributes: { src: 'data:image/png;base64,AA==' } },
    { tagName: 'img', attributes: { src: '{{issuer.logo}}' } },
  ] }]],
  ['markup held as text is read and cleaned like components', {
    type: 'text', content: '<img src=x onerror=alert(1)><b onclick="a()">ok</b><script>alert(2)</script><!-- c -->&amp;',
  }, [{ type: 'text', components: [
    { tagName: 'img', attributes: { src: 'x' } }, { tagName: 'b', components: [tn('ok')] }, tn('&'),
  ] }]],
  ['markup given as the components themselves', { components: '<p style="color:red">a</p><iframe src="x"></iframe>' },
    [{ components: [{ tagName: 'p', attributes: { style: 'color:red' }, components: [tn('a')] }] }]],
  ['inline styles that load or break out', { tagName: 'div', attributes: { style: 'background:url(https://x/a.png)' }, style: {
    color: 'red', background: 'url(//x/a.png)', width: 'expression(alert(1))', behavior: 'url(x.htc)', 'font-family': 'a;}body{x:y',
  } }, [{ tagName: 'div', style: { color: 'red' } }]],
  ['the builder\'s fields keep their types', {
    type: 'inv-block', kind: 'title', title: 'Mine', variant: 'band', showIf: 'totals.hasTax', showNot: 'yes', bgAsset: 'assets/../x.png',
    head: true, plate: 'yes', classes: ['blk', { name: 'b-title' }, 'x"y', 7],
  }, [{ type: 'inv-block', kind: 'title', title: 'Mine', variant: 'band', showIf: 'totals.hasTax', showNot: true, classes: ['blk', 'b-title'] }]],
  ['options of a kind that is not in the catalogue are dropped', { type: 'inv-block', kind: '__proto__', title: 'x' }, [{ type: 'inv-block' }]],
  ['a condition that is not a placeholder path', { type: 'text', showIf: 'a}}{{#each b' }, [{ type: 'text' }]],
];
for (const [name, component, left] of COMPONENTS) {
  test(`cleanProject: ${name}`, () => assert.deepEqual(cleanedComponents(component), left));
}

// [name, rule, the rule left or null, a remote warning]
const RULES = [
  ['a plain rule', { selectors: ['#c1'], style: { color: 'red' } }, { selectors: ['#c1'], style: { color: 'red' } }, false],
  ['an @import', { atRuleType: 'import', selectors: [], style: { src: 'x' } }, null, true],
  ['a remote font', { atRuleType: 'font-face', selectors: [], style: { 'font-family': 'F', src: 'url(https://fonts.example/f.woff2)' } }, null, true],
  ['a font of the template', { atRuleType: 'font-face', selectors: [], style: { 'font-family': 'F', src: 'url(assets/f.ttf)' } },
    { selectors: [], atRuleType: 'font-face', style: { 'font-family': 'F', src: 'url(assets/f.ttf)' } }, false],
  ['a remote background among safe declarations',
    { selectors: ['x'], style: { color: 'red', 'background-image': 'image-set("https://x/a.png" 1x)' } },
    { selectors: ['x'], style: { color: 'red' } }, true],
  ['a selector that ends the style element', { selectors: [], selectorsAdd: '</style><script>alert(1)</script>', style: { color: 'red' } }, null, false],
  ['a selector that opens a block', { selectors: [], selectorsAdd: 'a{} body', style: { color: 'red' } }, null, false],
  ['a malformed selector name', { selectors: ['a b'], style: { color: 'red' } }, null, false],
  ['a keyframes rule', { atRuleType: 'keyframes', selectors: [], style: { color: 'red' } }, null, false],
  ['an escaped address', { selectors: ['x'], style: { background: 'u\\72 l(//x/a.png)' } }, null, false],
];
for (const [name, rule, left, remote] of RULES) {
  test(`cleanProject style rules: ${name}`, () => {
    const r = B.cleanProject({ styles: [rule] });
    assert.deepEqual(r.project.styles, left ? [left] : []);
    assert.deepEqual(r.warnings, remote ? [REMOTE] : []);
  });
}

test('cleanProject keeps only the parts of a project the builder makes', () => {
  const r = B.cleanProject({
    assets: ['assets/a.png', { src: 'https://x/b.png' }, { type: 'image', src: 'data:image/png;base64,AA==', name: '<b>' }, 7],
    pages: [{ id: 'p1', frames: [{ component: { type: 'script', components: [{ type: 'text', content: 'x' }] }, head: [{ tag: 'script', src: 'https://x' }] }] }],
    dataSources: [{ id: 'd', records: [{ v: '<script>' }] }],
    symbols: [{ type: 'iframe' }, { type: 'text', content: 's' }],
    scripts: ['https://x/a.js'],
  });
  assert.deepEqual(r.project, {
    assets: [{ type: 'image', src: 'assets/a.png' }, { type: 'image', src: 'data:image/png;base64,AA==', name: 'b' }],
    styles: [],
    pages: [{ id: 'p1', frames: [{ component: { type: 'wrapper' } }] }],
    symbols: [{ type: 'text', content: 's' }],
    dataSources: [],
  });
  assert.deepEqual(r.warnings, [REMOTE]);
});

test('cleanProject of anything that is not a project gives an empty one', () => {
  for (const value of [null, 'x', [1], { pages: 'x', styles: {} }]) {
    assert.deepEqual(B.cleanProject(value), { project: { assets: [], styles: [], pages: [], symbols: [], dataSources: [] }, warnings: [] });
  }
});

test('nesting deeper than the builder makes is cut without running out of stack', () => {
  let c = { type: 'text', content: 'deep' };
  for (let i = 0; i < 20000; i++) c = { components: [c] };
  const cleaned = cleanedComponents(c);
  let depth = 0;
  for (let x = cleaned[0]; x?.components; x = x.components[0]) depth++;
  assert.ok(depth > 10 && depth < 100, String(depth));
  assert.doesNotThrow(() => B.generate({ project: page(c) }));
});

// The canaries of a hostile builder.json: after reading it, none is left anywhere the canvas or
// the saved template could reach.
test('a hostile builder.json leaves no script, handler, script address or remote file in the project or the code', () => {
  const hostile = {
    format: 1,
    page: { size: 'A4' },
    project: {
      styles: [
        { atRuleType: 'import', selectors: [], style: { src: 'url(https://canary.example/i.css)' } },
        { atRuleType: 'font-face', selectors: [], style: { 'font-family': 'Canary', src: 'url(//canary.example/f.woff2)' } },
        { selectors: ['#c1'], style: { background: 'url("https://canary.example/b.png")', color: 'red' } },
      ],
      pages: [{ frames: [{ component: { type: 'wrapper', attributes: { onload: 'CANARY()' }, components: [
        { type: 'text', classes: ['blk', 'blk-text'], script: 'CANARY()', attributes: { id: 'c1', onmouseover: 'CANARY()' },
          content: '<a href="javascript:CANARY()">x</a><img src="https://canary.example/p.png" onerror="CANARY()"><script>CANARY()</script>' },
        { type: 'inv-block', kind: 'title', title: '<img src=x onerror=CANARY()>', attributes: { onclick: 'CANARY()' } },
      ] } }] }],
    },
  };
  const read = B.readBuilder(JSON.stringify(hostile));
  const code = B.generate({ project: read.project, page: read.page });
  // The typed title is the one place the text stays, as an option that is written escaped.
  const project = JSON.stringify(read.project).replace('"title":"<img src=x onerror=CANARY()>"', '');
  const html = code.html.replace('&lt;img src=x onerror=CANARY()&gt;', '');
  for (const text of [project, html, code.css]) {
    assert.doesNotMatch(text, /<script|on(load|error|click|mouseover)|javascript:|canary\.example|CANARY/i);
  }
  assert.match(code.html, /&lt;img src=x onerror=CANARY\(\)&gt;/, 'a typed title prints as text');
  assert.deepEqual(read.warnings, [REMOTE]);
  assert.match(code.css, /#c1\{color:red\}/);
});

// [name, custom.css, cleaned, a remote warning]
const CUSTOM = [
  ['an @import, in any spelling', '@import url(//x/y.css);\n@IMPORT "z.css"\n;@\\69mport "w.css";.a{color:red}', '\n.a{color:red}', true],
  ['a remote background', '.a{background:url(https://x/a.png) no-repeat}', '.a{background:none no-repeat}', true],
  ['an escaped url function', '.a{background:u\\72 l(//x/a.png)}', '.a{background:none}', true],
  ['a quoted address with a parenthesis', '.a{background:url("https://x/a).png")}', '.a{background:none}', true],
  ['image-set with remote strings or urls', '.a{background:image-set("https://x/a.png" 1x)}\n.b{background:-webkit-image-set(url(//x) 1x)}',
    '.a{background:none}\n.b{background:none}', true],
  ['a remote font', '@font-face{font-family:F;src:url(https://fonts.example/f.woff2) format("woff2")}',
    '@font-face{font-family:F;src:none format("woff2")}', true],
  ['a script address', '.a{background:url(javascript:alert(1))}', '.a{background:none}', false],
  ['files of the template and data images stay', '.a{background:url("assets/a.png")}\n.b{background:url(data:image/png;base64,AA==)}',
    '.a{background:url("assets/a.png")}\n.b{background:url(data:image/png;base64,AA==)}', false],
  ['comments and strings are left alone', '/* url(https://x) @import */ .a::before{content:"url(https://x)"}',
    '/* url(https://x) @import */ .a::before{content:"url(https://x)"}', false],
  ['the end of a style element cannot be written', '.a{content:"</style><script>x</script>"} </style>',
    '.a{content:"<\\/style><script>x<\\/script>"} <\\/style>', false],
];
for (const [name, css, cleaned, remote] of CUSTOM) {
  test(`cleanCss: ${name}`, () => assert.deepEqual(B.cleanCss(css), { css: cleaned, warnings: remote ? [REMOTE] : [] }));
}
