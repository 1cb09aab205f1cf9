import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { colors, context, cssVars, normSettings, settingsFor, svgDataUrl } from '../../../ui/src/templates/index.js';

const E = globalThis.TarnwickEngine;
const MEDIA = 'media:' + 'ab'.repeat(16);
const mark = (accent) => svgDataUrl(E.markSvg(52, accent));
const ISSUER = { id: 'i1', name: 'Acme Ltd', template: { id: 'tpl-a', accent: '#2F8DE4', mark: true } };
const INVOICE = { number: '7-2026', date: '2026-09-28', due: '2026-10-12', items: [], client: { name: 'Ada Lovelace' } };
const withTemplate = (t) => ({ ...ISSUER, template: { ...ISSUER.template, ...t } });

// [name, issuer, media, expected logo fields]
const LOGOS = [
  ['no logo with the mark on shows the mark', withTemplate({ mark: true }), undefined,
    { logo: mark('#2F8DE4'), hasLogo: true, ownLogo: false, showMark: true }],
  ['no logo with the mark off shows nothing', withTemplate({ mark: false }), undefined,
    { logo: '', hasLogo: false, ownLogo: false, showMark: false }],
  ['a library logo that is loaded', { ...withTemplate({ mark: true }), logo: MEDIA }, (ref) => (ref === MEDIA ? 'blob:logo' : ''),
    { logo: 'blob:logo', hasLogo: true, ownLogo: true, showMark: false }],
  ['a library logo that is not loaded falls back to the mark', { ...withTemplate({ mark: true }), logo: MEDIA }, () => '',
    { logo: mark('#2F8DE4'), hasLogo: true, ownLogo: false, showMark: true }],
  ['a library logo without a media function is empty', { ...withTemplate({ mark: false }), logo: MEDIA }, undefined,
    { logo: '', hasLogo: false, ownLogo: false, showMark: false }],
  ['an older data URL logo is used as it is', { ...withTemplate({ mark: true }), logo: 'data:image/png;base64,AA' }, undefined,
    { logo: 'data:image/png;base64,AA', hasLogo: true, ownLogo: true, showMark: false }],
];
for (const [name, issuer, media, want] of LOGOS) {
  test(`context logo: ${name}`, () => {
    const { logo, hasLogo, ownLogo, showMark } = context(INVOICE, issuer, null, media).issuer;
    assert.deepEqual({ logo, hasLogo, ownLogo, showMark }, want);
  });
}

test('the mark on the accent is drawn in the colour that reads on the accent', () => {
  const c = context(INVOICE, withTemplate({ accent: '#FACC15' }), null).issuer;
  assert.equal(c.markOnAccent, svgDataUrl(E.markSvg(52, '#16233B', '#16233B')));
  assert.equal(c.accent, '#FACC15');
});

// [accent, expected colour set entries]
const COLOR_SETS = [
  ['#2F8DE4', { accent: '#2F8DE4', accentSoft: '#EAF4FC', accentPale: '#EDF5FE', accentLight: '#4A9BF2', accentText: '#2F8DE4',
    onAccent: '#FFFFFF', onAccentMuted: '#C5DFF7', onAccentLight: '#FFFFFF' }],
  ['#facc15', { accent: '#FACC15', accentText: '#8A700C', onAccent: '#16233B', onAccentMuted: '#565230', accentLight: '#FBD231' }],
  ['not a colour', { accent: '#2F8DE4', accentPale: '#EDF5FE' }],
];
for (const [accent, want] of COLOR_SETS) {
  test(`colours of ${accent}`, () => {
    const set = colors(accent);
    for (const [k, v] of Object.entries(want)) assert.equal(set[k], v, k);
    assert.equal(set.ink, '#16233B');
  });
}

test('cssVars writes fifteen variables in the fixed order for any accent', () => {
  for (const accent of ['#2F8DE4', '#FACC15', '#000000']) {
    const names = [...cssVars(colors(accent)).matchAll(/--([\w-]+):/g)].map((m) => m[1]);
    assert.deepEqual(names, ['accent', 'accent-soft', 'accent-pale', 'accent-light', 'accent-text', 'on-accent', 'on-accent-muted',
      'on-accent-light', 'ink', 'text', 'soft', 'grey', 'line', 'line2', 'navy']);
  }
  assert.match(cssVars(colors('#2F8DE4')), /^:root\{--accent:#2F8DE4;--accent-soft:#EAF4FC;.*--navy:#1E2A3A\}$/);
});

test('a one-word client name is both first and last name; a longer one splits at its last word', () => {
  const one = context({ ...INVOICE, client: { name: '  Acme ' } }, ISSUER, null).client;
  assert.deepEqual([one.firstName, one.lastName], ['Acme', 'Acme']);
  const three = context({ ...INVOICE, client: { name: 'Ada  King Lovelace' } }, ISSUER, null).client;
  assert.deepEqual([three.firstName, three.lastName], ['Ada King', 'Lovelace']);
  const none = context({ ...INVOICE, client: undefined }, ISSUER, null).client;
  assert.deepEqual([none.firstName, none.lastName, none.name], ['', '', '']);
});

test('the context of an invoice: amounts as text, lines, ids and contacts', () => {
  const c = context({
    ...INVOICE, currency: 'GBP', taxRate: 0, notes: 'First\n  \nSecond ',
    items: [{ desc: 'Design\n\nBuild', qty: '1,5', rate: 40 }, { desc: '', qty: 2, rate: 0.125 }],
  }, { ...ISSUER, phone: '', email: 'a@b.example', website: 'acme.example', ids: [{ label: 'VAT', value: '' }, { label: 'EORI', value: 'X1' }],
    bank: { iban: 'GB00', sort: '12' } }, null);
  assert.deepEqual(c.items.map((i) => [i.descLines, i.qtyText, i.rateText, i.amountText]), [
    [['Design', 'Build'], '1.50', '£ 40', '£ 60.00'], [[], '2', '£ 0.13', '£ 0.25']]);
  assert.deepEqual([c.totals.subtotalText, c.totals.hasTax, c.totals.totalText], ['£ 60.25', false, '£ 60.25']);
  assert.deepEqual(c.invoice.notesLines, ['First', 'Second ']);
  assert.deepEqual([c.invoice.dateText, c.invoice.language, c.invoice.currency], ['Sep 28, 2026', 'en', 'GBP']);
  assert.deepEqual(c.issuer.contacts, ['a@b.example', 'acme.example']);
  assert.deepEqual(c.issuer.ids, [{ label: 'EORI', value: 'X1' }]);
  assert.deepEqual(c.issuer.bank, { name: '', address: '', iban: 'GB00', swift: '', sort: '12' });
  assert.equal(c.issuer.hasBank, true);
  assert.equal(context(INVOICE, ISSUER, null).invoice.currency, 'EUR');
});

test('words come upper- and lower-cased with full Unicode case mapping', () => {
  const c = context(INVOICE, ISSUER, { words: { street: 'Straße' } });
  assert.equal(c.words.street, 'Straße');
  assert.equal(c.upper.street, 'STRASSE');
  assert.equal(c.lower.invoice, 'invoice');
});

const META = { settings: normSettings([
  { id: 'head', type: 'color', default: 'accent' },
  { id: 'line', type: 'color', default: '#000000' },
  { id: 'sig', type: 'image' },
  { id: 'footer', type: 'text', default: 'Thanks' },
  { id: 'gap', type: 'range', min: 0, max: 10, default: 4 },
]) };
const issuerChoosing = (custom) => withTemplate({ accent: '#0F766E', custom: { 'tpl-a': custom } });

// [name, issuer's choices, language, media, expected values]
const SETTINGS = [
  ['defaults: accent resolves to the issuer accent', {}, 'en', undefined,
    { head: '#0F766E', line: '#000000', sig: '', footer: 'Thanks', gap: 4 }],
  ['an issuer colour #abc resolves to #AABBCC', { head: '#abc', gap: 99 }, 'en', undefined,
    { head: '#AABBCC', line: '#000000', sig: '', footer: 'Thanks', gap: 10 }],
  ['an image becomes the loaded URL', { sig: MEDIA }, 'en', (ref) => `blob:${ref.slice(6, 8)}`,
    { head: '#0F766E', line: '#000000', sig: 'blob:ab', footer: 'Thanks', gap: 4 }],
  ['an image without a media function is empty', { sig: MEDIA }, 'en', undefined,
    { head: '#0F766E', line: '#000000', sig: '', footer: 'Thanks', gap: 4 }],
];
for (const [name, custom, lang, media, want] of SETTINGS) {
  test(`settingsFor: ${name}`, () => assert.deepEqual(settingsFor(META, issuerChoosing(custom), media, lang), want));
}

test('a language pack default fills a text setting the issuer has not set', () => {
  E.setPacks([{ format: 'tarnwick-language', code: 'de', name: 'Deutsch', templates: { 'tpl-a': { settings: { footer: { default: 'Danke' } } } } }]);
  try {
    assert.equal(settingsFor(META, issuerChoosing({}), undefined, 'de').footer, 'Danke');
    assert.equal(settingsFor(META, issuerChoosing({ footer: 'Mine' }), undefined, 'de').footer, 'Mine');
    assert.equal(context({ ...INVOICE, language: 'de' }, issuerChoosing({}), META).settings.footer, 'Danke');
  } finally {
    E.setPacks([]);
  }
});
