import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { docTypeSections, untranslatedText } from '../../../ui/src/index/rules/doc-types.js';
import {
  docLangOf, docTypeOf, docTypes, prefLang, setDocLang, typeHas, typeIn, untranslatedNote,
} from '../../../ui/src/index/shell/doc-types.js';
import { S } from '../../../ui/src/index/state.js';

const E = globalThis.TarnwickEngine;
const type = (id, document, extra = {}) => ({ id, builtin: id.startsWith('builtin:'), meta: { name: `${document.type} template`, kind: 'document', document, ...extra }, files: {} });
const QUOTE = type('builtin:doc-quote', { type: 'Quote', group: 'money', language: 'en', fields: [] });
const LETTER = type('builtin:doc-letter', { type: 'Business letter', group: 'letters', fields: [] });
const ODD = type('builtin:doc-odd', { type: 'Odd', group: 'Money', fields: [] });
const MINE = type('tpl-1', { type: 'Angebot', language: 'de', fields: [] }, { author: 'Ann' });
const INVOICE = { id: 'builtin:classic', builtin: true, meta: { name: 'Classic' }, files: {} };
const PACK = { format: E.PACK_FORMAT, code: 'de', name: 'Deutsch', templates: { 'builtin:doc-quote': { name: 'Kostenvoranschlag', description: 'Preise' } } };

const shownIn = (lang) => (t) => typeIn(t, typeHas(t, lang) ? lang : '');
const sectionIds = (r) => r.sections.map((s) => `${s.id}:${s.list.map((t) => t.id).join(',')}`);

test('types are listed as yours, then built-in by group; an unknown or capitalised group is Other', () => {
  const r = docTypeSections([QUOTE, LETTER, ODD, MINE], '', { users: () => [], shown: shownIn('en') });
  assert.deepEqual(sectionIds(r), ['yours:tpl-1', 'letters:builtin:doc-letter', 'money:builtin:doc-quote', 'other:builtin:doc-odd']);
  assert.deepEqual(r.sections.map((s) => s.title), ['Your document types', 'Letters', 'Money', 'Other']);
});

test('the search finds a type by its shown name, its group\'s label, its author and its users', () => {
  E.setPacks([PACK]);
  try {
    // [query, language shown, ids found]
    const cases = [
      ['kostenvor', 'de', ['builtin:doc-quote']],
      ['kostenvor', 'en', []],
      ['preise', 'de', ['builtin:doc-quote']],
      ['letters', 'en', ['builtin:doc-letter']],
      ['ANN', 'en', ['tpl-1']],
      ['northwind money', 'en', ['builtin:doc-quote']],
      ['yours own', 'en', ['tpl-1']],
    ];
    for (const [q, lang, ids] of cases) {
      const users = (t) => (t.id === 'builtin:doc-quote' ? [{ name: 'Northwind' }] : []);
      const r = docTypeSections([QUOTE, LETTER, MINE], q, { users, shown: shownIn(lang) });
      assert.deepEqual(r.sections.flatMap((s) => s.list.map((t) => t.id)), ids, q);
    }
  } finally {
    E.setPacks([]);
  }
});

test('the untranslated note counts types and says nothing for none or English', () => {
  assert.equal(untranslatedText('de', 0, 'Deutsch'), '');
  assert.equal(untranslatedText('en', 3, 'English'), '');
  assert.equal(untranslatedText('de', 1, 'Deutsch'), '1 type has no Deutsch text yet, so it is in English. ');
  assert.equal(untranslatedText('de', 2, 'Deutsch'), '2 types have no Deutsch text yet, so they are in English. ');
});

test('the page\'s types: sorted by type name, a document\'s type and language', () => {
  S.templates = [QUOTE, INVOICE, MINE, LETTER];
  assert.deepEqual(docTypes().map((t) => t.id), ['tpl-1', 'builtin:doc-letter', 'builtin:doc-quote']);
  assert.equal(docTypeOf({ typeId: 'builtin:classic' }), null, 'an invoice design is no document type');
  assert.equal(docTypeOf({ typeId: 'gone' }), null);
  assert.deepEqual([docLangOf({ typeId: 'tpl-1' }), docLangOf({ typeId: 'tpl-1', language: 'fr' }), docLangOf({ typeId: 'gone' })], ['de', 'fr', 'en']);
  E.setPacks([PACK]);
  try {
    assert.deepEqual([typeHas(QUOTE, ''), typeHas(QUOTE, 'en'), typeHas(QUOTE, 'de'), typeHas(LETTER, 'de'), typeHas(MINE, 'de')], [true, true, true, false, true]);
    assert.equal(typeIn(QUOTE, 'de').type, 'Kostenvoranschlag');
    assert.equal(typeIn(MINE).language, 'de', 'by default the type\'s own language');
  } finally {
    E.setPacks([]);
    S.templates = [];
  }
});

test('the language of new documents is kept while its pack is added; anything else keeps English', () => {
  const store = new Map();
  globalThis.localStorage = { getItem: (k) => store.get(k) ?? null, setItem: (k, v) => store.set(k, String(v)) };
  try {
    assert.equal(prefLang(), 'en');
    assert.equal(setDocLang('de'), 'de');
    assert.equal(prefLang(), 'en', 'no pack of de is added');
    E.setPacks([PACK]);
    assert.equal(prefLang(), 'de');
    for (const bad of ['DE', 'de-at', '', null, 'x'.repeat(9)]) {
      setDocLang(bad);
      assert.equal(store.get('tarnwick.doclang'), 'en', String(bad));
    }
    assert.equal(String(untranslatedNote('de', 2)).includes('Translate them on the Languages page.'), true);
    assert.equal(String(untranslatedNote('de', 0)), '');
  } finally {
    E.setPacks([]);
    delete globalThis.localStorage;
  }
});

test('a ready pack with more type texts offers its update to those who manage templates', () => {
  E.setPacks([PACK]);
  S.readyPacks = [{ code: 'de', templates: { 'builtin:doc-quote': {}, 'builtin:doc-letter': {} } }];
  try {
    const note = String(untranslatedNote('de', 1));
    assert.match(note, /The app comes with more Deutsch: <button[^>]*data-act="lang-fill"[^>]*>Update Deutsch<\/button>/);
    S.readyPacks = [{ code: 'de', templates: { 'builtin:doc-quote': {} } }];
    assert.match(String(untranslatedNote('de', 1)), /Translate them on the Languages page\./);
  } finally {
    E.setPacks([]);
    S.readyPacks = [];
  }
});
