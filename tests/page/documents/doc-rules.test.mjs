import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  byDocDate, clashText, docFormat, docLabel, docParties, docPdfName, freeDocNumber, missingFields,
  missingText, newDocRecord, numberClash, pdfNameOf,
} from '../../../ui/src/index/rules/doc-rules.js';
import { newState } from '../../../ui/src/index/state.js';

const person = (ref, name) => ({ kind: 'person', ref, snap: { name } });
const client = (ref, name) => ({ kind: 'client', ref, snap: { name } });

test('labels and parties', () => {
  const meta = { type: 'Employment confirmation', title: 'CONFIRMATION' };
  const cases = [
    ['own title and number', { title: 'Confirmation', number: 'P-1/2026' }, meta, 'Confirmation No. P-1/2026'],
    ['the type title', { title: '', number: '' }, meta, 'CONFIRMATION'],
    ['the type name', { title: '' }, { type: 'Business letter', title: '' }, 'Business letter'],
    ['the type is gone', { number: '7' }, null, 'Document No. 7'],
  ];
  for (const [name, doc, m, want] of cases) assert.equal(docLabel(doc, m, m?.type || 'Document'), want, name);
  const doc = { fields: { employee: person('p1', 'Ana'), client: client('c1', 'Acme'), note: 'x', gone: { kind: 'person', ref: 'p2', snap: null } } };
  assert.deepEqual(docParties(doc), ['Ana', 'Acme']);
});

test('the list is newest first by date, then by when it was made', () => {
  const list = [
    { id: 'a', date: '2026-01-02', createdAt: '2026-01-02T08:00:00Z' },
    { id: 'b', date: '2026-03-01', createdAt: '2026-01-01T08:00:00Z' },
    { id: 'c', date: '2026-01-02', createdAt: '2026-01-02T09:00:00Z' },
  ];
  assert.deepEqual(list.sort(byDocDate).map((d) => d.id), ['b', 'c', 'a']);
});

test('a number clashes only with another document of the same issuer and type; an empty number never', () => {
  const docs = [
    { id: 'd1', issuerId: 'i1', typeId: 'builtin:doc-quote', number: 'Q-1/2026' },
    { id: 'd2', issuerId: 'i1', typeId: 'builtin:doc-letter', number: '' },
  ];
  const draft = (extra) => ({ id: '', issuerId: 'i1', typeId: 'builtin:doc-quote', number: 'Q-1/2026', ...extra });
  const cases = [
    ['same number', draft(), 'd1'],
    ['blanks around it', draft({ number: ' Q-1/2026 ' }), 'd1'],
    ['itself', draft({ id: 'd1' }), null],
    ['another issuer', draft({ issuerId: 'i2' }), null],
    ['another type', draft({ typeId: 'builtin:doc-receipt' }), null],
    ['two empty numbers', draft({ typeId: 'builtin:doc-letter', number: '' }), null],
    ['blanks only', draft({ typeId: 'builtin:doc-letter', number: '  ' }), null],
  ];
  for (const [name, d, want] of cases) assert.equal(numberClash(docs, d)?.id ?? null, want, name);
  assert.equal(clashText('Q-1/2026', 'Quote', 'Northwind'), 'Number Q-1/2026 is already used by another quote of Northwind.');
});

test('required fields: a reference for parties, a non-blank text for the rest', () => {
  const fields = [
    { id: 'employee', type: 'person', label: 'Employee', required: true },
    { id: 'since', type: 'date', label: 'Since', required: true },
    { id: 'hours', type: 'choice', label: 'Hours', required: true, options: ['Full time'] },
    { id: 'amount', type: 'amount', label: 'Amount', required: true },
    { id: 'note', type: 'text', label: 'Note' },
  ];
  const cases = [
    ['all empty', {}, ['Employee', 'Since', 'Hours', 'Amount']],
    ['a party without a reference, a blank text', { employee: { kind: 'person', ref: '' }, since: '  ' }, ['Employee', 'Since', 'Hours', 'Amount']],
    ['all there (0 is a value)', { employee: person('p1', 'Ana'), since: '2026-01-01', hours: 'Full time', amount: 0 }, []],
  ];
  for (const [name, values, want] of cases) assert.deepEqual(missingFields(fields, values), want, name);
  assert.equal(missingText(['Hours']), 'Fill in Hours before making it final, or keep it as a draft.');
});

test('numbering: the issuer\'s own format wins, even when empty; open new drafts are counted', () => {
  const meta = { numberFormat: 'R-{n}/{yyyy}' };
  assert.equal(docFormat({ docNumbers: { 'builtin:doc-receipt': '' } }, 'builtin:doc-receipt', meta), '');
  assert.equal(docFormat({ docNumbers: { other: 'X-{n}' } }, 'builtin:doc-receipt', meta), 'R-{n}/{yyyy}');
  const S = newState();
  const quote = 'builtin:doc-quote';
  S.documents = [{ id: 'd1', issuerId: 'i1', typeId: quote, number: 'Q-4/2026', date: '2026-02-01' }];
  const open = { id: '', issuerId: 'i1', typeId: quote, number: 'Q-5/2026', date: '2026-02-02' };
  S.tabs = [{ kind: 'doc', n: 1, park: { ddraft: open, ddirty: true } }];
  const iss = { id: 'i1' };
  assert.equal(freeDocNumber(S, iss, quote, 'Q-{n}/{yyyy}', '2026-02-03', null), 'Q-6/2026', 'after the open draft');
  assert.equal(freeDocNumber(S, iss, quote, 'Q-{n}/{yyyy}', '2026-02-03', open), 'Q-5/2026', 'the draft itself does not count');
  assert.equal(freeDocNumber(S, { id: 'i2' }, quote, 'Q-{n}/{yyyy}', '2026-02-03', null), 'Q-1/2026', 'another issuer counts its own');
});

test('a new draft takes defaults, the preset, the issuer\'s city in its language and one item line', () => {
  const meta = {
    type: 'Quote', title: 'QUOTE', body: '<p>Hi</p>', items: true,
    fields: [{ id: 'delivery', type: 'text', default: '2 weeks' }, { id: 'client', type: 'client' }],
  };
  const issuer = { id: 'i1', city: 'Skopje', i18n: { de: { city: 'Skopje DE' } }, currency: 'MKD', taxRate: 18 };
  const d = newDocRecord({
    typeId: 'builtin:doc-quote', meta, lang: 'de', preset: { client: client('c1', 'Acme') }, issuer, today: '2026-05-01', number: 'Q-1/2026',
  });
  assert.deepEqual(d.fields, { delivery: '2 weeks', client: client('c1', 'Acme') });
  assert.deepEqual([d.id, d.title, d.place, d.currency, d.taxRate, d.status, d.number], ['', 'QUOTE', 'Skopje DE', 'MKD', 18, 'draft', 'Q-1/2026']);
  assert.deepEqual(d.items, [{ desc: '', qty: 1, rate: 0, amount: 0 }]);
  const letter = newDocRecord({ typeId: 'builtin:doc-letter', meta: { type: 'Business letter', fields: [] }, lang: 'en', issuer: {}, today: '2026-05-01', number: '' });
  assert.deepEqual([letter.title, letter.currency, letter.taxRate, 'items' in letter], ['Business letter', 'EUR', 0, false]);
});

test('PDF names: unsafe characters blanked; documents sharing a name never share a file', () => {
  assert.equal(pdfNameOf(['Offer: A/B', 'Acme "Ltd"', 'Q-1/2026']), 'Offer  A B - Acme  Ltd  - Q-1 2026.pdf');
  assert.equal(pdfNameOf(['', ' ', '']), 'Document.pdf');
  const base = (d) => [d.title, d.party, d.number];
  const letter = (id, createdAt, date) => ({ id, createdAt, date, title: 'Letter', party: 'Ana', number: '' });
  const a = letter('a', '2026-05-01T09:00:00Z', '2026-05-01');
  const b = letter('b', '2026-05-01T10:00:00Z', '2026-05-01');
  const c = letter('c', '2026-05-01T11:00:00Z', '2026-05-01');
  const docs = [c, a, b];
  assert.equal(docPdfName(docs, a, base), 'Letter - Ana.pdf', 'the first one made keeps the plain name');
  assert.equal(docPdfName(docs, b, base), 'Letter - Ana - 2026-05-01.pdf');
  assert.equal(docPdfName(docs, c, base), 'Letter - Ana - 2026-05-01 (2).pdf');
  assert.equal(docPdfName(docs, { ...a, body: 'changed' }, base), 'Letter - Ana.pdf', 'a changed draft of a saved one keeps its name');
  const fresh = { ...letter('', '', '2026-05-02') };
  assert.equal(docPdfName(docs, fresh, base), 'Letter - Ana - 2026-05-02.pdf', 'an unsaved one comes last');
  assert.equal(docPdfName(docs, { ...a, party: 'Bo' }, base), 'Letter - Bo.pdf');
});

test('body chips: labels, the order "+ Field" offers, and the round trip through the editor', async () => {
  const { chipLabel, chipPaths, bodyToEditor, editorToBody } = await import('../../../ui/src/index/rules/doc-rules.js');
  const fields = [
    { id: 'employee', type: 'person', label: 'Employee' },
    { id: 'client', type: 'client', label: 'Client' },
    { id: 'since', type: 'date', label: 'Since' },
  ];
  const words = { name: 'Name', position: 'Position', personalNo: 'EMBG', address: 'Address' };
  const cases = [
    ['document.place', 'Place'], ['issuer.address', 'Our address'], ['fields.since', 'Since'],
    ['fields.employee.name', 'Employee · name'], ['fields.employee.idNo', 'Employee · EMBG'],
    ['fields.gone', 'fields.gone'], ['words.total', 'words.total'],
  ];
  for (const [path, want] of cases) assert.equal(chipLabel(path, fields, words), want, path);
  assert.deepEqual(chipPaths(fields), [
    'fields.employee.name', 'fields.employee.position', 'fields.employee.idNo', 'fields.employee.address',
    'fields.client.name', 'fields.client.address', 'fields.since',
    'document.place', 'document.dateText', 'document.number', 'issuer.name', 'issuer.address',
  ]);
  const body = '<p>We confirm that {{ fields.employee.name }} works here since {{fields.since}}.</p>';
  const shown = bodyToEditor(body, (p) => chipLabel(p, fields, words));
  assert.match(shown, /<span class="fchip" contenteditable="false" data-ph="fields.employee.name">Employee · name<\/span>/);
  assert.equal(editorToBody(shown), '<p>We confirm that {{fields.employee.name}} works here since {{fields.since}}.</p>');
});

test('the made-up document of previews fills every field and numbers itself as the first', async () => {
  const { sampleDocRecord, sampleIn } = await import('../../../ui/src/index/rules/doc-rules.js');
  const meta = {
    type: 'Quote', title: 'QUOTE', numberFormat: 'Q-{n}/{yyyy}', items: true,
    fields: [
      { id: 'employee', type: 'person', label: 'Employee' }, { id: 'client', type: 'client', label: 'Client' },
      { id: 'since', type: 'date', label: 'Since' }, { id: 'price', type: 'amount', label: 'Price' },
      { id: 'years', type: 'number', label: 'Years', default: 2 }, { id: 'hours', type: 'choice', label: 'Hours', options: ['Full', 'Part'] },
      { id: 'note', type: 'text', label: 'Note' }, { id: 'pay', type: 'text', label: 'Payment', default: '30 days' },
    ],
  };
  const sample = sampleIn({ person: { name: 'Ана' }, items: ['Една ставка'] });
  const d = sampleDocRecord({ typeId: 'builtin:doc-quote', meta, lang: 'mk', issuer: { id: 'i1' }, firstClient: null, today: '2026-04-09', sample });
  assert.equal(d.fields.employee.snap.name, 'Ана');
  assert.equal(d.fields.employee.snap.position, 'Project manager', 'English where the pack says nothing');
  assert.equal(d.fields.client.snap.name, 'Harbour & Pine Ltd');
  assert.deepEqual([d.fields.since, d.fields.price, d.fields.years, d.fields.hours, d.fields.note, d.fields.pay], ['2026-04-09', 1500, 2, 'Full', 'Note', '30 days']);
  assert.deepEqual([d.id, d.status, d.number, d.place], ['sample', 'final', 'Q-1/2026', 'Springfield']);
  assert.deepEqual(d.items.map((it) => [it.desc, it.qty, it.rate]), [['Една ставка', 40, 85], ['Една ставка', 1, 250]]);
});

test('a copied document type takes the packs\' texts, the issuers\' settings and number formats of the original', async () => {
  const { carryIssuer, carryPacks } = await import('../../../ui/src/index/rules/doc-rules.js');
  const packs = [
    { code: 'de', templates: { 'builtin:doc-quote': { name: 'Angebot' } } },
    { code: 'mk', templates: { 'builtin:doc-quote': { name: 'Понуда' }, 'my-quote': { name: 'Моја' } } },
    { code: 'sr', templates: {} },
  ];
  const packText = (code, id) => packs.find((p) => p.code === code)?.templates[id] ?? null;
  const out = carryPacks(packs, 'builtin:doc-quote', 'my-quote', packText);
  assert.deepEqual(out.map((p) => p.templates['my-quote']?.name ?? null), ['Angebot', 'Моја', null], 'an own text is kept');
  assert.notEqual(out[0].templates['my-quote'], packs[0].templates['builtin:doc-quote'], 'a copy, not the same object');
  assert.equal(carryPacks(packs, 'builtin:doc-receipt', 'mine', packText), null, 'nothing to carry');

  const issuer = { id: 'i1', template: { id: 'builtin:classic', custom: { 'builtin:doc-quote': { font: 'Serif' } } }, docNumbers: { 'builtin:doc-quote': '' } };
  const next = carryIssuer(issuer, 'builtin:doc-quote', 'my-quote');
  assert.deepEqual(next.template.custom['my-quote'], { font: 'Serif' });
  assert.equal(next.docNumbers['my-quote'], '', 'an empty format (no numbers) is carried too');
  assert.equal(issuer.docNumbers['my-quote'], undefined, 'the issuer itself is not changed');
  assert.equal(carryIssuer({ id: 'i2', template: {} }, 'builtin:doc-quote', 'my-quote'), null);
});
