import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  LANG_RE, PACK_FORMAT, WORDS, langName, languages, normLang, normPack, normPacks, normWords,
  pack, packTemplate, packs, setPacks, words, wordsDone, fillPack,
} from '../../../ui/src/engine/index.js';

const P = (extra) => ({ format: PACK_FORMAT, code: 'mk', ...extra });
const MONTHS = ['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX', 'X', 'XI', 'XII'];

test('there are 51 printed words', () => {
  assert.equal(Object.keys(WORDS).length, 51);
  assert.equal(WORDS.pageOf, 'Page {n} of {N}');
});

test('language codes', () => {
  const cases = [['mk', true], ['sr', true], ['de-AT', true], ['deu', true], ['MK', false], ['sr-Latn', false], ['d', false], ['de-at', false], ['de-AT ', false]];
  for (const [code, ok] of cases) assert.equal(LANG_RE.test(code), ok, code);
  assert.equal(normLang('de-AT'), 'de-AT');
  assert.equal(normLang('EN-gb'), '');
  assert.equal(normLang(7), '');
});

test('normPack refuses what is not a pack', () => {
  const cases = [
    ['code en', P({ code: 'en' })],
    ['upper-case code', P({ code: 'MK' })],
    ['script subtag', P({ code: 'sr-Latn' })],
    ['wrong format tag', P({ format: 'other' })],
    ['no format', { code: 'mk' }],
    ['code not text', P({ code: 12 })],
    ['not an object', 'mk'],
    ['a list', [P()]],
    ['null', null],
  ];
  for (const [name, v] of cases) assert.equal(normPack(v), null, name);
  assert.equal(normPack(P({ code: 'de-AT' })).code, 'de-AT');
});

test('normPack fills defaults and keeps the known keys in order', () => {
  assert.deepEqual(normPack(P({ version: 7, extra: 1 })), {
    format: 'tarnwick-language', version: 1, code: 'mk', name: 'mk', english: '', author: '',
    date: { order: 'dmy', sep: '.', style: 'numeric' },
    words: {}, sample: { person: {}, client: {}, items: [] }, templates: {},
  });
});

test('normPack checks names and dates', () => {
  const cases = [
    ['name trimmed', { name: '  Македонски ' }, (p) => p.name, 'Македонски'],
    ['name cut to 60', { name: 'x'.repeat(80) }, (p) => p.name.length, 60],
    ['blank name becomes the code', { name: '   ' }, (p) => p.name, 'mk'],
    ['author cut to 120', { author: 'a'.repeat(200) }, (p) => p.author.length, 120],
    ['unknown order becomes dmy', { date: { order: 'ydm' } }, (p) => p.date.order, 'dmy'],
    ['known separator', { date: { sep: '. ' } }, (p) => p.date.sep, '. '],
    ['unknown separator becomes a point', { date: { sep: ',' } }, (p) => p.date.sep, '.'],
    [
      'long with 11 month names becomes numeric and loses them',
      { date: { style: 'long', months: MONTHS.slice(0, 11) } }, (p) => p.date, { order: 'dmy', sep: '.', style: 'numeric' },
    ],
    ['a blank month name drops the months', { date: { style: 'long', months: [...MONTHS.slice(0, 11), ' '] } }, (p) => p.date.months, undefined],
    ['long with twelve names', { date: { style: 'long', months: MONTHS } }, (p) => p.date.style, 'long'],
    ['months without long style stay numeric', { date: { months: MONTHS } }, (p) => [p.date.style, p.date.months.length], ['numeric', 12]],
    ['month names trimmed and cut to 30', { date: { months: [' ' + 'm'.repeat(40), ...MONTHS.slice(1)] } }, (p) => p.date.months[0], 'm'.repeat(30)],
  ];
  for (const [name, extra, get, want] of cases) assert.deepEqual(get(normPack(P(extra))), want, name);
});

test('normPack keeps only the printed words it knows', () => {
  const p = normPack(P({ words: { total: '  Вкупно ', total2: 'x', tax: '   ', due: 'd'.repeat(250), invoice: 5 } }));
  assert.deepEqual(p.words, { due: 'd'.repeat(200), total: 'Вкупно' });
});

test('normPack checks sample data', () => {
  const p = normPack(P({
    sample: {
      person: { name: ' Ана ', idNo: '', city: 'Скопје', email: 'x@y' },
      client: { name: 'Фирма', street: 's'.repeat(300) },
      items: ['a', ' ', 'b', 'c', 'd', 'e', 'f'],
    },
  }));
  assert.deepEqual(p.sample, {
    person: { name: 'Ана', city: 'Скопје' },
    client: { name: 'Фирма', street: 's'.repeat(200) },
    items: ['a', 'b', 'c', 'd'],
  });
});

test('normPack checks the texts of templates', () => {
  const long = 'x'.repeat(400);
  const p = normPack(P({
    templates: {
      'builtin:classic': {
        name: ' Класичен ', title: long, description: '', numberFormat: 'Ф-{n}',
        words: { thanks: 'Благодариме', '9bad': 'x', blank: ' ' },
        settings: { footer: { default: 'подножје' }, 'bad id': { default: 'x' }, size: { default: 3 } },
        body: '  <p>Текст</p>  ',
        fields: {
          employee: { label: ' Вработен ', hint: '', options: ['a', ''], default: '  ' },
          hours: { options: ['полно', 'скратено'], default: 40 },
          empty: { label: '  ' },
        },
        unknown: 'dropped',
      },
      'builtin:nothing': { name: '   ' },
      'builtin:not-object': 'text',
      ['t'.repeat(121)]: { name: 'too long an id' },
    },
  }));
  assert.deepEqual(p.templates, {
    'builtin:classic': {
      name: 'Класичен', title: 'x'.repeat(300), numberFormat: 'Ф-{n}',
      words: { thanks: 'Благодариме' },
      settings: { footer: { default: 'подножје' } },
      body: '  <p>Текст</p>  ',
      fields: { employee: { label: 'Вработен' }, hours: { options: ['полно', 'скратено'], default: 40 } },
    },
  });
});

test('normWords keeps identifier keys with text, from the first max keys', () => {
  assert.deepEqual(normWords({ a: ' x ', _b: 'y', c: '  ', d: 5, e: 'z'.repeat(400) }), { a: ' x ', e: 'z'.repeat(300) });
  assert.deepEqual(normWords({ a: '1', b: '2', c: '3' }, 2), { a: '1', b: '2' });
  assert.deepEqual(normWords(['x']), {});
});

test('normPacks keeps one pack per code, the later one, sorted by code', () => {
  const list = normPacks([P({ code: 'sr', name: 'old' }), 'junk', P({ code: 'de' }), P({ code: 'sr', name: 'new' }), null]);
  assert.deepEqual(list.map((p) => [p.code, p.name]), [['de', 'de'], ['sr', 'new']]);
  assert.deepEqual(normPacks('not a list'), []);
});

test('installed packs drive the language lists and names', () => {
  setPacks([P({ code: 'mk', name: 'Македонски' }), P({ code: 'de', name: 'Deutsch' }), { format: 'x' }]);
  try {
    assert.deepEqual(packs().map((p) => p.code), ['de', 'mk']);
    assert.deepEqual(languages(), [
      { code: 'en', name: 'English' }, { code: 'de', name: 'Deutsch' }, { code: 'mk', name: 'Македонски' },
    ]);
    const names = [['en', 'English'], ['', 'English'], [undefined, 'English'], ['mk', 'Македонски'], ['fr', 'fr']];
    for (const [code, want] of names) assert.equal(langName(code), want, `langName(${code})`);
    assert.equal(pack('fr'), null);
    assert.equal(pack('constructor'), null);
    setPacks([P({ code: 'fr' })]);
    assert.deepEqual(packs().map((p) => p.code), ['fr'], 'setPacks replaces every pack');
  } finally {
    setPacks([]);
  }
});

test('packTemplate shares the text of a hand-written design with its block-made twin', () => {
  const classic = { name: 'Класичен', words: { a: 'A1', b: 'B1' }, settings: { s1: { default: '1' }, s2: { default: '2' } }, fields: { f: { label: 'F1' } } };
  const blocks = { title: 'Блокови', words: { b: 'B2' }, settings: { s2: { default: 'X' } }, fields: { g: { label: 'G' } } };
  const cases = [
    ['only the twin is translated', { 'builtin:classic': classic }, 'builtin:classic-blocks', classic],
    ['bare ids work too', { classic }, 'builtin:classic-blocks', classic],
    [
      'both: words and settings merged, other keys whole from the own text',
      { 'builtin:classic': classic, 'builtin:classic-blocks': blocks }, 'builtin:classic-blocks',
      {
        name: 'Класичен', title: 'Блокови', words: { a: 'A1', b: 'B2' },
        settings: { s1: { default: '1' }, s2: { default: 'X' } }, fields: { g: { label: 'G' } },
      },
    ],
    ['a plain design uses its own text', { 'builtin:classic': classic, 'builtin:classic-blocks': blocks }, 'builtin:classic', classic],
    ['an untranslated design has none', { 'builtin:classic': classic }, 'builtin:modern', null],
  ];
  for (const [name, templates, id, want] of cases) {
    setPacks([P({ templates })]);
    try {
      assert.deepEqual(packTemplate('mk', id), want, name);
    } finally {
      setPacks([]);
    }
  }
  assert.equal(packTemplate('mk', 'builtin:classic'), null, 'no installed pack');
});

test('words: English, then the template words, then the pack, then the pack for that template', () => {
  setPacks([P({ words: { total: 'Вкупно', tax: 'ДДВ' }, templates: { 'builtin:doc-delivery': { words: { tax: 'Данок', receivedBy: 'Примил' } } } })]);
  try {
    const own = { receivedBy: 'Received by', total: 'Sum' };
    const w = words('mk', 'builtin:doc-delivery', own);
    assert.equal(w.total, 'Вкупно', "a pack's general word beats the template's own English word");
    assert.equal(w.tax, 'Данок', "the pack's word for the template beats its general word");
    assert.equal(w.receivedBy, 'Примил');
    assert.equal(w.due, 'Due', 'a word the pack lacks prints in English');
    assert.equal(words('mk', 'builtin:classic', own).tax, 'ДДВ', "a template's words stay with that template");
    const en = words('fr', 'builtin:doc-delivery', own);
    assert.deepEqual([en.total, en.receivedBy, en.invoice], ['Sum', 'Received by', 'Invoice'], 'no pack: English and own words');
  } finally {
    setPacks([]);
  }
});

test('wordsDone is the share of printed words a pack translates', () => {
  const half = Object.fromEntries(Object.keys(WORDS).slice(0, 17).map((k) => [k, 'x']));
  assert.equal(wordsDone(normPack(P({ words: half }))), 17 / 51);
  assert.equal(wordsDone(normPack(P({ words: { ...WORDS } }))), 1);
  assert.equal(wordsDone(null), 0);
});

const READY = P({
  name: 'Македонски', english: 'Macedonian', author: 'Tarnwick',
  date: { order: 'dmy', sep: '.', style: 'long', months: MONTHS },
  words: { total: 'Вкупно', date: 'Датум', tax: 'ДДВ' },
  templates: { 'builtin:doc-quote': { name: 'Понуда', fields: { valid: { label: 'Важи до', options: ['а', 'б'] } } } },
});

test('fillPack takes what the installed pack lacks and keeps its own translations', () => {
  const installed = P({
    name: 'Mine', author: 'Me', date: { order: 'ymd', sep: '-' },
    words: { total: '', date: 'Дата' },
    templates: { 'builtin:doc-quote': { title: 'Моја понуда' } },
  });
  const { pack: filled, added } = fillPack(installed, READY);
  assert.equal(filled.words.total, 'Вкупно', 'a blank word is taken');
  assert.equal(filled.words.tax, 'ДДВ', 'a missing word is taken');
  assert.equal(filled.words.date, 'Дата', 'its own word stays');
  assert.deepEqual(filled.date, READY.date, 'without month names the whole date is the ready one');
  assert.deepEqual([filled.name, filled.author, filled.english], ['Mine', 'Me', 'Macedonian']);
  assert.deepEqual(filled.templates['builtin:doc-quote'], {
    name: 'Понуда', title: 'Моја понуда', fields: { valid: { label: 'Важи до', options: ['а', 'б'] } },
  });
  // english; total, tax; twelve months, order, separator, style; the template's name, label, two options.
  assert.equal(added, 1 + 2 + 12 + 3 + 1 + 3);
});

test('fillPack changes nothing across languages, for non-packs, or when nothing is missing', () => {
  const de = P({ code: 'de', words: { total: 'Summe' } });
  assert.deepEqual(fillPack(de, READY), { pack: normPack(de), added: 0 });
  assert.deepEqual(fillPack(null, READY), { pack: null, added: 0 });
  assert.deepEqual(fillPack(READY, { format: 'other' }), { pack: normPack(READY), added: 0 });
  assert.equal(fillPack(READY, READY).added, 0);
});

test('a pack with 10,000 words keeps the printed words and a template\'s first 200', () => {
  const many = Object.fromEntries(Array.from({ length: 10000 }, (_, i) => [`w${i}`, `word ${i}`]));
  const p = normPack(P({ words: { ...many, total: 'Вкупно' }, templates: { 'builtin:classic': { words: many } } }));
  assert.deepEqual(p.words, { total: 'Вкупно' });
  assert.equal(Object.keys(p.templates['builtin:classic'].words).length, 200);
});

test('keys that would reach a prototype never leave normPack or fillPack', () => {
  const text = '{"format":"tarnwick-language","code":"mk","words":{"__proto__":{"x":1},"total":"Вкупно"},'
    + '"templates":{"__proto__":{"name":"x"},"constructor":{"name":"y"},"builtin:classic":{"words":{"__proto__":"z","constructor":"c","sum":"Збир"},'
    + '"settings":{"__proto__":{"default":"d"}},"fields":{"constructor":{"label":"l"}}}}}';
  const raw = JSON.parse(text);
  for (const p of [normPack(raw), fillPack(raw, raw).pack, fillPack(P(), raw).pack]) {
    assert.deepEqual(Object.keys(p.templates), ['builtin:classic']);
    assert.deepEqual(p.templates['builtin:classic'], { words: { sum: 'Збир' } });
    assert.equal(Object.getPrototypeOf(p.templates), Object.prototype);
  }
  assert.equal({}.x, undefined);
  assert.equal({}.name, undefined);
});
