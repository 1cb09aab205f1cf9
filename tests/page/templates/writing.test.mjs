import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { unzipSync } from 'fflate';
import {
  bumpVersion, fork, markEditable, metaJson, normMeta, pack, renamedJson, unpack,
} from '../../../ui/src/templates/index.js';

const classic = () => {
  const meta = normMeta({ name: 'Classic', version: '1.2', author: 'Tarnwick', category: 'business' });
  return {
    id: 'builtin:classic', builtin: true, stamp: 'builtin', meta,
    files: {
      'template.json': JSON.stringify({ ...meta, mine: 'kept?' }),
      'invoice.html': '<p>{{invoice.number}}</p>',
      'style.css': 'p{color:red}',
      'assets/logo.png': new Uint8Array([137, 80, 78, 71]),
    },
  };
};

test('a fork is a new, independent user copy that names its source', () => {
  const src = classic();
  const f = fork(src, 'tpl-abc', '');
  assert.equal(f.id, 'tpl-abc');
  assert.equal(f.builtin, false);
  assert.equal(f.stamp, undefined);
  assert.equal(f.meta.name, 'Classic copy');
  assert.equal(f.meta.version, '1.0');
  assert.deepEqual(f.meta.forkedFrom, { id: 'builtin:classic', name: 'Classic', version: '1.2' });
  const written = JSON.parse(f.files['template.json']);
  assert.equal(written.mine, undefined, 'keys the reader does not know are not carried over');
  assert.deepEqual(normMeta(written), f.meta);
  f.files['assets/logo.png'][0] = 0;
  assert.equal(src.files['assets/logo.png'][0], 137, 'bytes are copied, not shared');
  assert.equal(fork(src, 'tpl-x', '  Mine ').meta.name, 'Mine');
  // A fork of a fork names only the template it was made from.
  assert.deepEqual(fork(f, 'tpl-y').meta.forkedFrom, { id: 'tpl-abc', name: 'Classic copy', version: '1.0' });
});

test('a fork keeps every file, so a template made of blocks opens in the builder again', () => {
  const src = classic();
  src.files['builder.json'] = '{"pages":[]}';
  src.files['custom.css'] = '.x{}';
  const f = fork(src, 'tpl-b', 'B');
  assert.deepEqual(Object.keys(f.files).sort(), ['assets/logo.png', 'builder.json', 'custom.css', 'invoice.html', 'style.css', 'template.json']);
});

test('a packed entry reads back to the same files, and packing twice gives the same entries', () => {
  const src = classic();
  const a = pack(src);
  const r = unpack(a);
  assert.deepEqual(r.errors, []);
  assert.equal(r.files['invoice.html'], src.files['invoice.html']);
  assert.deepEqual([...r.files['assets/logo.png']], [137, 80, 78, 71]);
  assert.equal(pack(src).length, a.length);
  assert.deepEqual(Object.keys(unzipSync(a)), ['assets/logo.png', 'invoice.html', 'style.css', 'template.json']);
});

test('renamedJson changes only the name and description', () => {
  const src = classic();
  const r = { name: 'Ledger', description: 'Mine' };
  const out = JSON.parse(renamedJson(src.files, src.meta, r));
  assert.equal(out.mine, 'kept?');
  assert.equal(out.name, 'Ledger');
  assert.equal(out.description, 'Mine');
  // A template.json that is no object (broken, or a list) starts from the description given.
  for (const bad of ['{"name":', '[1]', undefined]) {
    const fixed = JSON.parse(renamedJson({ 'template.json': bad }, src.meta, r));
    assert.deepEqual(fixed, { ...JSON.parse(metaJson(src.meta)), name: 'Ledger', description: 'Mine' });
  }
});

test('bumpVersion never moves a version backwards', () => {
  for (const [from, to] of [
    ['1.0', '1.1'], ['1.9', '1.10'], ['2', '3'], ['2.0.1', '2.0.2'], ['v2-beta', 'v3-beta'],
    ['', '1.0'], ['draft', '1.0'], [undefined, '1.0'], ['1.99999999999999999999', '1.100000000000000000000'],
  ]) assert.equal(bumpVersion(from), to, String(from));
});

test('markEditable marks the tag that shows an issuer field and nothing else', () => {
  for (const [src, want] of [
    ['<div class="n">{{issuer.name}}</div>', '<div class="n" data-ed="issuer.name">{{issuer.name}}</div>'],
    ['<img src="{{issuer.logo}}">', '<img src="{{issuer.logo}}" data-ed="issuer.logo">'],
    ['<img src="{{ issuer.logo }}" />', '<img src="{{ issuer.logo }}"  data-ed="issuer.logo"/>'],
    ['<p><b>x</b>{{issuer.name}}</p>', '<p><b>x</b>{{issuer.name}}</p>'],
    ['<p>a<br>{{issuer.phone}}</p>', '<p>a<br>{{issuer.phone}}</p>'],
    ['<p data-ed="mine">{{issuer.name}}</p>', '<p data-ed="mine">{{issuer.name}}</p>'],
    ['<h1>{{issuer.name}} · {{{issuer.tagline}}} {{issuer.name}}</h1>', '<h1 data-ed="issuer.name issuer.tagline">{{issuer.name}} · {{{issuer.tagline}}} {{issuer.name}}</h1>'],
    ['<a title="a>b" href="{{issuer.website}}">w</a>', '<a title="a>b" href="{{issuer.website}}" data-ed="issuer.website">w</a>'],
    ['{{issuer.name}}<!-- x -->', '{{issuer.name}}<!-- x -->'],
    ['<p>{{issuer.address}}</p>', '<p>{{issuer.address}}</p>'],
    ['<p\n class="x">\n{{issuer.email}}</p>', '<p\n class="x" data-ed="issuer.email">\n{{issuer.email}}</p>'],
  ]) assert.equal(markEditable(src), want, src);
});
