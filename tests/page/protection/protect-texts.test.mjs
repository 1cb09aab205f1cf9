// Before protection is switched on, the page says what stays readable. It used to say that
// everything in the data folder gets encrypted, while saved PDFs and exported files never are.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S } from '../../../ui/src/index/state.js';
import { dataDialogMarkup, protectMarkup } from '../../../ui/src/index/screens/data-dialog/view.js';

const plain = (markup) => String(markup).replace(/<[^>]*>/g, '').replace(/\s+/g, ' ');
const SAID = 'Saved PDFs and exported files are not encrypted: anyone who can open them can read them.';

test('the Data dialog of a plain folder and the protect dialog say that PDFs and exports stay readable', () => {
  S.vault = { protected: false };
  S.issuers = [];
  for (const [name, markup] of [['Data dialog', dataDialogMarkup({ me: null, inApp: true })], ['protect dialog', protectMarkup()]]) {
    const text = plain(markup);
    assert.ok(text.includes(SAID), name);
    assert.doesNotMatch(text, /Everything in the data folder gets encrypted/, name);
  }
  S.vault = { protected: true, lockMinutes: 5 };
  assert.ok(!plain(dataDialogMarkup({ me: null, inApp: true })).includes(SAID), 'once protected the dialog says what is encrypted instead');
});
