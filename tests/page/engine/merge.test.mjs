import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeData } from '../../../ui/src/engine/index.js';
import { deepFreeze } from './support.mjs';

const inv = (id, issuerId, number) => ({ id, issuerId, number });

const current = deepFreeze({
  issuers: [{ id: 'i1', name: 'Mine' }],
  clients: [{ id: 'c1', name: 'Old client' }],
  invoices: [inv('v1', 'i1', '12-2026')],
  documents: [],
  persons: [{ id: 'p1', name: 'Pat' }],
  languages: [{ code: 'de', name: 'Deutsch' }],
});

test('adding keeps every current record whole and appends only the new keys', () => {
  const imported = deepFreeze({
    issuers: [{ id: 'i2', name: 'Theirs' }],
    clients: [{ id: 'c1', name: 'Imported twin' }, { id: 'c2', name: 'New client' }, { name: 'no id' }],
    invoices: [inv('v2', 'i2', '1-2026')],
    documents: [{ id: 'd1', title: 'Letter' }],
    persons: [{ id: 'p1', name: 'Other Pat' }],
    languages: [{ code: 'de', name: 'German twin' }, { code: 'mk', name: 'Македонски' }],
  });
  const r = mergeData(current, imported, 'add');
  assert.deepEqual(r.data.clients, [{ id: 'c1', name: 'Old client' }, { id: 'c2', name: 'New client' }]);
  assert.equal(r.data.clients[0], current.clients[0], 'the current record itself, unchanged');
  assert.equal(r.data.issuers[1], imported.issuers[0], 'the imported record itself');
  assert.deepEqual(r.data.languages.map((p) => p.name), ['Deutsch', 'Македонски']);
  assert.deepEqual(r.added, { issuers: 1, clients: 1, invoices: 1, documents: 1, persons: 0, languages: 1 });
  assert.deepEqual(r.kept, { issuers: 0, clients: 2, invoices: 0, documents: 0, persons: 1, languages: 1 });
  assert.deepEqual(r.clashes, []);
});

test('replacing takes the imported records, the first of two with one id, and nothing current', () => {
  const imported = { clients: [{ id: 'c9', name: 'First' }, { id: 'c9', name: 'Second' }] };
  const r = mergeData(current, imported, 'replace');
  assert.deepEqual(r.data, { issuers: [], clients: [{ id: 'c9', name: 'First' }], invoices: [], documents: [], persons: [], languages: [] });
  assert.deepEqual([r.added.clients, r.kept.clients, r.added.issuers], [1, 1, 0]);
});

test('one issuer using an invoice number twice is named once; other issuers and empty numbers are not', () => {
  const cases = [
    ['two imported of one issuer', 'replace', [inv('a', 'i1', '12-2026'), inv('b', 'i1', '12-2026'), inv('c', 'i1', '12-2026')], ['12-2026']],
    ['one imported against a current one when adding', 'add', [inv('a', 'i1', '12-2026')], ['12-2026']],
    ['the same number of another issuer', 'add', [inv('a', 'i2', '12-2026')], []],
    ['drafts without numbers', 'replace', [inv('a', 'i1', ''), inv('b', 'i1', '')], []],
  ];
  for (const [name, mode, invoices, want] of cases) assert.deepEqual(mergeData(current, { invoices }, mode).clashes, want, name);
});

test('missing or broken collections count as empty on either side', () => {
  const r = mergeData(null, { issuers: 'not a list', clients: [null, 7, { id: 'c1' }] }, 'add');
  assert.deepEqual(r.data.clients, [{ id: 'c1' }]);
  assert.deepEqual([r.added.clients, r.kept.clients, r.data.issuers], [1, 2, []]);
});
