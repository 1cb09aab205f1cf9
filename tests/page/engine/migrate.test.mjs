import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { DATA_KEYS, dataFileText, migrate } from '../../../ui/src/engine/index.js';
import { deepFreeze, seeded, testSeed, withCountingIds } from './support.mjs';

const FIXTURES = new URL('../../fixtures/engine/', import.meta.url);
const readFixture = (name) => JSON.parse(readFileSync(new URL(name, FIXTURES), 'utf8'));
const withoutFlag = ({ migrated, ...data }) => data;

test('migrate of data that holds nothing gives empty lists', () => {
  const empty = { version: 2, issuers: [], clients: [], invoices: [], documents: [], persons: [], languages: [], migrated: false };
  for (const [name, raw] of [['empty object', {}], ['null', null], ['a number', 5], ['a text', 'x'], ['a list', [1]]]) {
    assert.deepEqual(migrate(raw), empty, name);
  }
});

test('migrate brings data files up to version 2', () => {
  const company = { name: 'Acme', address: 'Main 1' };
  const cases = [
    [
      'version 1: one issuer from the company, mark shown, invoices attached and frozen',
      { company, invoices: [{ number: '1' }, { number: '2' }] },
      (d) => [d.migrated, d.issuers.length, d.issuers[0].id, d.issuers[0].template.mark, d.issuers[0].street,
        d.invoices.map((i) => [i.issuerId, i.issuer.name])],
      [true, 1, 'issuer-1', true, 'Main 1', [['issuer-1', 'Acme'], ['issuer-1', 'Acme']]],
    ],
    ['version 1 with a company id keeps it', { company: { ...company, id: 'co-7' } }, (d) => d.issuers[0].id, 'co-7'],
    ['issuers and company: company ignored', { issuers: [{ id: 'x', name: 'X' }], company }, (d) => [d.migrated, d.issuers.map((i) => i.name)], [false, ['X']]],
    [
      'a stray entry before the real issuer does not become the first issuer',
      { issuers: [null, 5, [], { id: 'real' }], clients: [null, 'x', { id: 'c' }], invoices: [7, { number: '1' }], documents: [{}], persons: [{}] },
      (d) => [d.issuers.map((i) => i.id), d.clients.map((c) => c.id), d.invoices.length, d.invoices[0].issuerId, d.documents[0].issuerId, d.persons[0].issuerId],
      [['real'], ['c'], 1, 'real', 'real', 'real'],
    ],
    ['a company that is not an object is not version 1', { company: 'Acme' }, (d) => [d.migrated, d.issuers.length], [false, 0]],
    [
      'invoice amounts are not recomputed',
      { invoices: [{ items: [{ qty: 2, rate: 3, amount: 7 }], total: 100 }] },
      (d) => [d.invoices[0].items[0].amount, d.invoices[0].total], [7, 100],
    ],
    ['an invoice of an unknown issuer has no frozen issuer', { issuers: [{ id: 'a' }], invoices: [{ issuerId: 'b' }] }, (d) => 'issuer' in d.invoices[0], false],
    ['without issuers invoices keep no issuer id', { invoices: [{ number: '1' }] }, (d) => 'issuerId' in d.invoices[0], false],
    [
      'an absent client gives a snapshot of empty fields',
      { invoices: [{}] }, (d) => d.invoices[0].client,
      { name: '', contact: '', street: '', city: '', postalCode: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [] },
    ],
    [
      'old document type keys: the most used per-language key wins',
      {
        issuers: [{ id: 'a', docNumbers: { 'builtin:doc-letter-mk': 'MK-{n}', 'builtin:doc-letter-en': 'EN-{n}' } }],
        documents: [
          { typeId: 'builtin:doc-letter-en' }, { typeId: 'builtin:doc-letter-en' }, { typeId: 'builtin:doc-letter-en' },
          { typeId: 'builtin:doc-letter-mk' },
        ],
      },
      (d) => d.issuers[0].docNumbers, { 'builtin:doc-letter': 'EN-{n}' },
    ],
    [
      'old document type keys: a plain id beats every old key, on a tie the earlier key wins',
      {
        issuers: [{ id: 'a', docNumbers: { 'builtin:doc-quote-mk': 'A', 'builtin:doc-quote': 'B', 'builtin:doc-nda-de': 'C', 'builtin:doc-nda-sr': 'D' } }],
        documents: [{ typeId: 'builtin:doc-quote-mk' }, { typeId: 'builtin:doc-quote-mk' }],
      },
      (d) => d.issuers[0].docNumbers, { 'builtin:doc-quote': 'B', 'builtin:doc-nda': 'C' },
    ],
  ];
  for (const [name, raw, get, want] of cases) assert.deepEqual(get(migrate(raw)), want, name);
});

test('an invoice entry that is null makes the load fail', () => {
  assert.throws(() => migrate(readFixture('null-invoice-entry.json')), { message: 'Invoice 2 in the data file is empty.' });
});

for (const name of ['v1-company-and-invoices', 'v2-legacy-template-and-doc-type-ids', 'junk-in-every-list']) {
  test(`fixture ${name} migrates to its committed result`, () => {
    const input = deepFreeze(readFixture(`${name}.json`));
    const before = JSON.stringify(input);
    const got = withCountingIds(() => migrate(input));
    const expectedUrl = new URL(`${name}.expected.json`, FIXTURES);
    if (process.env.UPDATE_GOLDEN === '1') writeFileSync(expectedUrl, JSON.stringify(got, null, 2) + '\n');
    assert.deepEqual(got, JSON.parse(readFileSync(expectedUrl, 'utf8')));
    assert.equal(JSON.stringify(input), before, 'the input is unchanged');
    const again = withCountingIds(() => migrate(deepFreeze(JSON.parse(JSON.stringify(got)))));
    assert.deepEqual(withoutFlag(again), withoutFlag(got), 'a second migration changes nothing');
  });
}

test('the result shares no object with the input', () => {
  const input = readFixture('v2-legacy-template-and-doc-type-ids.json');
  const seen = new Set();
  const collect = (v) => {
    if (v && typeof v === 'object') { seen.add(v); Object.values(v).forEach(collect); }
  };
  collect(input);
  const walk = (v) => {
    if (v && typeof v === 'object') { assert.equal(seen.has(v), false); Object.values(v).forEach(walk); }
  };
  walk(migrate(input));
});

test('hostile keys in every list never reach a prototype', () => {
  const raw = JSON.parse(`{
    "__proto__": {"polluted": true},
    "issuers": [{"id": "a", "__proto__": {"polluted": true}, "docNumbers": {"__proto__": {"polluted": true}}}],
    "clients": [{"__proto__": {"polluted": true}, "constructor": {"prototype": {"polluted": true}}}],
    "invoices": [{"__proto__": {"polluted": true}, "items": [{"__proto__": {"polluted": true}}], "issuer": {"__proto__": {"polluted": true}}}],
    "documents": [{"__proto__": {"polluted": true}, "fields": {"__proto__": "x"}}],
    "persons": [{"__proto__": {"polluted": true}}],
    "languages": [{"format": "tarnwick-language", "code": "mk", "__proto__": {"polluted": true},
      "words": {"__proto__": "x"}, "templates": {"__proto__": {"name": "x"}, "t": {"fields": {"__proto__": {"label": "x"}}}}}]
  }`);
  const data = migrate(raw);
  const walk = (v) => {
    if (v === null || typeof v !== 'object') return;
    assert.ok([Object.prototype, Array.prototype].includes(Object.getPrototypeOf(v)));
    assert.equal(v.polluted, undefined);
    assert.equal(Object.hasOwn(v, '__proto__'), false);
    Object.values(v).forEach(walk);
  };
  walk(data);
  assert.equal({}.polluted, undefined);
  assert.equal(data.invoices[0].items.length, 1, 'the rest of the record stays');
});

test('dataFileText writes the seven keys in order with two-space indentation', () => {
  const data = migrate({ issuers: [{ id: 'a', name: 'A' }] });
  const text = dataFileText({ ...data, invoices: undefined, extra: 1 });
  assert.deepEqual(Object.keys(JSON.parse(text)), DATA_KEYS);
  assert.deepEqual(JSON.parse(text).invoices, [], 'a missing collection is written empty');
  assert.ok(text.startsWith('{\n  "version": 2,\n  "issuers": [\n    {\n      "name": "A"'), text.slice(0, 60));
  assert.equal(text.includes('migrated'), false);
});

/** A random workspace in older and current shapes, with the odd broken value. */
function randomWorkspace(rnd) {
  const pick = (list) => list[Math.floor(rnd() * list.length)];
  const maybe = (v) => (rnd() < 0.5 ? v : undefined);
  const n = (max) => Math.floor(rnd() * max);
  const word = () => pick(['Acme', 'Beta', ' Gamma ', '', 'Ω', 'x'.repeat(n(400)), null, 7]);
  const langs = ['mk', 'de-AT', 'en', 'sr-Latn', 'EN', '', undefined];
  const docTypes = ['builtin:doc-letter-mk', 'builtin:doc-letter-en', 'builtin:doc-letter', 'builtin:doc-quote-sr', 'tpl-1'];
  const media = 'media:' + '0123456789abcdef'.repeat(2);
  const party = () => ({
    name: word(), street: maybe(word()), address: maybe('A\nB'), city: maybe(word()), ids: maybe([{ label: word(), value: word() }, null]),
    i18n: maybe({ [pick(langs) || 'mk']: { name: word(), bankName: word(), junk: 1 } }), language: maybe(pick(langs)),
  });
  const issuers = Array.from({ length: n(4) }, (_, i) => ({
    ...party(), id: maybe(`iss-${i}`), bank: maybe({ iban: word() }), logo: maybe(pick([media, 'data:x', ''])),
    template: maybe({ id: maybe(pick(['', 'builtin:modern', 'tpl-1'])), layout: maybe(pick(['classic', 'minimal', 'zzz'])),
      accent: maybe(pick(['#abc', 'abcdef', 'blue', 3])), mark: maybe(pick([true, false, null, 'no'])),
      custom: maybe({ [pick(docTypes)]: { a: pick([1, true, 'x', 'y'.repeat(301), [], media]) }, [pick(docTypes)]: { b: 2 } }) }),
    docNumbers: maybe({ [pick(docTypes)]: 'D-{n}', [pick(docTypes)]: '' }), currency: maybe(pick(['EUR', null])),
  }));
  const invoices = Array.from({ length: n(6) }, (_, i) => ({
    id: `inv-${i}`, issuerId: maybe(pick(['iss-0', 'iss-1', 'zzz', ''])), number: `${i}-2026`,
    issuer: maybe(rnd() < 0.5 ? party() : { ...party(), logo: media, template: { layout: 'minimal' } }),
    client: maybe(party()), language: maybe(pick(langs)), items: [{ qty: n(5), rate: n(100), amount: n(500) }], total: n(1000),
  }));
  const documents = Array.from({ length: n(5) }, (_, i) => (rnd() < 0.1 ? pick([null, 3, 'x']) : {
    id: maybe(`d-${i}`), issuerId: maybe(pick(['iss-0', ''])), typeId: pick(docTypes), language: maybe(pick(langs)),
    status: pick(['draft', 'final', 'x']), fields: { a: word(), b: n(9), p: { kind: pick(['person', 'client', 'x']), ref: 'r', snap: maybe(party()) } },
    items: maybe([{ qty: String(n(9)), rate: '1,005' }]), marks: maybe([{ kind: pick(['stamp', 'signature', 'x']), page: n(300), w: pick([0, 'a', 5, 900]) }]),
    issuer: maybe(party()),
  }));
  const persons = Array.from({ length: n(4) }, (_, i) => (rnd() < 0.1 ? null : { ...party(), id: maybe(`p-${i}`), contact: maybe('c'), issuerId: maybe('iss-0') }));
  const languages = Array.from({ length: n(4) }, () => ({
    format: pick(['tarnwick-language', 'x']), code: pick(langs), name: word(),
    date: { order: pick(['dmy', 'ydm']), style: pick(['long', 'numeric']), months: maybe(Array.from({ length: 12 }, word)) },
    words: { total: word(), bogus: 'x' }, templates: { 'builtin:classic': { name: word(), words: { a: word() } } },
  }));
  const raw = { issuers, clients: Array.from({ length: n(4) }, party), invoices, documents, persons, languages };
  if (rnd() < 0.2) {
    delete raw.issuers;
    raw.company = party();
  }
  return raw;
}

test('migrate run twice changes nothing, on random workspaces', () => {
  const seed = testSeed();
  const rnd = seeded(seed);
  for (let i = 0; i < 300; i++) {
    const raw = deepFreeze(randomWorkspace(rnd));
    const once = migrate(raw);
    const twice = migrate(deepFreeze(JSON.parse(dataFileText(once))));
    assert.deepEqual(withoutFlag(twice), withoutFlag(once), `workspace ${i}, seed ${seed}`);
    assert.equal(twice.migrated, false, `a migrated file is version 2, seed ${seed}`);
  }
});

/** Migrates two fresh copies of raw, one handed over; both must give the same data, key order too. */
function bothWays(raw) {
  const text = JSON.stringify(raw);
  const slow = withCountingIds(() => migrate(JSON.parse(text)));
  const input = JSON.parse(text);
  const fast = withCountingIds(() => migrate(input, { owned: true }));
  return { slow, fast, input };
}

test('a handed-over workspace migrates to exactly what a copied one gives', () => {
  const current = () => withoutFlag(readFixture('v2-legacy-template-and-doc-type-ids.expected.json'));
  const hostile = (v) => JSON.parse(`{"__proto__": {"polluted": true}, "v": ${JSON.stringify(v)}}`);
  const deep = (n) => (n === 0 ? 'x' : { a: deep(n - 1) });
  // Each row puts one field of one record just off its normal form (or, marked keep, leaves it normal).
  const rows = [
    ['already current', () => {}],
    ['invoice: frozen issuer missing though its issuer exists', (d) => { delete d.invoices[0].issuer; }],
    ['invoice: frozen issuer null', (d) => { d.invoices[0].issuer = null; }],
    ['invoice: client snapshot missing', (d) => { delete d.invoices[1].client; }],
    ['invoice: client snapshot one field short', (d) => { delete d.invoices[1].client.duns; }],
    ['invoice: client snapshot keys in another order', (d) => { const { name, contact, ...rest } = d.invoices[1].client; d.invoices[1].client = { contact, name, ...rest }; }],
    ['invoice: client snapshot with an empty identifier', (d) => { d.invoices[1].client.ids = [{ label: '', value: '' }]; }],
    ['invoice: frozen issuer with a lower-case accent', (d) => { d.invoices[0].issuer.template.accent = '#2f8de4'; }],
    ['invoice: frozen issuer with a number as name', (d) => { d.invoices[0].issuer.name = 5; }],
    ['invoice: frozen issuer with an extra key', (d) => { d.invoices[0].issuer.extra = 1; }],
    ['invoice: empty issuer id', (d) => { d.invoices[2].issuerId = ''; }],
    ['invoice: language that is no code', (d) => { d.invoices[2].language = 'english'; }],
    ['invoice: hostile key in a line', (d) => { d.invoices[2].items = [hostile(1)]; }],
    ['invoice: nesting past the copy limit', (d) => { d.invoices[2].extra = deep(120); }],
    ['invoice: unknown issuer and no frozen one (normal)', (d) => { d.invoices[2].issuerId = 'gone'; delete d.invoices[2].issuer; }],
    ['client: number as phone', (d) => { d.clients[0].phone = 5; }],
    ['client: older free-text address', (d) => { d.clients[0].address = 'Old 1'; }],
    ['client: language that is no code', (d) => { d.clients[0].language = 'german'; }],
    ['document: no id', (d) => { delete d.documents[0].id; }],
    ['document: line amount that does not match', (d) => { d.documents.find((x) => x.items).items[0].amount = 999; }],
    ['document: older per-language type id', (d) => { d.documents[0].typeId = 'builtin:doc-letter-mk'; }],
    ['person: contact kept from a client', (d) => { d.persons[0].contact = 'c'; }],
    ['person: no issuer id', (d) => { delete d.persons[0].issuerId; }],
    ['issuer: older per-language number key', (d) => { d.issuers[0].docNumbers = { 'builtin:doc-letter-mk': 'L-{n}' }; }],
  ];
  for (const [name, change] of rows) {
    const raw = current();
    change(raw);
    const { slow, fast } = bothWays(raw);
    assert.deepEqual(fast, slow, name);
    assert.equal(JSON.stringify(fast), JSON.stringify(slow), `${name}: same key order`);
  }
});

test('a handed-over workspace keeps only the records already in normal form', () => {
  const raw = withoutFlag(readFixture('v2-legacy-template-and-doc-type-ids.expected.json'));
  raw.invoices[1].client.duns = 7;
  raw.clients.push({ name: 'No id' });
  const { fast, input } = bothWays(raw);
  const kept = (c) => fast[c].map((r) => input[c].includes(r));
  assert.deepEqual(kept('invoices'), [true, false, true]);
  assert.deepEqual(kept('clients'), [true, false]);
  assert.ok(kept('documents').every(Boolean) && kept('persons').every(Boolean));
});

test('handed-over random workspaces, old and current, migrate as copied ones do', () => {
  const seed = testSeed();
  const rnd = seeded(seed);
  for (let i = 0; i < 200; i++) {
    const raw = randomWorkspace(rnd);
    for (const [form, data] of [['as made', raw], ['current', JSON.parse(dataFileText(migrate(raw)))]]) {
      const { slow, fast } = bothWays(data);
      assert.equal(JSON.stringify(fast), JSON.stringify(slow), `workspace ${i} ${form}, seed ${seed}`);
    }
  }
});

test('a handed-over workspace with snapshots nested far too deep loads as a copied one does', () => {
  // Two invoices with the same hostile frozen issuer: the second is compared with the first.
  const deep = '{"a":'.repeat(50000) + '1' + '}'.repeat(50000);
  const invoice = `{"id":"i","issuerId":"a","issuer":{"name":"A","bank":{"x":${deep}}},"client":{}}`;
  const text = `{"issuers":[{"id":"a"}],"invoices":[${invoice},${invoice}]}`;
  const slow = withCountingIds(() => migrate(JSON.parse(text)));
  const fast = withCountingIds(() => migrate(JSON.parse(text), { owned: true }));
  assert.equal(JSON.stringify(fast), JSON.stringify(slow));
});
