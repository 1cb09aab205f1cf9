import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { docContext, docMetaIn, normMeta } from '../../../ui/src/templates/index.js';

const E = globalThis.TarnwickEngine;
const PACK = {
  format: E.PACK_FORMAT, code: 'de', name: 'Deutsch', date: { order: 'dmy', sep: '.' },
  templates: {
    'builtin:doc-quote': {
      name: 'Angebot', title: 'ANGEBOT', description: 'Ein Angebot',
      fields: {
        size: { label: 'Größe', options: ['S', 'M'] },
        note: { label: 'Notiz', hint: 'kurz', default: 'Hallo' },
        count: { default: 'viele' },
        amount: { default: '7.5' },
        client: { label: 'Kunde', default: 'x' },
      },
      body: '<p>{{fields.note}}</p>',
    },
  },
};
const TYPE = {
  type: 'Quote', title: 'QUOTE', numberFormat: 'Q-{n}', items: true, body: '<p>Dear {{fields.client.name}}, {{fields.note}}</p>',
  fields: [
    { id: 'client', type: 'client', label: 'Client', required: true },
    { id: 'size', type: 'choice', label: 'Size', options: ['S', 'M', 'L'] },
    { id: 'note', type: 'longtext', label: 'Note', default: 'Hi\nthere' },
    { id: 'count', type: 'number', label: 'Count', default: 3 },
    { id: 'amount', type: 'amount', label: 'Amount' },
    { id: 'since', type: 'date', label: 'Since' },
    { id: 'who', type: 'person', label: 'Who' },
  ],
};
const withPack = (f) => () => {
  E.setPacks([PACK]);
  try {
    f();
  } finally {
    E.setPacks([]);
  }
};

test('docMetaIn: the type\'s own language or no pack text gives a copy', withPack(() => {
  const m = docMetaIn(TYPE, 'builtin:doc-quote', 'en');
  assert.equal(m.type, 'Quote');
  assert.equal(m.translated, undefined);
  assert.equal(docMetaIn(TYPE, 'tpl-other', 'de').language, 'de');
  assert.equal(docMetaIn(TYPE, 'tpl-other', 'de').translated, undefined);
  assert.equal(docMetaIn({ ...TYPE, language: 'de' }, 'builtin:doc-quote', 'de').type, 'Quote');
}));

test('docMetaIn: a pack text replaces names, labels and defaults where it fits', withPack(() => {
  const m = docMetaIn(TYPE, 'builtin:doc-quote', 'de');
  assert.deepEqual([m.language, m.translated, m.type, m.title, m.numberFormat, m.body, m.description],
    ['de', true, 'Angebot', 'ANGEBOT', 'Q-{n}', '<p>{{fields.note}}</p>', 'Ein Angebot']);
  const f = Object.fromEntries(m.fields.map((x) => [x.id, x]));
  assert.deepEqual(f.size.options, ['S', 'M', 'L'], 'two options for three keep the three English ones');
  assert.equal(f.size.label, 'Größe');
  assert.deepEqual([f.note.label, f.note.hint, f.note.default], ['Notiz', 'kurz', 'Hallo']);
  assert.equal(f.count.default, 3, 'a default that is not a number keeps the field\'s own');
  assert.equal(f.amount.default, 7.5);
  assert.equal(f.client.default, undefined, 'a client field takes no default');
  assert.equal(f.client.label, 'Kunde');
  assert.equal(TYPE.fields[1].label, 'Size', 'the given meta is not changed');
}));

const META = normMeta({ name: 'Quote', kind: 'document', document: TYPE, settings: [{ id: 'font', type: 'text', default: 'Serif' }], words: { receivedBy: 'Received by' } });
const ISSUER = { id: 'i1', name: 'Acme Ltd', street: 'High St 1', city: 'Bristol', postalCode: 'BS1', currency: 'GBP',
  template: { id: 'builtin:classic', custom: { 'builtin:doc-quote': { font: 'Mono' } } } };
const DOC = {
  typeId: 'builtin:doc-quote', number: 'Q-1', date: '2026-03-05', place: 'Bristol', currency: 'USD', taxRate: 10,
  items: [{ desc: 'Work', qty: 2, rate: 50 }],
  fields: {
    client: { kind: 'client', ref: 'c1', snap: { name: 'Bee Co', street: 'Low Rd 2', city: 'Bath', position: 'x' } },
    amount: '1234.5', since: '2026-01-02', count: '',
  },
};

test('docContext: document, fields written out, labels and the issuer drawn as the type', () => {
  const c = docContext(DOC, ISSUER, META);
  assert.deepEqual(c.document, {
    title: 'QUOTE', number: 'Q-1', date: '2026-03-05', place: 'Bristol', dateText: E.fmtDateIn('2026-03-05', 'en'),
    status: 'draft', language: 'en', currency: 'USD', body: c.document.body,
  });
  assert.equal(c.document.body, '<div class="doc-body"><p>Dear Bee Co, Hi<br>there</p></div>');
  assert.equal(c.fields.amount, E.money(1234.5, 'USD'));
  assert.equal(c.fields.since, E.fmtDateIn('2026-01-02', 'en'));
  assert.equal(c.fields.count, '', 'a value the document holds wins over the default');
  assert.equal(c.fields.note, 'Hi\nthere');
  assert.deepEqual([c.fields.client.name, c.fields.client.address, c.fields.client.has], ['Bee Co', 'Low Rd 2, Bath', true]);
  assert.deepEqual([c.fields.who.name, c.fields.who.has, c.fields.who.position], ['', false, '']);
  assert.equal(c.labels.since, 'Since');
  assert.equal(c.issuer.address, 'High St 1, BS1 Bristol');
  assert.equal(c.settings.font, 'Mono', 'the issuer\'s settings for this type apply');
  assert.equal(c.words.receivedBy, 'Received by');
  assert.deepEqual([c.items.length, c.totals.total], [1, 110]);
});

test('docContext: without items there are no items, totals or currency; the own body wins', () => {
  const meta = normMeta({ kind: 'document', document: { ...TYPE, items: false } });
  const c = docContext({ ...DOC, body: '<p>Own {{document.number}}</p>', title: 'Mine', status: 'final' }, ISSUER, meta);
  assert.equal(c.items, undefined);
  assert.equal(c.totals, undefined);
  assert.equal(c.document.currency, undefined);
  assert.deepEqual([c.document.title, c.document.status, c.document.body], ['Mine', 'final', '<div class="doc-body"><p>Own Q-1</p></div>']);
});

test('docContext: the document is drawn in its language, else the type\'s, with the pack text', withPack(() => {
  const c = docContext({ ...DOC, language: 'de' }, ISSUER, META);
  assert.deepEqual([c.document.language, c.document.title, c.labels.note, c.fields.since], ['de', 'ANGEBOT', 'Notiz', '02.01.2026']);
  assert.equal(c.document.body, '<div class="doc-body"><p>Hallo</p></div>');
  assert.equal(docContext({ typeId: 'x' }, {}, normMeta({ kind: 'document', document: { language: 'de' } })).document.language, 'de');
  assert.equal(docContext(null, null, null).document.language, 'en');
}));
