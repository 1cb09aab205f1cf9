// The Languages page as drawn from the state, and the checks of the New language form.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHtml, textOf, walk } from '../shell/html.mjs';

globalThis.document ??= { body: { classList: { contains: () => true } }, getElementById: () => null };

const { S } = await import('../../../ui/src/index/state.js');
const { viewLanguages, viewLanguage } = await import('../../../ui/src/index/screens/languages/view.js');
const { newLanguageProblem } = await import('../../../ui/src/index/screens/languages/actions.js');

const E = globalThis.TarnwickEngine;
const pack = (code, extra) => E.normPack({ format: E.PACK_FORMAT, code, ...extra });
const MK = pack('mk', { name: 'Македонски', english: 'Macedonian', words: { total: 'Вкупно', tax: 'ДДВ' } });

function draw(state) {
  Object.assign(S, { loaded: true, invoices: [], documents: [], clients: [], issuers: [], persons: [], templates: [], languages: [], readyPacks: [MK] }, state);
  const root = parseHtml(String(viewLanguages()));
  const acts = [...walk(root)].filter((n) => n.attrs['data-act']).map((n) => `${n.attrs['data-act']}:${n.attrs['data-v'] ?? ''}`);
  const note = [...walk(root)].find((n) => n.attrs.id === 'lang-missing');
  return { text: textOf(root).replace(/\s+/g, ''), acts, note: note && textOf(note).replace(/\s+/g, ' ').trim() };
}

test('a language the data uses but lacks is named; a ready one can be added from the note', () => {
  const de = draw({ invoices: [{ language: 'de' }], readyPacks: [] });
  assert.equal(de.note, 'Your data uses de, which is not added here: it prints with English words and dates until it is.');
  assert.ok(!de.acts.some((a) => a.startsWith('lang-add')), 'no ready German pack: no Add button');
  const both = draw({ invoices: [{ language: 'de' }, { language: 'mk' }] });
  assert.match(both.note, /^Your data uses de, Македонски, which are not added here: they print/);
  assert.ok(both.note.includes('Add Македонски'));
  assert.equal(draw({}).note, undefined);
});

test('the added and ready sections with their counts and facts', () => {
  const has = (text, words) => assert.ok(text.includes(words.replace(/\s+/g, '')), words);
  const none = draw({});
  has(none.text, 'Added 1 English Built in Every printed word, dates like Sep 28, 2026');
  has(none.text, 'Ready to add Come with the app');
  assert.ok(none.acts.includes('lang-add:mk'));
  const added = draw({ languages: [MK], invoices: [{ language: 'mk' }], readyPacks: [pack('mk', { words: { total: 'x', subtotal: 'Износ без ДДВ' } })] });
  has(added.text, 'Added 2');
  has(added.text, 'Macedonian · mk · used by 1 invoice and documents');
  has(added.text, 'Words 2 of 51 · dates like 28.09.2026');
  has(added.text, 'The app comes with a newer Македонски: 1 text yours lacks');
  assert.ok(!added.text.includes('Readytoadd'));
  for (const act of ['lang-fill:mk', 'lang-edit:mk', 'lang-export:mk', 'lang-del:mk']) assert.ok(added.acts.includes(act), act);
});

test('the translation page counts words and marks what is missing', () => {
  Object.assign(S, { ldraft: JSON.parse(JSON.stringify(MK)), ltab: 'words', languages: [MK], templates: [] });
  const root = parseHtml(String(viewLanguage()));
  const count = [...walk(root)].find((n) => n.attrs.id === 'lt-count-words');
  assert.equal(textOf(count), '2/51');
  const rows = [...walk(root)].filter((n) => n.tag === 'tr' && n.attrs.class !== undefined);
  assert.equal(rows.filter((r) => r.attrs.class === 'lt-miss').length, 49);
});

test('the New language form checks the code, English, a language added already, then the name', () => {
  S.languages = [MK];
  const cases = [
    [{ name: 'Português', code: 'pt-BR' }, ''],
    [{ name: 'Português', code: 'PT' }, 'The code is two or three small letters, e.g. de.'],
    [{ name: '', code: 'pt_BR' }, 'The code is two or three small letters, e.g. de.'],
    [{ name: 'English', code: 'en' }, 'English is built in.'],
    [{ name: 'x', code: 'mk' }, 'Македонски is added already: translate it from its card.'],
    [{ name: '', code: 'de' }, 'Give its name.'],
  ];
  for (const [entry, message] of cases) assert.equal(newLanguageProblem(entry), message, JSON.stringify(entry));
});
