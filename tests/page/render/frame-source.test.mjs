// What reaches the layout frame: addresses resolved to the template's own files or removed, CSS
// rewritten, and a frame document that nothing inside it can break out of.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FRAME_CSP, frameDocument } from '../../../ui/src/render/layout/frame-doc.js';
import { makeResolver, rewriteCss } from '../../../ui/src/render/layout/urls.js';
import { decodeDataUrl, pictureKind } from '../../../ui/src/render/paint/bytes.js';

function resolver() {
  const warnings = [];
  const files = new Map([['assets/logo.png', 'blob:app/logo'], ['fonts/Serif.ttf', 'blob:app/serif']]);
  const resolve = makeResolver({ fileUrl: (p) => files.get(p) ?? null, isMedia: (u) => u === 'blob:app/media-1', warn: (w) => warnings.push(w) });
  return { resolve, warnings };
}

const REMOTE = (v) => `Removed "${v}": templates can only use their own files, so nothing is loaded from the internet.`;
for (const [name, value, where, want, warning] of [
  ['a template file', './assets/logo.png?v=2#x', { attr: 'src' }, 'blob:app/logo', null],
  ['a data URL of an image', 'data:image/png;base64,iVBOR', { attr: 'src' }, 'data:image/png;base64,iVBOR', null],
  ['a data URL of a font', 'data:font/ttf;base64,AAEAAA', { attr: 'css' }, 'data:font/ttf;base64,AAEAAA', null],
  ['a registered library image', 'blob:app/media-1', { attr: 'src' }, 'blob:app/media-1', null],
  ['a fragment in an href', '#section', { attr: 'href' }, '#section', null],
  ['a fragment on an SVG image', '#section', { attr: 'href', svgImage: true }, null, '"#section" is not in the template.'],
  ['a web address', 'https://tracker.example/pixel.gif', { attr: 'src' }, null, REMOTE('https://tracker.example/pixel.gif')],
  ['a scheme-relative address', '//cdn.example/x.css', { attr: 'css' }, null, REMOTE('//cdn.example/x.css')],
  ['a script URL', 'javascript:alert(1)', { attr: 'href' }, null, REMOTE('javascript:alert(1)')],
  ['an HTML data URL', 'data:text/html,<script>1</script>', { attr: 'src' }, null, REMOTE('data:text/html,<script>1</script>')],
  ['another page\'s blob', 'blob:app/unregistered', { attr: 'src' }, null, REMOTE('blob:app/unregistered')],
  ['a path that climbs out', '../../etc/passwd', { attr: 'src' }, null, '"../../etc/passwd" is not in the template.'],
  ['a missing file', 'assets/missing.png', { attr: 'src' }, null, '"assets/missing.png" is not in the template.'],
  ['a text file of the template', 'style.css', { attr: 'href' }, null, '"style.css" is not in the template.'],
  ['empty text', '   ', { attr: 'src' }, null, null],
]) {
  test(`resolving ${name}`, () => {
    const { resolve, warnings } = resolver();
    assert.equal(resolve(value, where), want);
    assert.deepEqual(warnings, warning ? [warning] : []);
  });
}

test('a long web address is named by its first 60 characters', () => {
  const { resolve, warnings } = resolver();
  const url = `https://example.com/${'a'.repeat(80)}`;
  resolve(url, { attr: 'src' });
  assert.deepEqual(warnings, [REMOTE(url.slice(0, 60))]);
});

test('CSS loses its @import rules and every url() is resolved or becomes none', () => {
  const { resolve } = resolver();
  const css = [
    '@import url("https://fonts.example/css");',
    "@import 'theme.css' screen;",
    '@font-face{font-family:S;src:url(fonts/Serif.ttf) format("truetype")}',
    ".a{background:url('https://x.example/bg.png') no-repeat}",
    '.b{background-image:url( assets/logo.png )}',
  ].join('\n');
  assert.equal(rewriteCss(css, resolve), [
    '',
    '',
    '@font-face{font-family:S;src:url("blob:app/serif") format("truetype")}',
    '.a{background:none no-repeat}',
    '.b{background-image:url("blob:app/logo")}',
  ].join('\n'));
});

test('a resolved URL cannot end its CSS string', () => {
  const resolve = () => 'data:image/svg+xml,a"b\\c';
  assert.equal(rewriteCss('x{background:url(a)}', resolve), 'x{background:url("data:image/svg+xml,a\\"b\\\\c")}');
});

test('the frame document has the policy first and no style text can close its element', () => {
  const doc = frameDocument({
    size: { w: 793.7, h: 1122.5 }, margins: [40, 30, 40, 20], fontRules: '', varsCss: ':root{--a:1}',
    css: 'p{color:red}</style><script>alert(1)</script>', html: '<p>x</p>',
  });
  assert.ok(doc.indexOf(FRAME_CSP) < doc.indexOf('<style>'));
  assert.equal(doc.match(/<\/style>/g).length, 3);
  // The script text stays CSS text inside the third style element.
  assert.ok(doc.indexOf('<script>') < doc.lastIndexOf('</style>'));
  assert.match(doc, /body\{padding:60px 30px 60px 20px;width:743\.7px\}/);
  assert.match(doc, /<div id="__c"><p>x<\/p><\/div>/);
});

for (const [name, url, want] of [
  ['base64', 'data:image/png;base64,iVBORw0K', { type: 'image/png', bytes: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a] }],
  ['percent-encoded', 'data:image/svg+xml;charset=utf-8,%3Csvg%2F%3E', { type: 'image/svg+xml', bytes: [...Buffer.from('<svg/>')] }],
  ['broken base64', 'data:image/png;base64,@@@', null],
  ['no comma', 'data:image/png', null],
]) test(`decodeDataUrl: ${name}`, () => {
  const got = decodeDataUrl(url);
  assert.deepEqual(got && { type: got.type, bytes: [...got.bytes] }, want);
});

for (const [name, bytes, declared, want] of [
  ['PNG signature', [0x89, 0x50, 0x4e, 0x47, 0, 0], 'logo.jpg', 'png'],
  ['JPEG signature', [0xff, 0xd8, 0xff, 0xe0], 'image/png', 'jpg'],
  ['GIF signature', [...Buffer.from('GIF89a')], '', 'gif'],
  ['WebP signature', [...Buffer.from('RIFF\0\0\0\0WEBPVP8 ')], '', 'webp'],
  ['SVG text with a declaration', [...Buffer.from('<?xml version="1.0"?>\n<svg xmlns="x"/>')], '', 'svg'],
  ['unknown bytes, named by type', [1, 2, 3, 4], 'image/jpeg', 'jpg'],
]) test(`pictureKind: ${name}`, () => assert.equal(pictureKind(new Uint8Array(bytes), declared), want));
