import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  cleanPerson, deletePersonText, personDocs, personMatches,
} from '../../../ui/src/index/rules/person-rules.js';

test('cleanPerson trims, drops empty identifiers and refuses a person without a name', () => {
  const p = cleanPerson({
    id: 'p1', name: '  Ana Lee ', position: ' Clerk ', email: ' a@x.org ', issuerId: ' i1 ',
    ids: [{ label: ' Badge ', value: ' 7 ' }, { label: 'Empty', value: '  ' }, { label: '', value: '' }],
    i18n: { mk: { name: ' Ана ' } }, contact: 'nobody', language: 'en',
  });
  assert.equal(p.id, 'p1');
  assert.deepEqual([p.name, p.position, p.email, p.issuerId], ['Ana Lee', 'Clerk', 'a@x.org', 'i1']);
  assert.deepEqual(p.ids, [{ label: 'Badge', value: '7' }]);
  assert.equal(p.i18n.mk.name, 'Ана');
  assert.equal('contact' in p, false, 'a person has no contact person');
  assert.equal('language' in p, false, 'English is stored as no language');
  assert.equal('id' in cleanPerson({ id: null, name: 'New' }), false, 'a new person gets its id when stored');
  for (const name of ['', '   ', null]) assert.equal(cleanPerson({ name }), null, `name ${JSON.stringify(name)}`);
});

test('the People search wants every word somewhere in name, position, number, email or address', () => {
  const p = { name: 'Ana Lee', position: 'Head of Sales', idNo: '1234567', email: 'ana@firm.org', street: 'Long Road 4', city: 'Bitola' };
  const cases = [
    ['', true], ['ana', true], ['SALES lee', true], ['12345', true], ['firm.org', true],
    ['bitola road', true], ['ana smith', false], ['notes', false],
  ];
  for (const [q, want] of cases) assert.equal(personMatches(p, q), want, q);
});

test('the documents that name a person count person fields by reference only', () => {
  const ref = (kind, id) => ({ kind, ref: id, snap: { name: 'x' } });
  const docs = [
    { id: 'd1', fields: { employee: ref('person', 'p1') } },
    { id: 'd2', fields: { employee: ref('person', 'p2'), signer: ref('person', 'p1') } },
    { id: 'd3', fields: { client: ref('client', 'p1'), note: 'p1' } },
    { id: 'd4', fields: {} },
  ];
  assert.deepEqual(personDocs(docs, 'p1').map((d) => d.id), ['d1', 'd2']);
  assert.deepEqual(personDocs(docs, 'p9'), []);
});

test('the question before deleting a person says how many documents name them', () => {
  assert.equal(deletePersonText('Ana', 3), '3 documents name Ana; they keep the details they were made with.');
  assert.equal(deletePersonText('', 1), '1 document name them; they keep the details they were made with.');
  assert.equal(deletePersonText('Ana', 0), 'Their details are removed from People.');
});
