import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bodyForEditor, chipLabel, insertable } from '../../../ui/src/index/screens/builder/body-editor.js';

const FIELDS = [
  { id: 'employee', type: 'person', label: 'Employee' },
  { id: 'client', type: 'client', label: '' },
  { id: 'since', type: 'date', label: 'Since' },
];

// [path, label]
const LABELS = [
  ['document.place', 'Place'], ['document.dateText', 'Date'], ['issuer.address', 'Our address'],
  ['fields.since', 'Since'], ['fields.employee.idNo', 'Employee · personal no.'], ['fields.client', 'client'],
  ['fields.client.address', 'client · address'], ['fields.gone', 'fields.gone'], ['fields.employee.other', 'fields.employee.other'],
  ['settings.font', 'settings.font'],
];
for (const [path, label] of LABELS) test(`a chip of ${path} reads "${label}"`, () => assert.equal(chipLabel(path, FIELDS), label));

test('"+ Field" offers persons by four parts, clients by two, other fields whole, then the document\'s own values', () => {
  assert.deepEqual(insertable(FIELDS).map(([p]) => p), [
    'fields.employee.name', 'fields.employee.position', 'fields.employee.idNo', 'fields.employee.address',
    'fields.client.name', 'fields.client.address', 'fields.since',
    'document.place', 'document.dateText', 'document.number', 'issuer.name', 'issuer.address',
  ]);
});

test('the editor shows the tidied body with each placeholder as a chip, escaped', () => {
  assert.equal(bodyForEditor('<div>Hi {{ fields.since }}<script>x</script></div>', [{ id: 'since', type: 'date', label: 'A "quoted" <b>' }]),
    '<p>Hi <span class="fchip" contenteditable="false" data-ph="fields.since">A &quot;quoted&quot; &lt;b&gt;</span>x</p>');
});
