// Text in the written PDF: which font draws it, how it is cleaned, where it ends and whether
// the embedded subsets draw the right glyphs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pdfFromPages } from '../../../ui/src/render/pdf/index.js';
import { PDFLib, embeddedFonts, fontSet, fontkit, fonts, interRegular, pageContent, pdfText, words } from './read-back.mjs';

const text = (s, extra = {}) => ({ t: 'text', s, x: 50, y: 100, size: 12, color: '#16233B', ...extra });
const write = (items, options = {}) => pdfFromPages(PDFLib, [{ fg: items }], options);
const FONTS = { fonts: fontSet() };

// [name, options, text item, text read back, lost]
const CLEANING = [
  ['embedded: Cyrillic stays', FONTS, text('Ђорђе Петровић'), 'Ђорђе Петровић', false],
  ['embedded: Greek stays', FONTS, text('Τιμολόγιο αριθμός', { bold: true }), 'Τιμολόγιο αριθμός', false],
  ['embedded: Latin with diacritics stays', FONTS, text('Łódź Ñandú čćžšđ Őű', { fk: 'IS-400i' }), 'Łódź Ñandú čćžšđ Őű', false],
  ['embedded: a tab is drawn as a space', FONTS, text('Invoice\tTotal'), 'Invoice Total', false],
  ['embedded: control characters are dropped', FONTS, text('a\u0001b\nc'), 'abc', false],
  ['embedded: a character the font lacks becomes ?', FONTS, text('ok 😀 中'), 'ok ? ?', true],
  ['standard: Cyrillic becomes five ?', {}, text('Ђорђе'), '?????', true],
  ['standard: Ñandú keeps its Western letters', {}, text('Ñandú'), 'Ñandú', false],
  ['standard: Łódź loses its stroke and accent', {}, text('Łódź'), 'Lódz', false],
  ['standard: a tab is drawn as a space', {}, text('Invoice\tTotal'), 'Invoice Total', false],
];
for (const [name, options, item, want, lost] of CLEANING) {
  test(`text cleaning, ${name}`, async () => {
    const r = await write([item], options);
    assert.equal(pdfText(r.bytes), want);
    assert.equal(r.lost, lost);
  });
}

// [name, options, text item]: nothing at all may be drawn.
const NOTHING = [
  ['embedded font, only control characters', FONTS, text('\u0001\u0002\n\r')],
  ['empty text', FONTS, text('')],
  ['no text field', {}, text(undefined)],
];
for (const [name, options, item] of NOTHING) {
  test(`no text operator: ${name}`, async () => {
    const r = await write([item], options);
    assert.doesNotMatch(await pageContent(r.bytes), /Tj/);
    assert.equal(r.lost, false);
  });
}

// [name, options, text item, where the last glyph must end (or the middle for centred text)].
// "AV" and "To" are kerning pairs of Helvetica: measured with kerning, the drawn text (which has
// none) overshoots the right edge.
const PLACING = [
  ['embedded, right aligned with letter spacing 1', FONTS, text('Total 1 234,50 €', { x: 500, align: 'right', ls: 1 }), 500],
  ['embedded, right aligned without spacing', FONTS, text('AVAToday', { x: 500, align: 'right' }), 500],
  ['embedded, right aligned with spacing 2.5 at 9 pt', FONTS, text('Σύνολο 99,90', { x: 500, align: 'right', ls: 2.5, size: 9 }), 500],
  ['standard, right aligned kerning pairs with spacing', {}, text('AVAToday', { x: 500, align: 'right', ls: 1 }), 500],
  ['standard, right aligned after transliteration', {}, text('Łódź', { x: 500, align: 'right', ls: 0.5 }), 500],
];
for (const [name, options, item, end] of PLACING) {
  test(`placing: ${name} ends exactly at ${end}`, async () => {
    const r = await write([item], options);
    const last = words(r.bytes).at(-1);
    assert.ok(Math.abs(last.xMax - end) < 0.001, `ends at ${last.xMax}`);
  });
}

test('placing: centred text is split evenly around x', async () => {
  const r = await write([text('Invoice', { x: 300, align: 'center', ls: 1 })], FONTS);
  const [word] = words(r.bytes);
  assert.ok(Math.abs((word.xMin + word.xMax) / 2 - 300) < 0.001, `${word.xMin}..${word.xMax}`);
});

test('placing: letter spacing is set before the text and back to 0 after it', async () => {
  const r = await write([text('a b', { ls: 1.5 }), text('c')], FONTS);
  const content = await pageContent(r.bytes);
  assert.match(content, /1\.5 Tc\nBT\n[\s\S]*?Tj\nET\n0 Tc\n/);
  assert.equal(content.match(/Tc/g).length, 2, 'the item without spacing sets none');
});

test('placing: the baseline is at y from the top of the page', async () => {
  const r = await pdfFromPages(PDFLib, [{ w: 612, h: 792, fg: [text('x', { x: 72, y: 100 })] }], FONTS);
  assert.match(await pageContent(r.bytes), /1 0 0 1 72 692 Tm/);
});

const tagless = (name) => name.replace(/^[A-Z]{6}\+/, '');

// [name, font set, font files, text items, fonts listed by pdffonts as [name, embedded]]
const CHOICE = [
  ['regular text uses the regular face', fontSet(), {}, [text('a')], [['Arimo-Regular', 'yes']]],
  ['bold text uses the bold face', fontSet(), {}, [text('a', { bold: true })], [['Arimo-Bold', 'yes']]],
  ['each base key has its face', fontSet(), {},
    [text('a', { fk: 'IS-400' }), text('b', { fk: 'IS-700' }), text('c', { fk: 'IS-400i' }), text('d', { fk: 'IS-700i' })],
    [['Arimo-Regular', 'yes'], ['Arimo-Bold', 'yes'], ['Arimo-Italic', 'yes'], ['Arimo-BoldItalic', 'yes']]],
  ['an italic without its bytes shares the upright subset', fontSet({ italic: null, boldItalic: undefined }), {},
    [text('a', { fk: 'IS-400' }), text('b', { fk: 'IS-400i' }), text('c', { fk: 'IS-700i' })],
    [['Arimo-Regular', 'yes'], ['Arimo-Bold', 'yes']]],
  ['a key of the font files uses their bytes', fontSet(), { 'bf:Inter-400': interRegular() }, [text('a', { fk: 'bf:Inter-400' })],
    [['Inter-Regular', 'yes']]],
  ['a key without bytes uses the standard font', fontSet(), {}, [text('a', { fk: 'bf:Roboto-700i' })],
    [['Helvetica-BoldOblique', 'no']]],
  ['an inherited property name is no font file', fontSet(), {}, [text('a', { fk: '__proto__' }), text('b', { fk: 'constructor' })],
    [['Helvetica', 'no']]],
  ['without the font library every key is standard', null, { 'bf:Inter-400': interRegular() },
    [text('a', { fk: 'bf:Inter-400' }), text('b', { bold: true }), text('c', { fk: 'IS-400i' }), text('d', { fk: 'IS-700i' }), text('e', { fk: 'bold' })],
    [['Helvetica', 'no'], ['Helvetica-Bold', 'no'], ['Helvetica-Oblique', 'no'], ['Helvetica-BoldOblique', 'no']]],
  ['without the bold bytes nothing is embedded', fontSet({ bold: null }), {}, [text('a')], [['Helvetica', 'no']]],
  ['a font set without its library embeds nothing', fontSet({ fontkit: undefined }), {}, [text('a')], [['Helvetica', 'no']]],
];
for (const [name, set, fontFiles, items, want] of CHOICE) {
  test(`font choice: ${name}`, async () => {
    const r = await write(items, { fonts: set, fontFiles });
    const listed = fonts(r.bytes);
    assert.deepEqual(listed.map((f) => [tagless(f.name), f.emb]).sort(), [...want].sort());
    for (const f of listed.filter((f) => f.emb === 'yes')) assert.equal(f.sub, 'yes', `${f.name} is a subset`);
  });
}

test('with the fonts given, an invoice embeds only subset fonts, each under its own tag', async () => {
  const items = [text('Rechnung Nr. 7', { bold: true }), text('Ђорђе Петровић'), text('Τιμολόγιο', { fk: 'IS-700i' }),
    text('Łódź', { fk: 'IS-400i' }), text('1 234,50 €', { x: 500, align: 'right', ls: 1 })];
  const listed = fonts((await write(items, FONTS)).bytes);
  assert.equal(listed.length, 4);
  for (const f of listed) assert.deepEqual([f.emb, f.sub], ['yes', 'yes'], f.name);
  assert.equal(new Set(listed.map((f) => f.name.slice(0, 6))).size, 4);
});

test('every glyph of the embedded subsets has the outline of the font it came from', async () => {
  // A subset that keeps the text map but loses outlines still reads back right in pdftotext;
  // only the glyphs themselves show it.
  const set = fontSet();
  const sample = 'Ђорђе Петровић Τιμολόγιο αριθμός Łódź Ñandú čćžšđ ÆØÅ æøå ß Œ fi 0123456789 €';
  const r = await write([text(sample), text(sample, { bold: true })], { fonts: set });
  const originals = { 'Arimo-Regular': fontkit.create(set.regular), 'Arimo-Bold': fontkit.create(set.bold) };
  const embedded = await embeddedFonts(r.bytes);
  assert.equal(embedded.length, 2);
  for (const f of embedded) {
    const original = originals[tagless(f.name)];
    const subset = fontkit.create(f.file);
    const wrong = [];
    for (const [gid, ch] of f.unicode) {
      let outline;
      try {
        outline = subset.getGlyph(gid).path.toSVG();
      } catch {
        outline = 'unreadable';
      }
      if (outline !== original.glyphForCodePoint(ch.codePointAt(0)).path.toSVG()) wrong.push(ch);
    }
    assert.equal(new Set(sample.replace(/ /g, '')).size + 1, f.unicode.size, 'one glyph per character');
    assert.deepEqual(wrong, [], `${f.name}: wrong outlines`);
  }
});

// [name, font file bytes]
const BROKEN_FONTS = [
  ['bytes that are no font', new TextEncoder().encode('definitely not a font file')],
  ['a cut-off font file', fontSet().regular.slice(0, 2000)],
];
for (const [name, bytes] of BROKEN_FONTS) {
  test(`a font file that cannot be read rejects with a sentence: ${name}`, async () => {
    await assert.rejects(write([text('Invoice', { fk: 'tf:fonts/Serif.ttf' })], { ...FONTS, fontFiles: { 'tf:fonts/Serif.ttf': bytes } }),
      { message: 'the font file of tf:fonts/Serif.ttf cannot be read.' });
  });
}

test('a font key reused with other bytes draws with the new file, not the one read before', async () => {
  // Parsed fonts are kept across documents; two templates may both name "tf:fonts/Body.ttf".
  const key = 'tf:fonts/Body.ttf';
  const item = text('Body', { fk: key });
  const first = await write([item], { ...FONTS, fontFiles: { [key]: fontSet().regular } });
  const second = await write([item], { ...FONTS, fontFiles: { [key]: interRegular() } });
  const again = await write([item], { ...FONTS, fontFiles: { [key]: fontSet().regular.slice() } });
  assert.deepEqual([first, second, again].map((r) => tagless(fonts(r.bytes)[0].name)), ['Arimo-Regular', 'Inter-Regular', 'Arimo-Regular']);
});

test('a space shared by two code points reads back as the one drawn in each document', async () => {
  // Arimo maps U+0020 and U+00A0 to one glyph. A file read for the first time here (its own key
  // and a fresh copy of the bytes) draws U+00A0 first; the next document's text map must still
  // say U+0020 for its space.
  const options = { ...FONTS, fontFiles: { 'tf:fonts/Spaces.ttf': fontSet().regular } };
  await write([text('a\u00a0b', { fk: 'tf:fonts/Spaces.ttf' })], options);
  const r = await write([text('a b', { fk: 'tf:fonts/Spaces.ttf' })], options);
  const [font] = await embeddedFonts(r.bytes);
  assert.deepEqual([...font.unicode.values()].sort(), [' ', 'a', 'b']);
});
