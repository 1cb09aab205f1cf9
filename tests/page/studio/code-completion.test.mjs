import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openBlocks, placeholderMarks, problemRanges, templateOptions } from '../../../ui/src/code/completion.js';

const INFO = {
  context: { invoice: { number: 'INV-1', notes: 'x'.repeat(40) }, items: [{ desc: 'A', qty: 1 }], totals: { hasTax: true } },
  colors: [['--accent', '#2F8DE4']],
  files: ['assets/logo.png', 'style.css'],
};
const labels = (r) => r.options.map((o) => o.label);

test('inside {{#each items}} the entry fields come first, then positions, then the data', () => {
  const r = templateOptions('<p>{{#each items}}{{', INFO);
  assert.deepEqual(labels(r).slice(0, 6), ['desc', 'qty', '@number', '@index', '@first', '@last']);
  assert.ok(labels(r).includes('invoice.number'));
  assert.ok(labels(r).includes('#each'), 'blocks with nothing typed');
  assert.equal(r.options.find((o) => o.label === 'invoice.notes').detail, `${'x'.repeat(33)}…`);
});

test('closing a block offers the innermost open kind first; {{# offers the keywords; each offers lists', () => {
  assert.deepEqual(labels(templateOptions('{{#if a}}{{#each items}}x{{/', INFO)), ['each', 'if', 'unless']);
  assert.deepEqual(labels(templateOptions('{{#', INFO)), ['each', 'if', 'unless']);
  assert.deepEqual(labels(templateOptions('{{#each it', INFO)), ['items']);
  assert.equal(templateOptions('{{#each it', INFO).from, 2);
  assert.deepEqual(openBlocks('{{#each items}}{{#if x}}{{/if}}'), [{ kind: 'each', arg: 'items' }]);
});

test('colour variables after var(, files after src=, nothing after a closed placeholder', () => {
  assert.deepEqual(labels(templateOptions('color: var(--ac', INFO)), ['--accent']);
  assert.deepEqual(labels(templateOptions('<img src="as', INFO)), ['assets/logo.png', 'style.css']);
  assert.equal(templateOptions('{{invoice.number}} and', INFO), null);
});

test('problems: line 0 is dropped, a line past the end marks the last line from its first non-blank', () => {
  const lines = ['<p>', '  <b>x</b>'];
  assert.deepEqual(problemRanges(lines, [{ line: 0, message: 'a' }, { line: 9999, message: 'b', severity: 'warning' }]), [
    { line: 2, from: 2, to: 10, severity: 'warning', message: 'b' },
  ]);
});

test('placeholder marks: comments across lines, blocks, triple braces', () => {
  const text = '{{! a\nb }}{{#if x}}{{{raw}}}{{/if}}{{ a{b }}';
  assert.deepEqual(placeholderMarks(text).map(([f, t, k]) => [text.slice(f, t), k]), [
    ['{{! a\nb }}', 'comment'], ['{{#if x}}', 'block'], ['{{{raw}}}', 'plain'], ['{{/if}}', 'block'],
  ]);
});
