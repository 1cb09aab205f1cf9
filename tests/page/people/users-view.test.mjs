import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHtml, walk } from '../shell/html.mjs';
import { S } from '../../../ui/src/index/state.js';
import { personDraft } from '../../../ui/src/index/rules/people-text.js';
import { personForm, personMore, viewPeople } from '../../../ui/src/index/screens/people/view.js';

const E = globalThis.TarnwickEngine;
const els = (markup) => [...walk(parseHtml(String(markup)))];
const plain = (markup) => String(markup).replace(/<[^>]*>/g, '').replace(/\s+/g, ' ');

S.vault = { protected: true, me: { id: 'p-ann', name: 'Ann', admin: true } };
S.issuers = [{ id: 'i-b', name: 'Beta' }, { id: 'i-a', name: 'Acme' }];

test('the Users table: one\'s own row cannot be reset or removed; labels, access and the temporary-password hint', () => {
  S.people = [
    { id: 'p-ann', name: 'Ann', role: 'admin', issuers: 'all', rights: {}, mustChange: false },
    { id: 'p-bo', name: 'Bo <b>', role: 'editor', issuers: ['i-a'], rights: E.defaultRights('editor'), mustChange: true },
    { id: 'p-cy', name: 'Cy', role: 'owner', issuers: [], rights: null, mustChange: false },
  ];
  const rows = els(viewPeople()).filter((n) => n.tag === 'tr' && n.attrs['data-person']);
  const acts = rows.map((tr) => [...walk(tr)].filter((n) => n.attrs['data-act']).map((n) => n.attrs['data-act']));
  assert.deepEqual(acts, [['person-edit'], ['person-edit', 'person-reset', 'person-del'], ['person-edit', 'person-reset', 'person-del']]);
  const text = plain(viewPeople());
  assert.match(text, /Ann you Admin All issuers Everything/);
  assert.match(text, /Bo &lt;b&gt;Has a temporary password, not changed yet Editor Acme/, 'names are escaped');
  assert.match(text, /Cy owner No issuers yet/, 'a role without a label shows as it is');
  S.people = null;
  assert.match(plain(viewPeople()), /Loading…/);
});

test('the person form: issuers sorted by name, the rights a role is offered, and oneself kept an admin', () => {
  const rightsOffered = (d) => els(personMore(d)).filter((n) => n.attrs['data-ps-right']).map((n) => n.attrs['data-ps-right']);
  const editor = personDraft(null, S.issuers, 'p-ann');
  assert.deepEqual(rightsOffered(editor), E.RIGHT_ORDER);
  assert.deepEqual(rightsOffered({ ...editor, role: 'viewer', rights: E.defaultRights('viewer') }), ['exportData']);
  assert.equal(plain(personMore({ ...editor, role: 'admin' })).trim(), 'Admins see every issuer and can do everything.');
  assert.deepEqual(els(personMore(editor)).filter((n) => n.attrs['data-ps-issuer']).map((n) => n.attrs['data-ps-issuer']), ['i-a', 'i-b']);
  const list = els(personMore({ ...editor, all: true })).find((n) => n.attrs.id === 'ps-issuers');
  assert.ok('hidden' in list.attrs, 'the issuer list is hidden while all issuers are chosen');

  const self = personDraft({ id: 'p-ann', name: 'Ann', role: 'admin', issuers: 'all' }, S.issuers, 'p-ann');
  const roles = els(personForm(self, 'Ann', '')).filter((n) => n.attrs.name === 'ps-role');
  assert.deepEqual(roles.map((r) => `${r.attrs.value}:${'disabled' in r.attrs}`), ['admin:false', 'editor:true', 'viewer:true']);
  assert.doesNotMatch(plain(personForm(self, 'Ann', '')), /Temporary password/, 'no password field when editing');
});
