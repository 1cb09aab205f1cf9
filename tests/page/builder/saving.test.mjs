// What the page makes of a builder result: the version of a template saved again, the name of a
// copy, the files changed outside the builder, and the package's description and files.
import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as B from '../../../ui/src/builder/index.js';
import {
  bumpVersion, changedOutside, changedQuestion, copyName, pageOfMeta, resultFiles, resultMeta,
} from '../../../ui/src/index/rules/builder-rules.js';

const T = globalThis.TarnwickTemplates;

test('bumpVersion raises the last number and never goes backwards', () => {
  const cases = [
    ['1.4', '1.5'], ['1.9', '1.10'], ['2', '3'], ['2.0.1', '2.0.2'], ['1.0', '1.1'], [' 3.7 ', '3.8'],
    ['99999999999999999999.9', '99999999999999999999.10'], ['beta', '1.0'], ['', '1.0'], [undefined, '1.0'], ['v2', '1.0'],
  ];
  for (const [v, want] of cases) assert.equal(bumpVersion(v), want, String(v));
});

test('a copy is named without " (blocks)" and with " (mine)"', () => {
  assert.equal(copyName('Classic (blocks)'), 'Classic (mine)');
  assert.equal(copyName('My (blocks) design'), 'My (blocks) design (mine)');
});

test('files changed outside the builder are named, one or both', () => {
  const record = { html: '<p>x</p>', css: 'a{}' };
  const files = { 'invoice.html': B.BUILT_NOTE + '<p>x</p>', 'style.css': 'a{}' };
  assert.deepEqual(changedOutside(files, 'invoice.html', record, B.builtCode), []);
  const one = changedOutside({ ...files, 'invoice.html': '<p>y</p>' }, 'invoice.html', record, B.builtCode);
  assert.equal(changedQuestion(one, 'Mine'), 'invoice.html of Mine was changed');
  const both = changedOutside({ 'invoice.html': '<p>y</p>', 'style.css': 'b{}' }, 'invoice.html', record, B.builtCode);
  assert.equal(changedQuestion(both, 'Mine'), 'invoice.html and style.css of Mine were changed');
  // A record without a css text never blames style.css.
  assert.deepEqual(changedOutside({ ...files, 'style.css': 'b{}' }, 'invoice.html', { html: '<p>x</p>', css: null }, B.builtCode), []);
});

test('a template saved before the Page settings keeps its paper and a plain millimetre margin', () => {
  assert.deepEqual(pageOfMeta({ page: { size: 'Letter', margin: ' 12 mm' } }), { size: 'Letter', margin: 12 });
  assert.deepEqual(pageOfMeta({ page: { size: 'A4', margin: '10mm 12mm' } }), { size: 'A4' });
});

const RESULT = {
  name: 'Mine', html: '<section class="blk b-totals">{{settings.signatureImage}}</section>', css: 'x{}', customCss: '/* own */',
  page: B.cleanPage({}), pageMeta: { size: 'A4', margin: '15mm' }, settings: [{ id: 'signatureImage', type: 'image', label: 'Signature' }],
  assets: { 'assets/logo.png': new Uint8Array([1]) }, project: B.projectOf([]),
};

test('saving: own templates go up a version, copies start at 1.0 with forkedFrom, image settings are replaced', () => {
  const source = {
    id: 'builtin:classic-blocks',
    meta: T.normMeta({ name: 'Classic (blocks)', version: '1.4', author: 'Tarnwick', settings: [
      { id: 'old', type: 'image', label: 'Old picture' }, { id: 'note', type: 'text', label: 'Note', default: '' }] }),
    files: { 'invoice.html': 'old', 'assets/bg.png': new Uint8Array([2]), 'extra.txt': 'kept' },
  };
  const own = resultMeta(RESULT, { source, own: true, normMeta: T.normMeta });
  assert.equal(own.version, '1.5');
  assert.equal(own.author, 'Tarnwick');
  assert.equal(own.forkedFrom, undefined);
  assert.deepEqual(own.settings.map((s) => s.id), ['note', 'signatureImage']);
  assert.deepEqual(own.styles, ['style.css', 'custom.css']);
  const copy = resultMeta(RESULT, { source, own: false, normMeta: T.normMeta });
  assert.deepEqual([copy.version, copy.author, copy.forkedFrom], ['1.0', '', { id: 'builtin:classic-blocks', name: 'Classic (blocks)', version: '1.4' }]);
  const two = resultMeta(RESULT, { source: { ...source, meta: T.normMeta({ name: 'Two', version: '2' }) }, own: true, normMeta: T.normMeta });
  assert.equal(two.version, '3');
  const fresh = resultMeta(RESULT, { source: null, own: false, normMeta: T.normMeta });
  assert.deepEqual([fresh.description, fresh.version, fresh.entry], ['Made with the template builder.', '1.0', 'invoice.html']);

  const files = resultFiles(RESULT, own, { source, note: B.BUILT_NOTE, builderJson: B.builderJson, metaJson: T.metaJson });
  assert.equal(files['invoice.html'], B.BUILT_NOTE + RESULT.html);
  assert.equal(files['extra.txt'], 'kept');
  assert.ok(files['assets/bg.png'] && files['assets/logo.png']);
  assert.deepEqual(JSON.parse(files['template.json']).version, '1.5');
  const record = B.readBuilder(files['builder.json']);
  assert.deepEqual([record.html, record.css], [RESULT.html, RESULT.css]);
});

test('a picked image gets a path of its own, and the same image picked again keeps it', async () => {
  const { imagePath } = await import('../../../ui/src/builder/editor/images.js');
  const cases = [
    ['Company Logo!', 'PNG', [], [], 'assets/company-logo.png'],
    ['logo', '', ['assets/logo.png'], [], 'assets/logo-2.png'],
    ['logo', 'png', ['assets/logo.png', 'assets/logo-2.png'], [], 'assets/logo-3.png'],
    ['logo', 'png', ['assets/logo.png'], ['assets/logo-2.png'], 'assets/logo-2.png'],
    ['Logo', 'png', [], ['assets/logo.png'], 'assets/logo.png'],
    ['***', 'jpg', [], [], 'assets/image.jpg'],
    ['a'.repeat(60), 'png', [], [], `assets/${'a'.repeat(40)}.png`],
  ];
  for (const [name, ext, had, added, want] of cases) assert.equal(imagePath(name, ext, had, added), want, name);
});
