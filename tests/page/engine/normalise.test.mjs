import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  DEFAULT_ACCENT, MARK_KINDS, blankClient, blankIssuer, blankPerson, documentNeed, normClient,
  normCustom, normDocument, normHex, normI18n, normIds, normIssuer, normMarks, normParty, normPerson,
  template, withI18n,
} from '../../../ui/src/engine/index.js';
import { deepFreeze } from './support.mjs';

test('normParty keeps unknown keys, moves an older address to street and fills texts', () => {
  const cases = [
    [
      'two-line address becomes street',
      { name: 'Acme', address: 'Main St 1\nFloor 2', extra: { a: 1 } },
      { name: 'Acme', extra: { a: 1 }, street: 'Main St 1\nFloor 2', contact: '', city: '', postalCode: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [] },
    ],
    [
      'an existing street wins over address, which is removed',
      { street: 'New 2', address: 'Old 1' },
      { street: 'New 2', name: '', contact: '', city: '', postalCode: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [] },
    ],
    [
      'null fields become empty text; numbers are written out',
      { name: null, postalCode: 1000, city: { x: 1 } },
      { name: '', postalCode: '1000', city: '', street: '', contact: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [] },
    ],
    ['not an object', 'Acme', { street: '', name: '', contact: '', city: '', postalCode: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [] }],
  ];
  for (const [name, input, want] of cases) assert.deepEqual(normParty(input), want, name);
});

test('normIds keeps entries with a label or a value, as text', () => {
  assert.deepEqual(
    normIds([{ label: 'VAT', value: 'MK1' }, { label: '', value: '' }, { value: 12345 }, null, 'x', { label: 'EORI' }]),
    [{ label: 'VAT', value: 'MK1' }, { label: '', value: '12345' }, { label: 'EORI', value: '' }],
  );
  assert.deepEqual(normIds({ label: 'x' }), []);
});

test('normI18n keeps valid languages with known, non-blank keys', () => {
  const cases = [
    ['en refused, blank-only language dropped, script subtag refused', { en: { name: 'A' }, mk: { name: '   ' }, 'sr-Latn': { name: 'B' } }, {}],
    ['unknown keys dropped, texts cut to 300 and not trimmed', { mk: { name: ' Акме ', street: 's'.repeat(350), foo: 'x', bankName: 'Банка' } }, { mk: { name: ' Акме ', street: 's'.repeat(300), bankName: 'Банка' } }],
    ['not an object', ['mk'], {}],
  ];
  for (const [name, input, want] of cases) assert.deepEqual(normI18n(input), want, name);
  const many = Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`l${String.fromCharCode(97 + (i % 26))}${String.fromCharCode(97 + Math.floor(i / 26))}`, { name: 'x' }]));
  assert.equal(Object.keys(normI18n(many)).length, 30, 'at most 30 languages');
});

test('withI18n sets or removes i18n', () => {
  assert.deepEqual(withI18n({ a: 1, i18n: { old: 1 } }, { i18n: { en: { name: 'x' } } }), { a: 1 });
  assert.deepEqual(withI18n({}, { i18n: { de: { city: 'Wien' } } }), { i18n: { de: { city: 'Wien' } } });
});

test('normHex', () => {
  const cases = [['#abc', '#AABBCC'], ['abc', '#AABBCC'], [' #2f8de4 ', '#2F8DE4'], ['blue', ''], ['#abcd', ''], ['', ''], [null, ''], [123, '']];
  for (const [input, want] of cases) assert.equal(normHex(input), want, String(input));
});

test('template resolves the design, accent, mark and settings of an owner', () => {
  const cases = [
    ['layout minimal without id', { layout: 'minimal' }, { id: 'builtin:minimal', accent: DEFAULT_ACCENT, mark: true }],
    ['unknown layout', { layout: 'fancy' }, { id: 'builtin:classic', accent: DEFAULT_ACCENT, mark: true }],
    ['a layout named like an object key', { layout: 'constructor' }, { id: 'builtin:classic', accent: DEFAULT_ACCENT, mark: true }],
    ['id wins over layout', { id: 'tpl-9', layout: 'minimal' }, { id: 'tpl-9', accent: DEFAULT_ACCENT, mark: true }],
    ['short accent', { id: 'x', accent: '#abc' }, { id: 'x', accent: '#AABBCC', mark: true }],
    ['named accent', { id: 'x', accent: 'blue' }, { id: 'x', accent: '#2F8DE4', mark: true }],
    ['only false hides the mark', { id: 'x', mark: 0 }, { id: 'x', accent: DEFAULT_ACCENT, mark: true }],
    ['mark false', { id: 'x', mark: false }, { id: 'x', accent: DEFAULT_ACCENT, mark: false }],
    ['custom kept when something is left', { id: 'x', custom: { a: { s: 1 }, b: {} } }, { id: 'x', accent: DEFAULT_ACCENT, mark: true, custom: { a: { s: 1 } } }],
  ];
  for (const [name, t, want] of cases) assert.deepEqual(template({ template: t }), want, name);
  assert.deepEqual(template(null), { id: 'builtin:classic', accent: DEFAULT_ACCENT, mark: true }, 'no owner');
});

test('normCustom keeps booleans, finite numbers and short texts', () => {
  const t301 = 'x'.repeat(301);
  assert.deepEqual(normCustom({ tpl: { a: true, b: 3, c: t301, d: [1], e: 'x'.repeat(300), f: null } }), { tpl: { a: true, b: 3, e: 'x'.repeat(300) } });
  const ids = Object.fromEntries(Array.from({ length: 120 }, (_, i) => [`t${i}`, { s: i }]));
  assert.equal(Object.keys(normCustom(ids)).length, 100, 'first 100 templates');
  const settings = Object.fromEntries(Array.from({ length: 70 }, (_, i) => [`s${i}`, i]));
  assert.equal(Object.keys(normCustom({ t: settings }).t).length, 60, 'first 60 settings');
  assert.deepEqual(normCustom({ t: ['a'] }), {}, 'a list is not a settings object');
});

test('blank records', () => {
  const iss = blankIssuer();
  assert.equal(iss.thanks, 'Thank you for the business!');
  assert.deepEqual([iss.currency, iss.taxRate, iss.termsDays, iss.numberFormat], ['EUR', 0, 14, '{n}-{yyyy}']);
  assert.deepEqual(iss.template, { id: 'builtin:modern', accent: '#2F8DE4', mark: false });
  assert.equal(iss.emailBody, 'Hello,\n\nPlease find attached invoice {number} for {total}, due on {due}.\n\nKind regards,\n{issuer}');
  assert.ok(iss.id && iss.id !== blankIssuer().id, 'each blank issuer gets its own id');
  const c = blankClient();
  assert.ok(Object.values(c).every((v) => v === '' || (Array.isArray(v) && v.length === 0)), 'every client field empty');
  const p = blankPerson('iss-1');
  assert.equal(p.issuerId, 'iss-1');
  assert.ok(p.id, 'a blank person gets an id');
});

test('normIssuer keeps every key, null included, and resolves the template', () => {
  const iss = normIssuer({ id: 'a', name: 'Acme', currency: null, custom1: 'keep', bank: { iban: 'MK07' }, template: { layout: 'minimal', accent: '#abc' }, language: 'sr-Latn', i18n: { mk: { name: 'Акме' } } });
  assert.equal(iss.currency, null, 'a null of the input replaces the default');
  assert.equal(iss.custom1, 'keep');
  assert.deepEqual(iss.bank, { name: '', address: '', iban: 'MK07', swift: '' });
  assert.deepEqual(iss.template, { id: 'builtin:minimal', accent: '#AABBCC', mark: false });
  assert.equal('language' in iss, false, 'an invalid language is removed');
  assert.deepEqual(iss.i18n, { mk: { name: 'Акме' } });
  assert.equal(iss.termsDays, 14, 'defaults fill what is missing');
  const cases = [
    ['missing id gets one', {}, false, (i) => typeof i.id === 'string' && i.id.length > 8, true],
    ['empty id gets one', { id: '' }, false, (i) => i.id !== '', true],
    ['absent mark of a version-1 company shows the mark', { template: {} }, true, (i) => i.template.mark, true],
    ['null mark of a version-1 company shows the mark', { template: { mark: null } }, true, (i) => i.template.mark, true],
    ['absent mark otherwise hides it', { template: {} }, false, (i) => i.template.mark, false],
    ['an explicit mark beats legacy', { template: { mark: false } }, true, (i) => i.template.mark, false],
    ['no template object resolves to classic', {}, false, (i) => i.template.id, 'builtin:classic'],
    ['valid language kept', { language: 'de-AT' }, false, (i) => i.language, 'de-AT'],
  ];
  for (const [name, input, legacy, get, want] of cases) assert.deepEqual(get(normIssuer(input, legacy)), want, name);
});

test('normClient', () => {
  const c = normClient({ name: 'B', address: 'Line 1\nLine 2', language: 'xx-yy', notes: null, extra: 1 });
  assert.equal(c.street, 'Line 1\nLine 2');
  assert.equal('address' in c, false);
  assert.equal('language' in c, false);
  assert.equal(c.notes, '');
  assert.equal(c.extra, 1, 'unknown keys stay');
  assert.equal(normClient({ language: 'mk' }).language, 'mk');
});

test('normPerson: party fields without contact, texts filled, an id', () => {
  const p = normPerson({ name: 'Ана', contact: 'x', address: 'Улица 1', language: 'mk', position: null });
  assert.equal(p.street, 'Улица 1');
  assert.equal('contact' in p, false);
  assert.equal('address' in p, false);
  assert.deepEqual([p.position, p.idNo, p.email, p.phone, p.notes, p.issuerId], ['', '', '', '', '', '']);
  assert.ok(p.id);
  assert.equal(p.language, 'mk', 'other keys stay as they are');
  assert.equal(normPerson({ id: 'keep' }).id, 'keep');
});

test('normMarks checks signature and stamp spots', () => {
  const png = 'data:image/png;base64,iVBORw0KGgo=';
  const media = 'media:' + 'a'.repeat(32);
  const cases = [
    ['page kept within 0 to 200', { page: 350 }, (m) => m.page, 200],
    ['negative page', { page: -3 }, (m) => m.page, 0],
    ['fractional page rounded down', { page: 2.9 }, (m) => m.page, 2],
    ['tiny width raised to 12', { w: 5 }, (m) => m.w, 12],
    ['unreadable width becomes 150', { w: 'abc' }, (m) => m.w, 150],
    ['zero height becomes 50', { h: 0 }, (m) => m.h, 50],
    ['huge height cut to 800', { h: 5000 }, (m) => m.h, 800],
    ['positions rounded to cents', { x: 10.005, y: '7.125' }, (m) => [m.x, m.y], [10.01, 7.13]],
    ['library image', { src: media }, (m) => m.src, media],
    ['drawn PNG', { src: png }, (m) => m.src, png],
    ['JPEG data URL refused', { src: 'data:image/jpeg;base64,/9j/' }, (m) => m.src, ''],
    ['web address refused', { src: 'https://example.com/s.png' }, (m) => m.src, ''],
    ['PNG of 800000 characters refused', { src: png.slice(0, 22) + 'A'.repeat(800000 - 22) }, (m) => m.src, ''],
    ['PNG just under 800000 characters kept', { src: png.slice(0, 22) + 'A'.repeat(799999 - 22) }, (m) => m.src.length, 799999],
    ['PNG with characters outside base64 refused', { src: png + '"><x' }, (m) => m.src, ''],
    ['library reference of 31 digits refused', { src: media.slice(0, -1) }, (m) => m.src, ''],
    ['library reference in capitals refused', { src: 'media:' + 'A'.repeat(32) }, (m) => m.src, ''],
    ['unreadable page is page 0', { page: 'two' }, (m) => m.page, 0],
    ['unreadable height becomes 50', { h: 'abc' }, (m) => m.h, 50],
    ['tiny height raised to 8', { h: 3 }, (m) => m.h, 8],
    ['width over 600 cut', { w: 600.004 }, (m) => m.w, 600],
    ['stamp keeps its kind', { kind: 'stamp' }, (m) => m.kind, 'stamp'],
    ['id cut to 40', { id: 'i'.repeat(50) }, (m) => m.id.length, 40],
    ['missing id gets one', {}, (m) => m.id.length > 8, true],
  ];
  for (const [name, extra, get, want] of cases) {
    assert.deepEqual(get(normMarks([{ kind: 'signature', ...extra }])[0]), want, name);
  }
  assert.deepEqual(MARK_KINDS, ['signature', 'stamp']);
  const many = Array.from({ length: 25 }, (_, i) => ({ kind: i % 2 ? 'stamp' : 'initials', id: `m${i}` }));
  assert.equal(normMarks([...many, ...many]).length, 20, 'at most 20 spots of known kinds');
  assert.equal(normMarks(many).length, 12, 'other kinds are dropped');
  const kept = normMarks([...many, ...many, ...many]).map((m) => m.id);
  assert.deepEqual(kept, [...many, ...many].filter((m) => m.kind === 'stamp').slice(0, 20).map((m) => m.id), 'the first 20 in order');
  assert.deepEqual(normMarks('x'), []);
});

test('normDocument', () => {
  const cases = [
    ['old per-language type id: mk', { typeId: 'builtin:doc-letter-mk' }, (d) => [d.typeId, d.language], ['builtin:doc-letter', 'mk']],
    ['old per-language type id: en has no language', { typeId: 'builtin:doc-letter-en' }, (d) => [d.typeId, 'language' in d], ['builtin:doc-letter', false]],
    ['an own language beats the old id', { typeId: 'builtin:doc-letter-mk', language: 'de' }, (d) => d.language, 'de'],
    ['a number field stays a number', { fields: { amount: 12.5 } }, (d) => d.fields.amount, 12.5],
    ['true becomes "true"', { fields: { ok: true } }, (d) => d.fields.ok, 'true'],
    ['null becomes ""', { fields: { x: null } }, (d) => d.fields.x, ''],
    ['long text cut to 20000', { fields: { t: 'x'.repeat(25000) } }, (d) => d.fields.t.length, 20000],
    ['bad field ids dropped', { fields: { '1x': 'a', 'ok-id': 'b', 'has space': 'c' } }, (d) => d.fields, { 'ok-id': 'b' }],
    ['unknown status becomes draft', { status: 'sent' }, (d) => d.status, 'draft'],
    ['final stays', { status: 'final' }, (d) => d.status, 'final'],
    ['items recomputed to cents', { items: [{ desc: 'a', qty: '3', rate: 1.45 }] }, (d) => d.items, [{ desc: 'a', qty: 3, rate: 1.45, amount: 4.35 }]],
    ['no items key without items', {}, (d) => 'items' in d, false],
    ['no marks key without spots', { marks: [] }, (d) => 'marks' in d, false],
    ['missing texts become empty', { title: null }, (d) => [d.title, d.number, d.body, d.currency, d.taxRate], ['', '', '', '', 0]],
    ['an id is kept', { id: 'doc-1' }, (d) => d.id, 'doc-1'],
  ];
  for (const [name, input, get, want] of cases) assert.deepEqual(get(normDocument(input)), want, name);
  const fields = Object.fromEntries(Array.from({ length: 201 }, (_, i) => [`f${i}`, 'x']));
  assert.equal(Object.keys(normDocument({ fields }).fields).length, 200, 'the 201st field key is dropped');
});

test('normDocument makes party references and snapshots again', () => {
  const d = normDocument({
    fields: {
      employee: { kind: 'person', ref: 7, snap: { name: 'Ана', email: 'a@b', notes: 'n', ids: [{ label: '', value: '' }] } },
      client: { kind: 'client', ref: 'c1' },
      other: { kind: 'robot', ref: 'x' },
    },
    issuer: { name: 'Acme', currency: 'EUR', logo: 'data:image/png;base64,AAAA' },
  });
  assert.deepEqual(d.fields.employee, {
    kind: 'person', ref: '7',
    snap: { name: 'Ана', position: '', idNo: '', street: '', city: '', postalCode: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [] },
  });
  assert.deepEqual(d.fields.client, { kind: 'client', ref: 'c1', snap: null });
  assert.equal('other' in d.fields, false, 'an object that is no party reference is dropped');
  assert.equal('currency' in d.issuer, false, 'the frozen issuer is a snapshot');
  assert.equal('logo' in d.issuer, false);
});

test('documentNeed', () => {
  const cases = [[null, 'write'], [{ status: 'draft' }, 'write'], [{ status: 'final' }, 'editIssued']];
  for (const [saved, want] of cases) assert.equal(documentNeed(saved), want);
});

test('normalisers leave their argument unchanged', () => {
  const input = deepFreeze({
    id: 'x', name: 'N', address: 'A', contact: 'C', template: { layout: 'modern', custom: { t: { a: 1 } } },
    bank: { iban: 'I' }, ids: [{ label: 'L', value: 'V' }], i18n: { mk: { name: 'Н' } }, language: 'mk',
    typeId: 'builtin:doc-letter-mk', fields: { a: { kind: 'person', ref: 'p', snap: { name: 'P' } } },
    marks: [{ kind: 'stamp' }], items: [{ qty: 1, rate: 2 }],
  });
  const copy = JSON.parse(JSON.stringify(input));
  for (const fn of [normParty, normIssuer, normClient, normPerson, normDocument, (x) => template(x), (x) => normMarks(x.marks)]) {
    fn(input);
    assert.deepEqual(input, copy, fn.name);
  }
});

test('keys named __proto__, constructor and prototype never reach a prototype', () => {
  const hostile = JSON.parse(`{
    "__proto__": {"polluted": true}, "constructor": {"prototype": {"polluted": true}}, "prototype": {"polluted": true},
    "name": "Evil",
    "bank": {"__proto__": {"polluted": true}},
    "template": {"id": "x", "custom": {"__proto__": {"polluted": true}, "t": {"__proto__": {"polluted": true}, "ok": 1}}},
    "i18n": {"__proto__": {"name": "x"}, "mk": {"__proto__": {"polluted": true}, "name": "Н"}},
    "ids": [{"__proto__": {"polluted": true}, "label": "a", "value": "b"}],
    "extra": {"nested": {"__proto__": {"polluted": true}}},
    "fields": {"__proto__": "x", "constructor": "y", "a": 1},
    "marks": [{"__proto__": {"polluted": true}, "kind": "stamp"}]
  }`);
  const results = [normParty(hostile), normIssuer(hostile), normClient(hostile), normPerson(hostile), normDocument(hostile), template(hostile)];
  for (const r of results) {
    const seen = [];
    const walk = (v) => {
      if (v === null || typeof v !== 'object') return;
      assert.ok([Object.prototype, Array.prototype].includes(Object.getPrototypeOf(v)), 'plain prototypes only');
      assert.equal(v.polluted, undefined);
      for (const key of ['__proto__', 'constructor', 'prototype']) assert.equal(Object.hasOwn(v, key), false, `no own ${key}`);
      seen.push(v);
      Object.values(v).forEach(walk);
    };
    walk(r);
    assert.ok(seen.length > 0);
  }
  assert.equal({}.polluted, undefined, 'Object.prototype untouched');
  assert.equal(normIssuer(hostile).template.custom.t.ok, 1, 'valid data next to hostile keys stays');
});
