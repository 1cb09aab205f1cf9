// The Languages page's decisions: which languages the data lacks, what a ready pack adds, reading
// a chosen language file, and writing a translation input into a draft by its path.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  NOT_A_PACK, PACK_FILE_MAX, ltRead, ltWrite, missingLangs, missingNote, packFileName, packFileText,
  packUpdate, readPackFile,
} from '../../../ui/src/index/rules/language-rules.js';

const E = globalThis.TarnwickEngine;
const P = (extra) => E.normPack({ format: E.PACK_FORMAT, code: 'mk', name: 'Македонски', english: 'Macedonian', ...extra });

test('missingLangs lists the languages records use but no pack covers, sorted, never English', () => {
  const S = {
    invoices: [{ language: 'de' }, { language: 'en' }, { language: 'mk' }],
    documents: [{ templateId: 'builtin:doc-quote' }, { language: 'sr' }],
    templates: [{ id: 'builtin:doc-quote', meta: { document: { language: 'fr' } } }],
    clients: [{ language: 'it', i18n: { 'de-AT': {}, en: {} } }],
    issuers: [{ language: 'MK' }],
    persons: [{ i18n: { pl: {} } }],
    languages: [P()],
  };
  assert.deepEqual(missingLangs(S), ['de', 'de-AT', 'fr', 'it', 'pl', 'sr']);
  assert.deepEqual(missingLangs({ languages: [] }), []);
});

test('the missing-language note says one and several languages', () => {
  assert.equal(missingNote(['de']), 'Your data uses de, which is not added here: it prints with English words and dates until it is.');
  assert.equal(missingNote(['de', 'Македонски']), 'Your data uses de, Македонски, which are not added here: they print with English words and dates until they are.');
});

test('packUpdate offers a ready pack only when it adds something', () => {
  const ready = [P({ words: { total: 'Вкупно', tax: 'ДДВ' } })];
  const update = packUpdate(P({ words: { total: 'Збир' } }), ready);
  assert.equal(update.added, 1);
  assert.deepEqual(update.pack.words, { total: 'Збир', tax: 'ДДВ' });
  assert.equal(packUpdate(ready[0], ready), null, 'nothing to add');
  assert.equal(packUpdate(P({ code: 'de' }), ready), null, 'no ready pack of that code');
});

test('a chosen language file is read only when it is a pack of ours', () => {
  const good = JSON.stringify(P({ words: { total: 'Вкупно' } }));
  const cases = [
    ['not JSON', '{"format": "tarnwick-language", "code": "mk",', 100],
    ['empty', '', 0],
    ['another format', JSON.stringify({ format: 'other', code: 'mk' }), 40],
    ['code en', JSON.stringify({ format: E.PACK_FORMAT, code: 'en' }), 40],
    ['a list', `[${good}]`, good.length + 2],
    ['too large', good, PACK_FILE_MAX],
  ];
  for (const [name, text, size] of cases) assert.equal(readPackFile(text, size), null, name);
  assert.equal(readPackFile(good, good.length).words.total, 'Вкупно');
  assert.equal(NOT_A_PACK, 'That is not a language file of Tarnwick.');
});

test('a language file with "__proto__" and "constructor" keys reaches no prototype', () => {
  const text = `{"format":"tarnwick-language","code":"mk","__proto__":{"polluted":1},
    "words":{"__proto__":{"polluted":2},"constructor":"x","total":"Вкупно"},
    "sample":{"person":{"__proto__":{"polluted":3}},"items":["a"]},
    "templates":{"__proto__":{"name":"p"},"builtin:classic":{"__proto__":{"polluted":4},"words":{"constructor":"c"},"fields":{"__proto__":{"label":"l"}}}}}`;
  const pack = readPackFile(text, text.length);
  assert.deepEqual(pack.words, { total: 'Вкупно' });
  assert.deepEqual(pack.templates, {});
  assert.equal({}.polluted, undefined);
  assert.equal(Object.prototype.polluted, undefined);
});

test('an export is named by the English name and the code and ends with a line end', () => {
  assert.equal(packFileName(P()), 'Macedonian (mk).json');
  assert.equal(packFileName(P({ english: '' })), 'Македонски (mk).json');
  const text = packFileText(P());
  assert.ok(text.endsWith('}\n'));
  assert.deepEqual(JSON.parse(text), P());
  assert.match(text, /\n {2}"format"/);
});

// [path, value, what the draft holds after it (read back by ltRead at the same path)]
const WRITES = [
  ['date.order', 'ymd', 'ymd'],
  ['date.months.3', '  април ', 'април'],
  ['words.total', ' Вкупно ', 'Вкупно'],
  ['sample.person.city', 'Скопје', 'Скопје'],
  ['sample.client.name', 'Вардар ДООЕЛ', 'Вардар ДООЕЛ'],
  ['templates.builtin:doc-quote.title', 'Понуда', 'Понуда'],
  ['templates.builtin:doc-quote.body', '  Почитувани,\n', '  Почитувани,\n'],
  ['templates.builtin:doc-quote.fields.valid.label', 'Важи до', 'Важи до'],
  ['templates.builtin:doc-quote.fields.kind.options', 'Прва / Втора /', 'Прва / Втора'],
  ['templates.builtin:letter.words.kindRegards', 'Со почит', 'Со почит'],
  ['templates.builtin:letter.settings.intro.default', 'Ви благодариме.', 'Ви благодариме.'],
];

test('ltWrite writes each kind of path, and an empty value removes the key', () => {
  const d = JSON.parse(JSON.stringify(P()));
  for (const [path, value, held] of WRITES) {
    assert.equal(ltWrite(d, path, value), true, path);
    assert.equal(ltRead(d, path), held, path);
  }
  assert.equal(d.date.months.length, 12, 'the month list is filled up to twelve');
  assert.deepEqual(d.templates['builtin:doc-quote'].fields.kind.options, ['Прва', 'Втора']);
  for (const [path] of WRITES) assert.equal(ltWrite(d, path, ''), true, path);
  assert.deepEqual(d.templates, {}, 'emptied template entries are dropped');
  assert.deepEqual(d.words, {});
});

test('ltWrite drops empty sample items and keeps at most five', () => {
  const d = JSON.parse(JSON.stringify(P()));
  ltWrite(d, 'sample.items.0', 'Прва');
  ltWrite(d, 'sample.items.1', 'Втора');
  ltWrite(d, 'sample.items.0', '');
  assert.deepEqual(d.sample.items, ['Втора']);
  assert.equal(ltWrite(d, 'sample.items.5', 'Шеста'), false);
});

test('ltWrite refuses paths a pack does not have and keys that would reach a prototype', () => {
  const d = JSON.parse(JSON.stringify(P()));
  const before = JSON.stringify(d);
  const refused = [
    'words.__proto__', 'words.total2', 'words', 'date.__proto__.x', 'date.months.12', 'date.months.x',
    'sample.__proto__.name', 'sample.person.__proto__', 'sample.person.email', 'templates.__proto__.name',
    'templates.constructor.name', 'templates.x.prototype', 'templates.x.words.__proto__',
    'templates.x.fields.constructor.label', 'templates.x.settings.__proto__.default', 'templates.x.fields.a.colour',
    '__proto__.polluted', 'format', 'code',
  ];
  for (const path of refused) assert.equal(ltWrite(d, path, 'x'), false, path);
  assert.equal(JSON.stringify(d), before);
  assert.equal({}.polluted, undefined);
  assert.equal({}.name, undefined);
});
