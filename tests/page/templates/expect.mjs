// Compact assertions for the placeholder language: a template, its data and what it must give.
import assert from 'node:assert/strict';
import { fill } from '../../../ui/src/templates/index.js';

/** The template fills without errors to exactly `html`, with exactly these warnings. */
export function expectRendered(tpl, data, html, warnings = []) {
  const r = fill(tpl, data);
  assert.deepEqual(r.errors, [], 'errors');
  assert.equal(r.html, html);
  assert.deepEqual(r.warnings, warnings, 'warnings');
}

/** The template gives exactly these errors (one text or a list), and, when given, this html. */
export function expectTemplateError(tpl, errors, html) {
  const r = fill(tpl, {});
  assert.deepEqual(r.errors, [].concat(errors));
  if (html !== undefined) assert.equal(r.html, html);
}
