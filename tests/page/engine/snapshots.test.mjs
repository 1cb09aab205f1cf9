import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  addressLines, clientSnapshot, effectiveIssuer, emailFor, idLines, inLang, issuerSnapshot,
  mailtoUrl, mediaId, mediaRef, mediaRefs, mediaUse, personSnapshot, sameSnapshot,
} from '../../../ui/src/engine/index.js';

const ID_A = 'a'.repeat(32);
const ID_B = '0123456789abcdef0123456789abcdef';
const ISSUER = {
  id: 'iss', name: 'Acme', contact: 'Jo', address: 'Old St 1', city: 'Skopje', phone: '+389', currency: 'MKD',
  taxRate: 18, termsDays: 30, numberFormat: 'F-{n}', emailSubject: 's', language: 'mk', thanks: 'Thanks',
  bank: { iban: 'MK07', extra: 'x' }, logo: 'media:' + ID_A,
  template: { id: 'builtin:modern', accent: '#abc', custom: { 'builtin:modern': { bg: 'media:' + ID_B, n: 1 } } },
  i18n: { mk: { name: 'Акме', bankName: 'Банка' } },
};

test('issuerSnapshot freezes the printed details only, in a fixed key order', () => {
  const snap = issuerSnapshot(ISSUER);
  assert.deepEqual(Object.keys(snap), [
    'name', 'street', 'city', 'postalCode', 'region', 'country', 'taxId', 'regNo', 'duns', 'phone', 'email',
    'website', 'wordmark', 'tagline', 'thanks', 'ids', 'bank', 'logo', 'template', 'i18n',
  ]);
  assert.equal(snap.street, 'Old St 1', 'an older address becomes street');
  assert.deepEqual(snap.bank, { name: '', address: '', iban: 'MK07', swift: '', extra: 'x' });
  assert.deepEqual(snap.template, { id: 'builtin:modern', accent: '#AABBCC', mark: true, custom: { 'builtin:modern': { bg: 'media:' + ID_B, n: 1 } } });
  const dataUrl = issuerSnapshot({ ...ISSUER, logo: 'data:image/png;base64,AAAA', i18n: {} });
  assert.equal('logo' in dataUrl, false, 'a logo kept in the issuer is not frozen');
  assert.equal('i18n' in dataUrl, false, 'no i18n key without details');
});

test('clientSnapshot and personSnapshot leave out what is never printed', () => {
  const client = { id: 'c', name: 'B', email: 'b@c', phone: '1', notes: 'n', language: 'de', contact: 'Ann', ids: [{ label: '', value: '' }] };
  assert.deepEqual(clientSnapshot(client), {
    name: 'B', contact: 'Ann', street: '', city: '', postalCode: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [],
  });
  const person = { id: 'p', name: 'Ана', position: 'Dev', idNo: '123', email: 'a@b', notes: 'n', i18n: { en: { name: 'x' }, sr: { name: 'Ана С' } } };
  assert.deepEqual(personSnapshot(person), {
    name: 'Ана', position: 'Dev', idNo: '123', street: '', city: '', postalCode: '', region: '', country: '', taxId: '', regNo: '', duns: '', ids: [],
    i18n: { sr: { name: 'Ана С' } },
  });
});

test('effectiveIssuer draws a saved record with its frozen issuer over the current one', () => {
  const current = { name: 'Acme New', currency: 'EUR', logo: 'media:' + ID_B };
  const cases = [
    ['no record', null, current, current],
    ['no frozen issuer', { number: '1' }, current, current],
    ['no record and no issuer', null, null, {}],
    ['frozen fields win; frozen logo kept', { issuer: { name: 'Acme Old', logo: 'media:' + ID_A } }, current, { name: 'Acme Old', currency: 'EUR', logo: 'media:' + ID_A }],
    ['snapshot without logo uses the current logo', { issuer: { name: 'Acme Old' } }, current, { name: 'Acme Old', currency: 'EUR', logo: 'media:' + ID_B }],
    ['and empty when there is none', { issuer: { name: 'Acme Old' } }, { name: 'x' }, { name: 'Acme Old', logo: '' }],
  ];
  for (const [name, record, cur, want] of cases) assert.deepEqual(effectiveIssuer(record, cur), want, name);
});

test('sameSnapshot tells frozen details from current ones', () => {
  const saved = issuerSnapshot(ISSUER);
  const cases = [
    ['nothing changed', saved, issuerSnapshot(ISSUER), true],
    ['the library logo changed', saved, issuerSnapshot({ ...ISSUER, logo: 'media:' + ID_B }), false],
    ['a snapshot from before logos were frozen', (({ logo, ...rest }) => rest)(saved), issuerSnapshot(ISSUER), true],
    ['the name changed', saved, issuerSnapshot({ ...ISSUER, name: 'Other' }), false],
  ];
  for (const [name, a, b, want] of cases) assert.equal(sameSnapshot(a, b), want, name);
});

test('addressLines', () => {
  const cases = [
    ['street lines trimmed, blanks dropped', { street: ' Main 1 \n\n Floor 2', postalCode: '1000', city: 'Skopje', country: 'MK' }, ['Main 1', 'Floor 2', '1000 Skopje', 'MK']],
    ['region equal to the city in another case is left out', { city: 'Skopje', region: ' SKOPJE ' }, ['Skopje']],
    ['region differing from the city', { city: 'Bitola', region: 'Pelagonia' }, ['Bitola', 'Pelagonia']],
    ['postal code without city', { postalCode: '1000' }, ['1000']],
    ['older address when street is absent', { address: 'Old 1\nOld 2' }, ['Old 1', 'Old 2']],
    ['nothing', {}, []],
  ];
  for (const [name, party, want] of cases) assert.deepEqual(addressLines(party), want, name);
});

test('idLines', () => {
  const party = { taxId: ' MK123 ', regNo: '', duns: '99', ids: [{ label: ' EORI ', value: ' E1 ' }, { label: '', value: '12345' }, { label: 'Empty', value: ' ' }] };
  assert.deepEqual(idLines(party), ['Tax ID: MK123', 'DUNS: 99', 'EORI: E1', '12345']);
  assert.deepEqual(idLines({ taxId: '1', regNo: '2' }, { taxId: 'ЕДБ', regNo: 'ЕМБС' }), ['ЕДБ: 1', 'ЕМБС: 2'], 'translated words');
});

test('inLang puts the details of a language over the usual ones', () => {
  const party = { name: 'Acme', city: 'Skopje', bank: { name: 'Bank', address: 'A', iban: 'MK07', swift: 'S' }, i18n: { mk: { bankName: 'Банка' }, sr: { name: 'Акме', city: ' ' } } };
  assert.deepEqual(inLang(party, 'mk').bank, { name: 'Банка', address: 'A', iban: 'MK07', swift: 'S' }, 'bankName changes bank.name only');
  assert.equal(party.bank.name, 'Bank', 'the party itself is not changed');
  const sr = inLang(party, 'sr');
  assert.deepEqual([sr.name, sr.city], ['Акме', 'Skopje'], 'a blank detail keeps the usual field');
  assert.equal(inLang(party, 'de'), party, 'no details: the party unchanged');
  assert.equal(inLang(party, '__proto__'), party);
});

test('media references', () => {
  const cases = [
    ['lower-case id', 'media:' + ID_B, ID_B],
    ['upper-case digits do not count', 'media:' + ID_B.toUpperCase(), ''],
    ['31 digits', 'media:' + ID_A.slice(1), ''],
    ['a data URL', 'data:image/png;base64,AAAA', ''],
    ['not text', 7, ''],
  ];
  for (const [name, v, want] of cases) assert.equal(mediaId(v), want, name);
  assert.equal(mediaRef(ID_A), 'media:' + ID_A);
  assert.deepEqual(mediaRefs(ISSUER), [ID_A, ID_B], 'logo first, then template settings');
  assert.deepEqual(mediaRefs({ logo: 'media:' + ID_A, template: { custom: { a: { x: 'media:' + ID_A } } } }), [ID_A], 'each id once');
  const invoices = [{ issuer: issuerSnapshot(ISSUER) }, { issuer: { logo: 'media:' + ID_B } }, { issuer: {} }, null];
  const use = mediaUse(ID_A, [ISSUER, { name: 'Other' }], invoices);
  assert.deepEqual([use.issuers.map((i) => i.name), use.invoices], [['Acme'], 1]);
  assert.deepEqual(mediaUse(ID_B, [], invoices).invoices, 2, 'a template setting counts as use');
});

test('emailFor fills the issuer texts', () => {
  const inv = {
    number: '12-2026', date: '2026-09-28', due: '2026-10-12', currency: 'EUR', taxRate: 20,
    items: [{ qty: 40, rate: 85 }, { qty: 1, rate: 250 }], client: { name: 'Beta {total}' },
  };
  const cases = [
    ['default texts', { name: 'Acme' }, {
      subject: 'Invoice 12-2026 from Acme',
      body: 'Hello,\n\nPlease find attached invoice 12-2026 for € 4 380.00, due on Oct 12, 2026.\n\nKind regards,\nAcme',
    }],
    ['own texts; values are put in once; other braces stay', { name: 'Acme', emailSubject: '{client} {date} {x}', emailBody: '{number}{number}' }, {
      subject: 'Beta {total} Sep 28, 2026 {x}', body: '12-202612-2026',
    }],
    ['empty own texts count as missing', { name: 'Acme', emailSubject: '', emailBody: '' }, {
      subject: 'Invoice 12-2026 from Acme',
      body: 'Hello,\n\nPlease find attached invoice 12-2026 for € 4 380.00, due on Oct 12, 2026.\n\nKind regards,\nAcme',
    }],
  ];
  for (const [name, issuer, want] of cases) assert.deepEqual(emailFor(inv, issuer), want, name);
  assert.equal(emailFor({ items: [{ qty: 1, rate: 5 }] }, { emailSubject: '{total}|{number}|{due}' }).subject, '€ 5.00||', 'currency defaults to EUR');
  assert.equal(emailFor({ items: [{ qty: 1, rate: 5 }], currency: 'CHF' }, { emailSubject: '{total}' }).subject, '5.00 CHF');
});

test('mailtoUrl', () => {
  const cases = [
    ['line breaks sent as CR LF', ' a@b.c ', 'Invoice 1', 'Hi\nthere\r\nbye', 'mailto:a@b.c?subject=Invoice%201&body=Hi%0D%0Athere%0D%0Abye'],
    ['empty address', '', 'S', '', 'mailto:?subject=S&body='],
    ['@ and , stay; the unreserved marks stay', 'a@b.c,d@e.f', "x-_.!~*'()@,", '&=?#+/ ', "mailto:a@b.c,d@e.f?subject=x-_.!~*'()@,&body=%26%3D%3F%23%2B%2F%20"],
    ['UTF-8', 'x@y', 'Фактура €', '', 'mailto:x@y?subject=%D0%A4%D0%B0%D0%BA%D1%82%D1%83%D1%80%D0%B0%20%E2%82%AC&body='],
    ['a lone surrogate does not throw', 'x@y', 'a\ud800', '', 'mailto:x@y?subject=a%EF%BF%BD&body='],
  ];
  for (const [name, to, subject, body, want] of cases) assert.equal(mailtoUrl(to, subject, body), want, name);
});
