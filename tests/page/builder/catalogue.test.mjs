// The catalogue around the blocks: conditions, insertable values, what each mode offers, looks and
// the base style sheet.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import * as B from '../../../ui/src/builder/index.js';
import { DOC } from './expect.mjs';

const SETTINGS = [
  { id: 'footerNote', type: 'text', label: 'Footer line (optional)' },
  { id: 'showIds', type: 'toggle', label: 'Show the numbers' },
  { id: 'seal', type: 'image', label: 'Seal' },
  { id: 'stamp', type: 'image', label: 'Stamp' },
  { id: 'titleColor', type: 'color', label: 'Title colour' },
  { id: 'my-note', type: 'text', label: 'Not a placeholder name' },
];

test('conditionsFor adds the template\'s own text, toggle and image settings, marked as its own', () => {
  const own = B.conditionsFor(SETTINGS).slice(B.CONDITIONS.length);
  assert.deepEqual(own, [
    ['settings.footerNote', '“Footer line” is filled in', true],
    ['settings.showIds', '“Show the numbers” is on', true],
    ['settings.seal', '“Seal” is chosen', true],
  ]);
  assert.deepEqual(B.conditionsFor(undefined), [...B.CONDITIONS]);
});

test('docConditions: number, place, each field, then the issuer\'s and the settings\' conditions', () => {
  const list = B.docConditions(DOC, SETTINGS);
  assert.deepEqual(list.slice(0, 7), [
    ['document.number', 'the document has a number'],
    ['document.place', 'the document has a place'],
    ['fields.employee.has', '“Employee” is chosen'],
    ['fields.client.has', '“Client” is chosen'],
    ['fields.since', '“Employed since” is filled in'],
    ['fields.notes', '“Notes” is filled in'],
    ['fields.signerRole', '“Role” is filled in'],
  ]);
  const rest = list.slice(7).map(([p]) => p);
  assert.ok(rest.every((p) => /^(issuer|settings)\./.test(p)), rest.join());
  assert.ok(rest.includes('issuer.hasBank') && rest.includes('settings.footerNote') && !rest.includes('totals.hasTax'));
});

test('docValues lists each field\'s parts and its label', () => {
  const [, [group, values]] = B.docValues({ fields: [DOC.fields[0], DOC.fields[1], DOC.fields[2]] });
  assert.equal(group, 'Its fields');
  assert.deepEqual(values, [
    ['fields.employee.name', 'Employee: name'], ['fields.employee.address', 'Employee: address on one line'],
    ['#fields.employee.addressLines', 'Employee: address, line by line'], ['fields.employee.position', 'Employee: position'],
    ['fields.employee.idNo', 'Employee: personal number'], ['labels.employee', 'The label "Employee"'],
    ['fields.client.name', 'Client: name'], ['fields.client.address', 'Client: address on one line'],
    ['#fields.client.addressLines', 'Client: address, line by line'], ['labels.client', 'The label "Client"'],
    ['fields.since', 'Employed since'], ['labels.since', 'The label "Employed since"'],
  ]);
  assert.deepEqual(B.docValues({}).map(([g]) => g),
    ['This document', 'Its fields', 'Issuer', 'Bank', 'Words (in the document\'s language)']);
});

// [value, code]
const CODES = [
  ['invoice.number', '{{invoice.number}}'],
  ['#issuer.addressLines', '{{#each issuer.addressLines}}{{this}}<br>{{/each}}'],
  ['fields.my-field.name', '{{fields.my-field.name}}'],
  ['a}}{{b', ''],
  ['', ''],
  [null, ''],
];
for (const [value, code] of CODES) test(`fieldCode(${JSON.stringify(value)})`, () => assert.equal(B.fieldCode(value), code));

test('every value a Text block offers is a placeholder of the sample invoice', async () => {
  const { expectFills, invoiceData } = await import('./expect.mjs');
  const code = B.FIELDS.flatMap(([, values]) => values.map(([v]) => B.fieldCode(v))).join('|');
  expectFills(code, invoiceData());
});

test('the Blocks panel offers each mode its kinds; the kept ones never', () => {
  assert.deepEqual(B.offeredKinds('invoice'), ['logo', 'name', 'title', 'from', 'to', 'fact', 'lines', 'pageno', 'items', 'totals',
    'payment', 'notes', 'signature', 'thanks', 'stamp']);
  assert.deepEqual(B.offeredKinds('document'), ['logo', 'name', 'from', 'lines', 'pageno', 'thanks', 'doctitle', 'docbody', 'field',
    'when', 'docsign']);
  assert.ok(B.offeredKinds('document', true).includes('items') && B.offeredKinds('document', true).includes('totals'));
});

test('choices made from the document type: signers are the issuer and party fields, the others the rest', () => {
  const opt = (kind, name) => B.KINDS[kind].opts.find((o) => o.name === name);
  assert.deepEqual(B.choicesFor(opt('docsign', 'who'), DOC), [['issuer', 'The issuer'], ['employee', 'Employee'], ['client', 'Client']]);
  assert.deepEqual(B.choicesFor(opt('docsign', 'role'), DOC).map(([v]) => v), ['', 'since', 'notes', 'signerRole']);
  assert.deepEqual(B.choicesFor(opt('field', 'field'), { fields: [{ id: 'a.b', type: 'text' }, { id: 'ok', type: 'text' }] }), [['ok', 'ok']]);
});

test('usedSettings: the settings whose placeholder the page uses, once each, in kind order', () => {
  assert.deepEqual(B.usedSettings('{{settings.stamp}} {{settings.signatureImage}} {{settings.signatureImage}}').map((s) => s.id),
    ['signatureImage', 'stamp']);
  assert.deepEqual(B.usedSettings('<p>nothing</p>'), []);
  assert.equal(B.usedSettings('settings.stamp', 'document')[0].hint,
    'The company stamp from the media library, best with a transparent background.');
});

test('usedAssets keeps images named in the page between quotes, or in either style sheet', () => {
  const paths = ['assets/a.png', 'assets/b.png', 'assets/c.png', 'assets/d.png'];
  const code = { html: '<img src="assets/a.png"> assets/d.png', css: 'url("assets/b.png")', customCss: '#x{background:url(assets/c.png)}' };
  assert.deepEqual(B.usedAssets(paths, code), ['assets/a.png', 'assets/b.png', 'assets/c.png']);
});
