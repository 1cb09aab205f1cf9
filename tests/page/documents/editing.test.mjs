// The document editor's operations on a draft, without a window: switching its language, moving
// it to another issuer, and numbering new drafts in several tabs.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';

// The actions redraw through render(), which draws nothing while the sign-in overlay shows.
globalThis.document ??= { body: { classList: { contains: () => true } }, getElementById: () => null, addEventListener() {} };
globalThis.window ??= { scrollTo() {} };

const E = globalThis.TarnwickEngine;
const T = globalThis.TarnwickTemplates;
await import('../../../ui/src/index/screens/index.js');
const { newDocDraft, setDocIssuer, setParty, switchDocLang } = await import('../../../ui/src/index/screens/documents/actions.js');
const { S } = await import('../../../ui/src/index/state.js');

const LETTER_BODY = '<p>Dear Sir or Madam,</p><p>Write your letter here.</p>';
const letterType = {
  id: 'builtin:doc-letter', builtin: true,
  meta: T.normMeta({
    name: 'Business letter', kind: 'document',
    document: {
      type: 'Business letter', title: '', body: LETTER_BODY, fields: [
        { id: 'to', type: 'longtext', label: 'To', required: true },
        { id: 'tone', type: 'choice', label: 'Tone', options: ['Formal', 'Friendly'] },
      ],
    },
  }),
};
const quoteType = {
  id: 'builtin:doc-quote', builtin: true,
  meta: T.normMeta({ name: 'Quote', kind: 'document', document: { type: 'Quote', title: 'QUOTE', numberFormat: 'Q-{n}/{yyyy}', items: true, fields: [{ id: 'employee', type: 'person', label: 'Signer' }] } }),
};
const PACK = {
  format: 'tarnwick-language', code: 'mk', name: 'Македонски',
  templates: { 'builtin:doc-letter': { name: 'Деловно писмо', body: '<p>Почитувани,</p>', fields: { tone: { options: ['Формално', 'Пријателски'] } } } },
};

function setUp() {
  E.setPacks([PACK]);
  Object.assign(S, {
    view: 'invoices', scope: 'all', tabs: [], documents: [], persons: [], clients: [],
    templates: [letterType, quoteType],
    issuers: [
      { id: 'i1', name: 'Northwind', city: 'Bristol', i18n: { mk: { city: 'Бристол' } } },
      { id: 'i2', name: 'Southgate', city: 'Leeds' },
    ],
  });
}

test('switching an unchanged letter takes the translated text; a changed one keeps its own', () => {
  setUp();
  const d = newDocDraft('builtin:doc-letter', { tone: 'Friendly' }, 'en');
  assert.deepEqual([d.language, d.title, d.place, d.body], ['en', 'Business letter', 'Bristol', LETTER_BODY]);
  switchDocLang(d, 'mk');
  assert.deepEqual([d.language, d.title, d.place, d.body, d.fields.tone], ['mk', 'Деловно писмо', 'Бристол', '<p>Почитувани,</p>', 'Пријателски']);

  const typed = newDocDraft('builtin:doc-letter', {}, 'en');
  typed.body = `${LETTER_BODY}<p>x</p>`;
  typed.title = 'Our new address';
  switchDocLang(typed, 'mk');
  assert.deepEqual([typed.body, typed.title], [`${LETTER_BODY}<p>x</p>`, 'Our new address'], 'one typed character keeps the text');
});

test('new quotes in open tabs are numbered one after another per issuer', () => {
  setUp();
  S.scope = 'i1';
  const first = newDocDraft('builtin:doc-quote', {}, 'en');
  S.tabs = [{ kind: 'doc', n: 1, park: { ddraft: first, ddirty: false } }];
  const second = newDocDraft('builtin:doc-quote', {}, 'en');
  S.scope = 'i2';
  const other = newDocDraft('builtin:doc-quote', {}, 'en');
  const year = first.date.slice(0, 4);
  assert.deepEqual([first.number, second.number, other.number], [`Q-1/${year}`, `Q-2/${year}`, `Q-1/${year}`]);
  S.issuers[0].docNumbers = { 'builtin:doc-quote': '' };
  S.scope = 'i1';
  assert.equal(newDocDraft('builtin:doc-quote', {}, 'en').number, '', 'an issuer whose own format is empty numbers nothing');
  delete S.issuers[0].docNumbers;
});

test('a document moved to another issuer drops the people of the first one and takes a new number', () => {
  setUp();
  S.scope = 'i1';
  S.persons = [{ id: 'p-a', issuerId: 'i1', name: 'Ana' }, { id: 'p-b', issuerId: 'i2', name: 'Bo' }];
  S.documents = [{ id: 'd9', issuerId: 'i2', typeId: 'builtin:doc-quote', number: `Q-4/${new Date().getFullYear()}`, date: `${new Date().getFullYear()}-01-01` }];
  const d = newDocDraft('builtin:doc-quote', {}, 'en');
  const field = quoteType.meta.document.fields[0];
  setParty(d, field, 'p-a');
  assert.equal(d.fields.employee.snap.name, 'Ana');
  setParty(d, field, 'gone');
  assert.equal('employee' in d.fields, false, 'an unknown id removes the value');
  setParty(d, field, 'p-a');
  setDocIssuer(d, 'i2');
  assert.equal('employee' in d.fields, false, "Ana belongs to the first issuer");
  assert.equal(d.number, `Q-5/${d.date.slice(0, 4)}`);
  setParty(d, field, 'p-b');
  setDocIssuer(d, 'i2');
  assert.equal(d.fields.employee.ref, 'p-b', "the new issuer's person stays");
});

test('a document whose type is gone shows only the note; its record stays as it was', async () => {
  setUp();
  const { viewDoc } = await import('../../../ui/src/index/screens/documents/editor-view.js');
  const stored = { id: 'd1', issuerId: 'i1', typeId: 'user:gone-type', title: 'Offer', number: '7', status: 'final', fields: { x: 'kept' } };
  S.documents = [stored];
  S.ddraft = { ...stored, numberTouched: true };
  const markup = String(viewDoc());
  assert.ok(markup.includes("The type of this document (user:gone-type) is no longer installed, so it can't be shown. Its data is kept."), markup);
  assert.doesNotMatch(markup, /class="editor"|data-act="doc-save"/);
  assert.deepEqual(S.documents, [stored]);
  S.ddraft = null;
});

test('a type the added language has no text for: the editor offers the update only when the ready pack has that type', async () => {
  setUp();
  const { viewDoc } = await import('../../../ui/src/index/screens/documents/editor-view.js');
  const readyQuote = { 'builtin:doc-quote': { name: 'Понуда', title: 'ПОНУДА' } };
  for (const [name, readyTexts, offered] of [
    ['the ready pack has the quote', { ...PACK.templates, ...readyQuote }, true],
    ['the ready pack has only what is added', PACK.templates, false],
    ['no ready pack of the language', null, false],
  ]) {
    S.readyPacks = readyTexts ? [{ ...PACK, templates: readyTexts }] : [];
    S.ddraft = newDocDraft('builtin:doc-quote', {}, 'mk');
    const markup = String(viewDoc());
    assert.match(markup, /Македонски has no text for this type yet, so its English text is used\./, name);
    assert.match(markup, /<a href="#languages">Languages page<\/a>/, `${name}: the link stays`);
    assert.equal(markup.includes('data-act="lang-fill" data-v="mk"'), offered, `${name}: the update offered`);
  }
  S.readyPacks = [];
  S.ddraft = null;
});
