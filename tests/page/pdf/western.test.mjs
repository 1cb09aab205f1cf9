import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cleanWestern } from '../../../ui/src/render/pdf/western.js';

// [name, text, cleaned, lost]
const CASES = [
  ['ASCII stays', 'Invoice 7/2026 #12', 'Invoice 7/2026 #12', false],
  ['Latin-1 letters stay', 'Ñandú Ærø ß ÿ', 'Ñandú Ærø ß ÿ', false],
  ['the Windows-1252 extras stay', '€ „Š” – — ™ œ Ÿ', '€ „Š” – — ™ œ Ÿ', false],
  ['stroked letters have fixed stand-ins', 'Łódź Đorđe ı', 'Lódz Dorde i', false],
  ['accents outside Latin-1 are dropped', 'Čapek Dvořák Ő ű', 'Capek Dvorák O u', false],
  ['a tab becomes a space', 'a\tb', 'a b', false],
  ['Cyrillic is lost, one ? per letter', 'Ђорђе', '?????', true],
  ['Greek is lost', 'Τιμή', '????', true],
  ['a character outside the BMP is one ?', 'ok 😀', 'ok ?', true],
  ['a ligature has no canonical decomposition', 'ﬁle', '?le', true],
  ['a decomposition outside ASCII is lost', 'Ǆ', '?', true],
  ['control characters are lost too', 'a\nb', 'a?b', true],
  ['no text is empty', undefined, '', false],
];

for (const [name, input, text, lost] of CASES) {
  test(name, () => assert.deepEqual(cleanWestern(input), { text, lost }));
}
