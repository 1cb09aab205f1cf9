import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeCustomised, spotBox, spotKeys } from '../../../ui/src/index/rules/customise-rules.js';

const issuer = () => ({
  id: 'i1', name: 'Northwind', phone: '1', tagline: '', logo: '',
  template: { id: 'builtin:modern', accent: '#2F8DE4', mark: true, custom: { 'builtin:modern': { font: 'Inter', radius: 4 }, 'builtin:deco': { font: 'Roboto' } } },
});

test('only what Customise changed goes into the issuer as it is saved now', () => {
  const base = issuer();
  const work = issuer();
  work.name = 'Northwind Works';
  work.template.accent = '#6D28D9';
  work.template.custom['builtin:modern'].radius = 12;
  // Saved elsewhere meanwhile: the phone, the design, the font setting and another template's values.
  const saved = issuer();
  saved.phone = '2';
  saved.template.id = 'builtin:classic';
  saved.template.custom['builtin:modern'].font = 'Roboto';
  saved.template.custom['builtin:deco'] = { font: 'Inter' };
  const out = mergeCustomised(saved, base, work, 'builtin:modern');
  assert.deepEqual(out, {
    ...saved, name: 'Northwind Works',
    template: { id: 'builtin:classic', accent: '#6D28D9', mark: true, custom: { 'builtin:modern': { font: 'Roboto', radius: 12 }, 'builtin:deco': { font: 'Inter' } } },
  });
  assert.equal(saved.name, 'Northwind', 'the saved record is not changed in place');
});

test('"Reset to template" removes that template\'s values only; a value removed in Customise is removed', () => {
  const base = issuer();
  const reset = issuer();
  delete reset.template.custom['builtin:modern'];
  assert.deepEqual(mergeCustomised(issuer(), base, reset, 'builtin:modern').template.custom, { 'builtin:deco': { font: 'Roboto' } });
  const fewer = issuer();
  delete fewer.template.custom['builtin:modern'].radius;
  assert.deepEqual(mergeCustomised(issuer(), base, fewer, 'builtin:modern').template.custom['builtin:modern'], { font: 'Inter' });
  const none = { ...issuer(), template: { id: 'x', accent: '#2F8DE4', mark: true } };
  assert.equal(mergeCustomised(none, none, none, 'x').template.custom, undefined);
});

test('spots: keys count equal spots from 1; a short spot gets an outline 10 points high around it', () => {
  const s = { ed: 'issuer.name', set: '', page: 0 };
  assert.deepEqual(spotKeys([s, { ...s }, { ...s, page: 1 }, { ...s, set: 'font' }]),
    ['issuer.name||0|1', 'issuer.name||0|2', 'issuer.name||1|1', 'issuer.name|font|0|1']);
  const b = spotBox({ x: 100, y: 200, w: 50, h: 4 }, { w: 500, h: 1000 });
  assert.deepEqual(b, { left: 20, width: 10, top: 19.7, height: 1 });
});
