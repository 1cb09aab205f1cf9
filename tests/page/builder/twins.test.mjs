// The built-in "(blocks)" designs as the build makes them: each is a template package that
// unpacks cleanly, fills short and long invoices without a complaint, and whose builder.json
// gives back the very code the package holds.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { strToU8, zipSync } from 'fflate';
import * as B from '../../../ui/src/builder/index.js';
import { twinPackages, TWIN_NAME } from '../../../tools/builder-twins.mjs';
import { T, expectFills, invoiceData } from './expect.mjs';

const twins = twinPackages();
const lines = (n) => Array.from({ length: n }, (_, i) => ({ desc: `Line ${i + 1}`, qty: 1 + (i % 3), rate: 10 + i }));

test('there are 21 twins, one for each hand-written design, named "(blocks)"', () => {
  assert.equal(twins.length, 21);
  assert.equal(new Set(twins.map((t) => t.id)).size, 21);
  for (const twin of twins) assert.ok(JSON.parse(twin.files['template.json']).name.endsWith(TWIN_NAME));
});

for (const twin of twins) {
  test(`${twin.id}: unpacks, fills 3 and 120 lines, and its builder.json gives back its code`, () => {
    const pkg = T.unpack(zipSync(Object.fromEntries(Object.entries(twin.files).map(([p, t]) => [p, strToU8(t)]))));
    assert.deepEqual(pkg.errors, []);
    assert.deepEqual(pkg.warnings, []);
    assert.deepEqual(pkg.meta.styles, ['style.css', 'custom.css']);
    for (const n of [3, 120]) {
      const html = expectFills(B.builtCode(pkg.files['invoice.html']), invoiceData({}, { items: lines(n) }, pkg.meta));
      assert.equal((html.match(/<tr/g) ?? []).length >= n, true, `${n} lines`);
    }
    const read = B.readBuilder(pkg.files['builder.json']);
    assert.deepEqual(read.warnings, []);
    const again = B.generate({ project: read.project, page: read.page, settings: pkg.meta.settings, colors: T.colors });
    assert.equal(B.BUILT_NOTE + again.html, pkg.files['invoice.html']);
    assert.equal(again.css, pkg.files['style.css']);
  });
}

test('builtCode drops one leading builder note and nothing else', () => {
  const cases = [
    [B.BUILT_NOTE + '<p>x</p>', '<p>x</p>'],
    [B.BUILT_NOTE + B.BUILT_NOTE + '<p>x</p>', B.BUILT_NOTE + '<p>x</p>'],
    ['{{! Made with the template builder. old words }}<p>x</p>', '<p>x</p>'],
    ['<p>x</p>' + B.BUILT_NOTE, '<p>x</p>' + B.BUILT_NOTE],
    ['{{! Another note. }}\n<p>x</p>', '{{! Another note. }}\n<p>x</p>'],
  ];
  for (const [code, want] of cases) assert.equal(B.builtCode(code), want);
});
