import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { idFor, withDefault, withKind } from '../../../ui/src/builder/model/field-ids.js';
import { previewDocument } from '../../../ui/src/index/rules/builder-rules.js';

// [label, ids of the other fields, id]
const IDS = [
  ['Employed since', [], 'employedSince'],
  ['Employed since', ['employedSince'], 'employedSince2'],
  ['Employed since', ['employedSince', 'employedSince2'], 'employedSince3'],
  ['Größe der Straße', [], 'groeDerStrae'],
  ['Naïve café', [], 'naiveCafe'],
  ['2nd party', [], 'ndParty'],
  ['  ', [], 'field'],
  ['123', ['field'], 'field2'],
  ['x'.repeat(40), [], 'x'.repeat(30)],
];
for (const [label, taken, want] of IDS) test(`idFor "${label.slice(0, 20)}" gives ${want}`, () => assert.equal(idFor(label, taken), want));

// [name, field, kind, expected]
const KINDS = [
  ['a choice without choices gets Yes and No', { id: 'a', type: 'text', default: 'x' }, 'choice', { id: 'a', type: 'choice', default: 'x', options: ['Yes', 'No'] }],
  ['a choice keeps its choices', { id: 'a', type: 'choice', options: ['A'] }, 'choice', { id: 'a', type: 'choice', options: ['A'] }],
  ['leaving a choice drops the choices', { id: 'a', type: 'choice', options: ['A'] }, 'text', { id: 'a', type: 'text' }],
  ['a person loses its default', { id: 'a', type: 'text', default: 'x' }, 'person', { id: 'a', type: 'person' }],
  ['a number keeps a numeric default', { id: 'a', type: 'text', default: '12' }, 'number', { id: 'a', type: 'number', default: 12 }],
  ['an amount with a text default gets 0', { id: 'a', type: 'text', default: 'abc' }, 'amount', { id: 'a', type: 'amount', default: 0 }],
];
for (const [name, field, kind, want] of KINDS) test(`withKind: ${name}`, () => assert.deepEqual(withKind(field, kind), want));

test('withDefault: empty removes it, amounts and numbers are numbers', () => {
  assert.deepEqual(withDefault({ type: 'text', default: 'a' }, '  '), { type: 'text' });
  assert.deepEqual(withDefault({ type: 'amount' }, '1.5'), { type: 'amount', default: 1.5 });
  assert.deepEqual(withDefault({ type: 'number' }, 'x'), { type: 'number', default: 0 });
  assert.deepEqual(withDefault({ type: 'text' }, ' a '), { type: 'text', default: ' a ' });
});

test('the preview document fills every field after its kind and has items only when the type has', () => {
  const meta = { numberFormat: 'Q-{n}', items: true, fields: [
    { id: 'p', type: 'person' }, { id: 'c', type: 'client' }, { id: 'd', type: 'date' }, { id: 'a', type: 'amount' },
    { id: 'n', type: 'number', default: 7 }, { id: 'o', type: 'choice', options: ['X', 'Y'] }, { id: 't', type: 'text', label: 'Note' },
  ] };
  const doc = previewDocument(meta, { typeId: 'tpl-1', day: '2026-05-01', person: { name: 'P' }, client: { name: 'C' }, place: 'Leeds' });
  assert.deepEqual(doc.fields, {
    p: { kind: 'person', ref: 'sample', snap: { name: 'P' } }, c: { kind: 'client', ref: 'sample', snap: { name: 'C' } },
    d: '2026-05-01', a: 1500, n: 7, o: 'X', t: 'Note',
  });
  assert.equal(doc.items.length, 2);
  assert.equal(previewDocument({ fields: [] }, { day: '2026-05-01' }).items, undefined);
});
