import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanClient, cleanIssuer, issuerKeptReason } from '../../../ui/src/index/rules/party-rules.js';
import { getPath, setPath } from '../../../ui/src/index/rules/paths.js';
import { nextSample, sampleFor } from '../../../ui/src/index/rules/samples.js';
import { newState } from '../../../ui/src/index/state.js';

const E = globalThis.TarnwickEngine;

const draft = (extra) => ({ ...E.blankIssuer(), id: null, name: 'Acme', ...extra });

const ISSUER_CASES = [
  ['payment days below zero become 0', { termsDays: '-3' }, (i) => i.termsDays, 0],
  ['payment days are rounded', { termsDays: '7.6' }, (i) => i.termsDays, 8],
  ['payment days that are text become 0', { termsDays: 'two weeks' }, (i) => i.termsDays, 0],
  ['the tax rate is read as a number', { taxRate: '12,5' }, (i) => i.taxRate, 12.5],
  ['an empty number format becomes the default', { numberFormat: '  ' }, (i) => i.numberFormat, '{n}-{yyyy}'],
  ['texts are trimmed', { name: '  Acme  ', street: ' 1 Road\n' }, (i) => [i.name, i.street], ['Acme', '1 Road']],
  ['the message loses only its trailing white space', { emailBody: '  Hello,\n\nBye  \n\n' }, (i) => i.emailBody, '  Hello,\n\nBye'],
  ['identifier rows without a value disappear', { ids: [{ label: 'EORI', value: '' }, { label: ' PO ', value: ' 42 ' }, { label: '', value: '7' }] },
    (i) => i.ids, [{ label: 'PO', value: '42' }, { label: '', value: '7' }]],
  ['bank fields are trimmed', { bank: { name: ' Bank ', iban: ' DE00 ' } }, (i) => [i.bank.name, i.bank.iban, i.bank.swift], ['Bank', 'DE00', '']],
  ['English as the start language is stored as none', { language: '' }, (i) => 'language' in i, false],
  ['a new issuer has no id yet', {}, (i) => 'id' in i, false],
  ['a saved issuer keeps its id', { id: 'iss1' }, (i) => i.id, 'iss1'],
];

test('what an issuer save stores', () => {
  for (const [name, extra, read, want] of ISSUER_CASES) {
    const { issuer, error } = cleanIssuer(draft(extra));
    assert.equal(error, undefined, name);
    assert.deepEqual(read(issuer), want, name);
  }
});

test('an issuer without a name, or a number format without {n}, is not saved', () => {
  assert.equal(cleanIssuer(draft({ name: '  ' })).error, 'Add the issuer name.');
  assert.equal(cleanIssuer(draft({ numberFormat: 'INV-{yyyy}' })).error, 'The number format needs {n} for the running number.');
});

test('a client: trimmed, identifiers without value dropped, nothing without a name', () => {
  const c = cleanClient({ ...E.blankClient(), id: null, name: ' Blue Finch ', email: ' a@b.example ', ids: [{ label: 'PO', value: ' ' }], language: 'en' });
  assert.deepEqual([c.name, c.email, c.ids, 'id' in c, 'language' in c], ['Blue Finch', 'a@b.example', [], false, false]);
  assert.equal(cleanClient({ ...E.blankClient(), name: '   ' }), null);
});

test('an issuer that records still need is kept, and the sentence names them', () => {
  const S = newState();
  const acme = { id: 'a', name: 'Acme' };
  S.documents = [{ issuerId: 'a' }];
  S.persons = [{ issuerId: 'a' }, { issuerId: 'a' }, { issuerId: 'b' }];
  assert.equal(issuerKeptReason(S, acme), 'Acme has 1 document, 2 persons in People, so it is kept to keep those records complete.');
  S.invoices = [{ issuerId: 'a' }];
  S.documents = [];
  S.persons = [];
  assert.equal(issuerKeptReason(S, acme), 'Acme has 1 invoice, so it is kept to keep those records complete.');
  S.invoices = [];
  assert.equal(issuerKeptReason(S, acme), '');
});

test('form paths: nested values are read and set, prototype steps are refused', () => {
  const rec = { bank: { iban: '' }, ids: [{ label: 'A', value: '1' }] };
  assert.ok(setPath(rec, 'bank.iban', 'DE00'));
  assert.ok(setPath(rec, 'ids.0.value', '2'));
  assert.ok(setPath(rec, 'i18n.mk.city', 'Скопје'));
  assert.deepEqual(rec, { bank: { iban: 'DE00' }, ids: [{ label: 'A', value: '2' }], i18n: { mk: { city: 'Скопје' } } });
  assert.equal(getPath(rec, 'i18n.mk.city'), 'Скопје');
  assert.equal(getPath(rec, 'i18n.de.city'), undefined);
  assert.equal(getPath(rec, 'toString'), undefined, 'inherited keys are not read');
  for (const bad of ['__proto__.polluted', 'constructor.prototype.polluted', 'bank..iban', '']) {
    assert.equal(setPath(rec, bad, 'x'), false, bad);
  }
  assert.equal({}.polluted, undefined);
});

test('design samples: the newest invoice, else a made-up one; the next invoice renumbered as typed', () => {
  const S = newState();
  const acme = { id: 'a', name: 'Acme', numberFormat: '{n}-{yyyy}', termsDays: 10, currency: 'CHF', taxRate: 8 };
  const madeUp = sampleFor(S, acme, false, '2026-05-01');
  assert.deepEqual([madeUp.number, madeUp.due, madeUp.currency, madeUp.taxRate, madeUp.client.postalCode],
    ['1-2026', '2026-05-11', 'CHF', 8, '1000']);
  assert.deepEqual(madeUp.items.map((i) => [i.desc, i.qty, i.rate]),
    [['Consulting and development', 40, 85], ['Hosting and maintenance', 1, 250]]);
  S.invoices = [
    { id: 'x', issuerId: 'a', number: '4-2026', date: '2026-04-01', notes: 'old', status: 'paid', paidOn: '2026-04-02', issuer: { name: 'then' } },
    { id: 'y', issuerId: 'a', number: '3-2026', date: '2026-03-01' },
  ];
  assert.equal(sampleFor(S, acme, false, '2026-05-01').id, 'x');
  assert.equal(sampleFor(S, acme, true, '2026-05-01').number, '5-2026');
  const next = nextSample(S, { ...acme, numberFormat: 'INV-{n}' }, '2026-05-01');
  assert.deepEqual([next.number, next.date, next.due, next.status, next.paidOn, next.notes, 'id' in next, 'issuer' in next],
    ['INV-1', '2026-05-01', '2026-05-11', 'issued', '', '', false, false]);
  assert.equal(nextSample(S, { ...acme, numberFormat: ' ' }, '2026-05-01').number, '5-2026', 'an empty format counts as the default');
});
