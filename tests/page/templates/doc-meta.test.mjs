import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isDocument, normDocMeta, normFields } from '../../../ui/src/templates/index.js';

// [name, field list, the ids kept]
const FIELD_LISTS = [
  ['a repeated id keeps the first', [{ id: 'client', type: 'client' }, { id: 'client', type: 'text' }], ['client']],
  ['ids like 2nd or a.b are dropped', [{ id: '2nd', type: 'text' }, { id: 'a.b', type: 'text' }, { id: 'ok_1-x', type: 'text' }], ['ok_1-x']],
  ['a choice without options is dropped', [{ id: 'c', type: 'choice', options: ['', null] }, { id: 'd', type: 'choice', options: ['x'] }], ['d']],
  ['an unknown type is dropped', [{ id: 'x', type: 'email' }], []],
  ['only the first 60 entries are read', Array.from({ length: 61 }, (_, i) => ({ id: `f${i}`, type: 'text' })),
    Array.from({ length: 60 }, (_, i) => `f${i}`)],
  ['a non-list gives none', { id: 'x', type: 'text' }, []],
];
for (const [name, list, ids] of FIELD_LISTS) test(`normFields: ${name}`, () => assert.deepEqual(normFields(list).map((f) => f.id), ids));

// [name, field, expected]
const FIELDS = [
  ['a number default that is not a number becomes 0', { id: 'n', type: 'number', default: 'abc' }, { id: 'n', type: 'number', label: 'n', default: 0 }],
  ['an amount default from text', { id: 'a', type: 'amount', default: '12.5' }, { id: 'a', type: 'amount', label: 'a', default: 12.5 }],
  ['a person field has no default', { id: 'p', type: 'person', default: 'x', required: 1 }, { id: 'p', type: 'person', label: 'p', required: true }],
  ['a null default is absent; a hint is cut', { id: 't', type: 'text', default: null, hint: 'h'.repeat(200), label: 'Title' },
    { id: 't', type: 'text', label: 'Title', hint: 'h'.repeat(160) }],
  ['choice options are cut, emptied ones dropped, at most 30', { id: 'c', type: 'choice', options: ['o'.repeat(130), '', ...Array(40).fill('x')] },
    { id: 'c', type: 'choice', label: 'c', options: ['o'.repeat(120), ...Array(29).fill('x')] }],
];
for (const [name, field, want] of FIELDS) test(`normFields: ${name}`, () => assert.deepEqual(normFields([field])[0], want));

test('normDocMeta fills every key and keeps items and group only when valid', () => {
  assert.deepEqual(normDocMeta(null), { type: '', language: 'en', title: '', numberFormat: '', fields: [], body: '' });
  const m = normDocMeta({ type: 'Quote', language: 'de', title: 'QUOTE', numberFormat: 'Q-{n}/{yyyy}', items: 'yes', group: 'money', body: '<p>Hi</p>' });
  assert.deepEqual(m, { type: 'Quote', language: 'de', title: 'QUOTE', numberFormat: 'Q-{n}/{yyyy}', fields: [], body: '<p>Hi</p>', items: true, group: 'money' });
  assert.equal(normDocMeta({ group: 'Money' }).group, undefined);
  assert.equal(isDocument({ kind: 'document' }), true);
  assert.equal(isDocument({ kind: 'Document' }), false);
});
