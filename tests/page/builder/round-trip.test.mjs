// Pages go from the model to code, into builder.json and back: the code read back is the code
// written, and cleaning what the builder itself made changes nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as B from '../../../ui/src/builder/index.js';
import { seeded, testSeed } from '../engine/support.mjs';
import { DOC, documentData, expectFills, invoiceData } from './expect.mjs';

const colors = globalThis.TarnwickTemplates.colors;

/** The code of a project, then of the project saved to builder.json and read back. */
function bothWays(project, page, document) {
  const first = B.generate({ project, page, document, colors });
  const record = B.builderJson({ project, html: first.html, css: first.css, page });
  const read = B.readBuilder(record);
  assert.deepEqual(read.warnings, []);
  assert.equal(read.html, first.html);
  assert.equal(read.css, first.css);
  return [first, B.generate({ project: read.project, page: read.page, document, colors })];
}

// [name, components, page, document type]
const PAGES = [
  ['the invoice start page', B.STARTER, { size: 'Letter', margin: 10, mBottom: 20, accent: '#FACC15' }],
  ['the document start page', B.DOC_STARTER, {}, DOC],
  ['every ready-made set and two columns', [...Object.values(B.SETS).map(([, c]) => c), B.TWO_COLUMNS], { font: 'Inter' }],
];
for (const [name, components, page, doc] of PAGES) {
  test(`round trip: ${name}`, () => {
    const [first, again] = bothWays(B.projectOf(components), page, doc);
    assert.equal(again.html, first.html);
    assert.equal(again.css, first.css);
    expectFills(first.html, doc ? documentData() : invoiceData({}, {}, { settings: first.settings }));
  });
}

test('builder.json is compact, format 1, with the page settings checked', () => {
  const record = JSON.parse(B.builderJson({ project: B.projectOf([]), html: 'h', css: 'c', page: { size: 'A5', margin: 12 } }));
  assert.deepEqual(Object.keys(record), ['format', 'project', 'html', 'css', 'page']);
  assert.equal(record.format, 1);
  assert.deepEqual(record.page, B.cleanPage({ margin: 12 }));
  assert.ok(!B.builderJson({ project: {}, html: '', css: '', page: {} }).includes('\n'));
});

test('readBuilder: not JSON or not an object gives null; a record without a project or page says so', () => {
  assert.equal(B.readBuilder('{'), null);
  assert.equal(B.readBuilder('[1]'), null);
  assert.deepEqual(B.readBuilder('{"format":1,"html":"x"}'), { project: null, html: 'x', css: null, page: null, warnings: [] });
});

// Random pages made of the catalogue's pieces with random options, looks, conditions, classes
// and styles, nested in containers.
const TEXTS = ['', 'INVOICE', 'Bill to:', ' Tax ', '{{#if x', 'a<b>&"\'', 'Page {n}/{N}', '12', '5mm', 'x'];
function randomPage(rand, depth = 0) {
  const pick = (list) => list[Math.floor(rand() * list.length)];
  const kinds = [...B.offeredKinds('invoice'), 'header', 'parties', 'details', 'footer'];
  const extra = () => ({
    ...(rand() < 0.3 && { showIf: pick([...B.CONDITIONS.map(([p]) => p), 'settings.nothing']), showNot: rand() < 0.5 }),
    ...(rand() < 0.3 && { classes: [pick(['hot', 'blk-x', 'cool'])] }),
    ...(rand() < 0.3 && { style: pick([{ color: 'red' }, { flex: '1 1 0' }, { padding: '4pt 2pt', 'text-align': 'right' }]) }),
  });
  return Array.from({ length: 1 + Math.floor(rand() * 4) }, () => {
    const r = rand();
    if (r < 0.6) {
      const kind = pick(kinds);
      const options = {};
      for (const opt of B.KINDS[kind].opts) {
        if (rand() < 0.5) continue;
        options[opt.name] = opt.type === 'check' ? rand() < 0.5 : opt.type === 'text' ? pick(TEXTS) : pick([...B.choicesFor(opt), ['bogus']])[0];
      }
      const looks = B.VARIANTS[kind];
      return B.block(kind, options, { ...extra(), ...(looks && rand() < 0.5 && { variant: pick(looks)[0] }) });
    }
    if (r < 0.75 && depth < 3) {
      const fields = { dir: pick(['row', 'column', 'grid']), gap: pick([0, 12, 24]), area: pick(['', '', 'header', 'footer']), wrap: rand() < 0.3 };
      return B.box(fields, randomPage(rand, depth + 1), extra());
    }
    if (r < 0.85) return B.text(pick(['', '&nbsp;<br>', 'Hi {{client.name}}', '<b>x</b> &amp; <i>{{invoice.number}}</i>']), extra());
    if (r < 0.9) return B.image(pick(['assets/a.png', 'assets/b c.jpg']), 'pic', { iw: pick(TEXTS), fit: pick(['cover', 'contain']) });
    return B.piece(pick(['rule', 'space', 'shape']), extra());
  });
}

test('random pages survive builder.json, parse, and fill the sample invoice; cleaning them changes nothing', () => {
  const seed = testSeed();
  const rand = seeded(seed);
  for (let round = 0; round < 150; round++) {
    const project = B.projectOf(randomPage(rand), [{ selectors: [], selectorsAdd: '.b-totals .row', style: { color: 'red' } }]);
    const page = { margin: Math.floor(rand() * 30), lines: rand() < 0.5 ? '#cccccc' : '' };
    const at = `seed ${seed}, round ${round}`;
    const [first, again] = bothWays(project, page);
    assert.equal(again.html, first.html, at);
    assert.equal(again.css, first.css, at);
    const cleaned = B.cleanProject(project);
    assert.deepEqual(cleaned.warnings, [], at);
    assert.deepEqual(B.cleanProject(cleaned.project).project, cleaned.project, `${at}: cleaning twice`);
    assert.doesNotThrow(() => expectFills(first.html, invoiceData({}, {}, { settings: B.usedSettings('settings.signatureImage settings.stamp') })), at);
  }
});
