// Languages in the real program, clicked as a user would: the ready Macedonian pack added, an
// issuer set to it, and a new invoice that prints in Macedonian (read back with pdftotext); a
// pack exported to the Templates folder, removed, and imported again from that file; a file
// that is no language pack refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { click, typeInto, until } from '../lib/page-actions.mjs';
import { bare, layoutFaults, pdfPages, pdfText } from '../lib/pdf.mjs';
import { WORDS as ENGLISH } from '../../ui/src/engine/english-words.js';

const FIXTURES = path.resolve('tests/fixtures/invoicing');
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));
const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });
const MK = JSON.parse(fs.readFileSync(path.resolve('ui/languages/mk.json'), 'utf8'));

const BACKSPACE = '\uE003';
const pad = (n) => String(n).padStart(2, '0');
const now = new Date();
const TODAY_MK = `${pad(now.getDate())}.${pad(now.getMonth() + 1)}.${now.getFullYear()}`;

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
const shot = async (session, name) => fs.writeFileSync(path.join(ARTIFACTS, `languages-${name}.png`), await session.screenshot());
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];', `the toast "${want}"`, 10000, want);
const settled = (session) => session.evaluate('() => window.__tarnwickTest.saves.settled()');
const dataFile = (folder) => JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8'));
const go = (session, view) => session.execute('location.hash = arguments[0]; return 1;', view);
/** Chooses an option as a click on it does, with its select scrolled to the middle first. */
const choose = async (session, select, value) => {
  await session.execute('document.querySelector(arguments[0])?.scrollIntoView({ block: "center" }); return 1;', select);
  await click(session, `${select} option[value="${value}"]`);
};

/** The English printed words still found in a text (words the same in every language left out). */
function englishLeft(text) {
  const escape = (word) => word.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace('\\{n\\}', '\\d+').replace('\\{N\\}', '\\d+');
  return Object.entries(ENGLISH).filter(([key]) => !['iban', 'swift', 'duns', 'of'].includes(key))
    .filter(([, word]) => new RegExp(`(^|[^\\p{L}])${escape(word)}([^\\p{L}]|$)`, 'iu').test(text));
}

async function chooseFile(session, file) {
  await session.waitFor('#lang-import');
  const input = await session.find('#lang-import');
  await session.execute('document.getElementById("lang-import").hidden = false; return 1;');
  await input.type(file);
}

test('Macedonian added from the ready packs: an issuer set to it prints a new invoice in Macedonian', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'languages');
    await until(session, 'return document.querySelector("[data-ready=mk]") !== null;', 'the ready Macedonian pack');
    await shot(session, 'page-before');
    await click(session, '[data-ready="mk"] [data-act="lang-add"]');
    await toastIs(session, 'Added Македонски.');
    await until(session, 'return document.querySelector("[data-lang=mk]")?.innerText.includes("Words 51 of 51");', 'the added card');
    await shot(session, 'page-added');
    await settled(session);
    assert.deepEqual(dataFile(folder).languages.map((p) => p.code), ['mk']);

    await go(session, 'issuers');
    await click(session, '.icard [data-act="issuer-edit"].btn');
    await choose(session, '#co-language', 'mk');
    // The issuer's own closing line is its text, not a printed word: it is given in Macedonian here.
    await typeInto(session, '[data-co="i18n.mk.thanks"]', 'Ви благодариме за соработката!');
    await click(session, '[data-act="issuer-save"]');
    await toastIs(session, 'Northwind Studio saved.');

    await click(session, '#new-invoice');
    await until(session, 'return window.__tarnwickTest.S.view === "edit";', 'the invoice editor');
    await choose(session, '#f-client', 'cl2');
    await until(session, 'return window.__tarnwickTest.S.draft?.language === "mk";', 'the issuer\'s language taken');
    await typeInto(session, '#li-desc-0', 'Изработка на веб-страница');
    await typeInto(session, '#li-qty-0', '2', { clear: true });
    await typeInto(session, '#li-rate-0', '300');
    await until(session, 'return document.querySelector("#sheet svg")?.textContent.replace(/\\s+/g, "").includes("Вкупнозаплаќање");', 'the preview in Macedonian');
    await shot(session, 'editor');
    await click(session, '[data-act="invoice-save"]');
    await until(session, 'return window.__tarnwickTest.S.dirty === false;', 'the invoice saved');
    await click(session, '[data-act="invoice-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    const year = now.getFullYear();
    const pdf = pdfText(path.join(folder.dataDir, 'Invoices', `Northwind Studio - Quiet Owl - 2-${year}.pdf`));
    for (const key of ['invoice', 'billTo', 'invoiceDate', 'dueDate', 'description', 'qty', 'rate', 'amount', 'subtotal', 'tax', 'totalDue']) {
      // Some designs set their labels in capitals.
      assert.ok(pdf.toLowerCase().includes(MK.words[key].toLowerCase()), `the PDF shows ${key} as ${MK.words[key]}`);
    }
    assert.ok(pdf.includes(TODAY_MK), `the date written ${TODAY_MK}`);
    assert.ok(pdf.includes('Ви благодариме за соработката!'), 'the issuer\'s closing line in Macedonian');
    assert.deepEqual(englishLeft(pdf), [], 'no English word left where the pack has one');
  });
});

/** The words of a standard text as printed: tags and placeholders left out. */
const textWords = (body) => body.replace(/\{\{[^}]*\}\}/g, ' ').replace(/<[^>]*>/g, ' ').split(/\s+/).filter((w) => w.length > 3);

test('a quote in Macedonian: title, field labels, standard text, totals and dates all print in Macedonian, each total on one line', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fs.readFileSync(path.resolve('tests/fixtures/documents/one-issuer-two-clients.json')) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'languages');
    await click(session, '[data-ready="mk"] [data-act="lang-add"]');
    await toastIs(session, 'Added Македонски.');
    await go(session, 'issuers');
    await click(session, '.icard [data-act="issuer-edit"].btn');
    await choose(session, '#co-language', 'mk');
    await click(session, '[data-act="issuer-save"]');
    await toastIs(session, 'Northwind Studio saved.');

    await go(session, 'documents');
    await click(session, '.phead [data-act="doc-new"], .card [data-act="doc-new"]');
    await choose(session, '#dt-lang', 'mk');
    await until(session, 'return document.querySelector("#dlg [data-type=\\"builtin:doc-quote\\"] b")?.textContent === arguments[0];', 'the quote named in Macedonian', 10000, MK.templates['builtin:doc-quote'].name);
    await click(session, '#dlg [data-type="builtin:doc-quote"]');
    await until(session, 'return window.__tarnwickTest.S.view === "doc" && window.__tarnwickTest.S.ddraft?.language === "mk" && Boolean(document.getElementById("doc-body"));', 'the quote\'s editor in Macedonian');
    await choose(session, '#df-client', 'cl1');
    await session.execute(`const el = document.getElementById('df-validUntil');
      el.value = '2031-05-09'; el.dispatchEvent(new Event('input', { bubbles: true })); return 1;`);
    await typeInto(session, '#df-signerName', 'Нора Винд');
    await typeInto(session, '#di-desc-0', 'Работилница за стратегија на брендот', { clear: true });
    await typeInto(session, '#di-qty-0', '2', { clear: true });
    await typeInto(session, '#di-rate-0', '450', { clear: true });
    await choose(session, '#d-status', 'final');
    const quote = MK.templates['builtin:doc-quote'];
    const year = now.getFullYear();
    await click(session, '[data-act="doc-save"]');
    await toastIs(session, `${quote.title} No. П-1/${year} saved.`);
    await shot(session, 'quote-editor');
    await click(session, '[data-act="doc-pdf-draft"]');
    await toastIs(session, 'PDF saved in the Documents folder.');

    const file = path.join(folder.dataDir, 'Documents', `${quote.title} - Blue Finch Ltd - П-1 ${year}.pdf`);
    fs.copyFileSync(file, path.join(ARTIFACTS, 'languages-quote.pdf'));
    const pdf = pdfText(file);
    const printed = bare(pdf).toLowerCase();
    const words = [quote.title, `П-1/${year}`, quote.fields.client.label, quote.fields.delivery.default, quote.fields.payment.default,
      quote.fields.signerRole.default, ...textWords(quote.body), TODAY_MK, '09.05.2031',
      ...['description', 'qty', 'rate', 'amount', 'subtotal', 'tax', 'total'].map((key) => MK.words[key])];
    assert.deepEqual(words.filter((w) => !printed.includes(bare(w).toLowerCase())), [], 'every Macedonian word of the quote printed');
    const english = await session.execute(`const t = window.__tarnwickTest.S.templates.find((x) => x.id === 'builtin:doc-quote').meta.document;
      return [t.title, ...t.fields.map((f) => f.label), ...t.fields.map((f) => f.default).filter(Boolean)];`);
    // The bank's name is the issuer's own text.
    assert.deepEqual([...englishLeft(pdf.replace('Harbour Bank', '')), ...english.filter((w) => printed.includes(bare(w).toLowerCase()))], [], 'no English word left');

    // A long label of the totals stays on one line with its sum.
    const [page] = pdfPages(file);
    const sum = await session.execute('return TarnwickEngine.money(900, "EUR");');
    const lineOf = (word) => page.words.filter((w) => w.text === word).map((w) => Math.round(w.yMin));
    const sumLine = page.words.filter((w) => sum.includes(w.text)).map((w) => Math.round(w.yMin));
    for (const word of MK.words.subtotal.split(' ')) {
      assert.ok(lineOf(word).some((y) => sumLine.includes(y)), `"${word}" of "${MK.words.subtotal}" on the line of ${sum}`);
    }
    assert.deepEqual(layoutFaults([page]), []);
  });
});

test('a pack exported, removed and imported again from the file; a file that is no pack is refused', async (t) => {
  const folder = makeAppFolder({
    files: { 'not-a-pack.json': '{"format": "tarnwick-language", "code": "mk",', 'proto.json': '{"format":"tarnwick-language","code":"sr","name":"Српски","__proto__":{"x":1},"words":{"__proto__":{"x":2},"total":"Укупно"}}' },
  });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'languages');
    await click(session, '[data-ready="mk"] [data-act="lang-add"]');
    await toastIs(session, 'Added Македонски.');

    await click(session, '[data-lang="mk"] [data-act="lang-export"]');
    await toastIs(session, 'Exported Macedonian (mk).json to the Templates folder.');
    const exported = path.join(folder.dataDir, 'Templates', 'Macedonian (mk).json');
    const text = fs.readFileSync(exported, 'utf8');
    assert.ok(text.endsWith('}\n'));
    assert.deepEqual(JSON.parse(text), MK);

    await click(session, '[data-lang="mk"] [data-act="lang-del"]');
    await until(session, 'return document.getElementById("dlg").open && document.querySelector("#dlg h2")?.textContent;', 'the question');
    assert.equal(await session.execute('return document.querySelector("#dlg h2").textContent;'), 'Remove Македонски?');
    await click(session, '#dlg [data-ask="yes"]');
    await toastIs(session, 'Removed Македонски.');
    await until(session, 'return document.querySelector("[data-lang=mk]") === null && document.querySelector("[data-ready=mk]") !== null;', 'the pack back among the ready ones');
    await settled(session);
    assert.deepEqual(dataFile(folder).languages, []);

    await chooseFile(session, path.join(folder.dataDir, 'not-a-pack.json'));
    await toastIs(session, 'That is not a language file of Tarnwick.');
    await chooseFile(session, exported);
    await toastIs(session, 'Added Македонски.');
    await chooseFile(session, exported);
    await until(session, 'return document.getElementById("dlg").open && document.querySelector("#dlg h2")?.textContent === "Replace Македонски?";', 'the replace question');
    await click(session, '#dlg [data-ask="yes"]');
    await toastIs(session, 'Replaced Македонски.');
    await chooseFile(session, path.join(folder.dataDir, 'proto.json'));
    await toastIs(session, 'Added Српски.');
    await settled(session);
    const packs = dataFile(folder).languages;
    assert.deepEqual(packs.map((p) => p.code), ['mk', 'sr']);
    assert.deepEqual(packs[0], MK);
    assert.deepEqual(packs[1].words, { total: 'Укупно' });
    assert.equal(await session.execute('return ({}).x === undefined && Object.prototype.x === undefined;'), true);
    await shot(session, 'page-imported');

    await click(session, '[data-act="lang-new"]');
    await typeInto(session, '#ln-name', 'Português');
    await typeInto(session, '#ln-english', 'Portuguese (Brazil)');
    await typeInto(session, '#ln-code', 'PT');
    await click(session, '#lang-new-form button[value="ok"]');
    await until(session, 'return document.getElementById("ln-msg")?.textContent === "The code is two or three small letters, e.g. de.";', 'the code message');
    await shot(session, 'new-language');
    await typeInto(session, '#ln-code', 'pt-BR', { clear: true });
    await click(session, '#lang-new-form button[value="ok"]');
    await toastIs(session, 'Added Português.');
    await until(session, 'return window.__tarnwickTest.S.view === "language" && document.getElementById("lt-count-words")?.textContent === "0/51";', 'its translation page');
  });
});

test('the translation page: a design\'s text shows in the preview as it is typed, dates follow the choices, and Save keeps it', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'languages');
    await click(session, '[data-ready="mk"] [data-act="lang-add"]');
    await toastIs(session, 'Added Македонски.');
    await click(session, '[data-lang="mk"] [data-act="lang-edit"]');
    await until(session, 'return document.getElementById("lt-count-words")?.textContent === "51/51";', 'the words tab with every word');

    await click(session, '[data-act="lt-tab"][data-v="designs"]');
    await click(session, '[data-act="lt-pick"][data-v="builtin:letter"]');
    const intro = '[data-lt="templates.builtin:letter.settings.intro.default"]';
    await until(session, 'return document.querySelector("#lt-sheet svg")?.textContent.replace(/\\s+/g, "").includes("Виблагодаримезанарачката");', 'the letter in Macedonian');
    await typeInto(session, intro, 'Почитувани, Ви ја доставуваме фактурата.', { clear: true });
    await until(session, 'return document.querySelector("#lt-sheet svg")?.textContent.replace(/\\s+/g, "").includes("Вијадоставувамефактурата");', 'the preview with the typed text');
    await until(session, 'return !document.getElementById("dirty-flag").hidden;', 'the unsaved flag');
    await shot(session, 'translation-designs');

    await click(session, '[data-act="lt-tab"][data-v="dates"]');
    await choose(session, '[data-lt="date.style"]', 'long');
    await until(session, 'return document.getElementById("lt-example")?.textContent === "28 септември 2026";', 'the long example');
    await session.execute('const el = document.querySelector(arguments[0]); el.focus(); el.select(); return 1;', '[data-lt="date.months.0"]');
    await (await session.find('[data-lt="date.months.0"]')).type(BACKSPACE);
    await until(session, 'return document.getElementById("lt-example")?.textContent === "28.09.2026";', 'numbers again without all twelve months');
    await typeInto(session, '[data-lt="date.months.0"]', 'јануари');
    await until(session, 'return document.getElementById("lt-example")?.textContent === "28 септември 2026";', 'the long example again');

    await click(session, '[data-act="lt-save"]');
    await toastIs(session, 'Saved Македонски.');
    await until(session, 'return document.getElementById("dirty-flag").hidden;', 'the flag cleared');
    await settled(session);
    const saved = dataFile(folder).languages[0];
    assert.equal(saved.templates['builtin:letter'].settings.intro.default, 'Почитувани, Ви ја доставуваме фактурата.');
    assert.equal(saved.date.style, 'long');

    await click(session, '[data-act="lt-close"]:not(#dirty-discard)');
    await until(session, 'return window.__tarnwickTest.S.view === "languages" && window.__tarnwickTest.S.ldraft === null;', 'the Languages page');
    assert.match(await session.execute('return document.querySelector("[data-lang=mk]").innerText;'), /dates like 28 септември 2026/);
  });
});

test('an older Macedonian pack is brought up to date keeping its own words; a language without a pack is named', async (t) => {
  const data = JSON.parse(fixture('one-issuer-one-invoice.json'));
  data.invoices[0].language = 'de';
  data.languages = [{ format: 'tarnwick-language', code: 'mk', name: 'Македонски', english: 'Macedonian', words: { total: 'Севкупно' } }];
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(data) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'languages');
    const note = await until(session, 'return document.getElementById("lang-missing")?.innerText;', 'the missing-language note');
    assert.match(note, /Your data uses de, which is not added here: it prints with English words and dates until it is\./);
    assert.equal(await session.execute('return document.querySelectorAll("#lang-missing [data-act]").length;'), 0, 'no ready German pack to add');
    await click(session, '[data-lang="mk"] [data-act="lang-fill"]');
    await toastIs(session, 'Updated Македонски.');
    await until(session, 'return document.querySelector("[data-lang=mk] [data-act=lang-fill]") === null;', 'nothing left to update');
    await settled(session);
    const pack = dataFile(folder).languages[0];
    assert.equal(pack.words.total, 'Севкупно', 'its own word stays');
    assert.equal(pack.words.tax, 'ДДВ');
    assert.equal(pack.templates['builtin:doc-quote'].title, 'ПОНУДА');
    assert.deepEqual(pack.date, MK.date);
  });
});

test('a quote in an older Macedonian pack without the type\'s text: the editor offers the update and then has the text', async (t) => {
  const data = JSON.parse(fs.readFileSync(path.resolve('tests/fixtures/documents/one-issuer-two-clients.json')));
  data.languages = [{ format: 'tarnwick-language', code: 'mk', name: 'Македонски', english: 'Macedonian', words: { total: 'Севкупно' } }];
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(data) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await go(session, 'documents');
    await click(session, '.phead [data-act="doc-new"], .card [data-act="doc-new"]');
    await choose(session, '#dt-lang', 'mk');
    await click(session, '#dlg [data-type="builtin:doc-quote"].off');
    await until(session, 'return window.__tarnwickTest.S.view === "doc" && window.__tarnwickTest.S.ddraft?.language === "mk";', 'the quote\'s editor in Macedonian');
    await until(session, 'return document.querySelector(".editor [data-act=lang-fill][data-v=mk]")?.closest("p").textContent.includes("has no text for this type yet");', 'the offer in the editor\'s hint');
    await shot(session, 'editor-offer');
    await click(session, '.editor [data-act="lang-fill"][data-v="mk"]');
    await toastIs(session, 'Updated Македонски.');
    await until(session, 'return document.querySelector(".editor [data-act=lang-fill]") === null && !document.querySelector(".editor").textContent.includes("has no text for this type yet");', 'the hint gone');
    await settled(session);
    assert.equal(dataFile(folder).languages[0].templates['builtin:doc-quote'].title, MK.templates['builtin:doc-quote'].title);
    assert.equal(dataFile(folder).languages[0].words.total, 'Севкупно', 'its own word stays');
  });
});
