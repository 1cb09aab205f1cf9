// Signature and stamp spots in the real program: a signature drawn with the pointer on the pad
// and a stamp from the media library placed on a quote, moved on the preview, and printed in its
// PDF exactly where the preview showed them; a stored document with more spots than a document
// holds, one of them past the last page and too small.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { SHIFT, actions, click, until } from '../lib/page-actions.mjs';
import { pdfImageBoxes } from '../lib/pdf.mjs';

const FIXTURES = path.resolve('tests/fixtures');
const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });
const YEAR = new Date().getFullYear();

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
const shot = async (session, name) => fs.writeFileSync(path.join(ARTIFACTS, `document-spots-${name}.png`), await session.screenshot());
const toastIs = (session, want) => until(session, 'return document.getElementById("toast").textContent === arguments[0];', `the toast "${want}"`, 15000, want);
const settled = (session) => session.evaluate('() => window.__tarnwickTest.saves.settled()');
const showView = (session, view) => session.execute('location.hash = arguments[0]; return 1;', view);
const pdfsIn = (folder) => {
  const dir = path.join(folder.dataDir, 'Documents');
  return fs.existsSync(dir) ? fs.readdirSync(dir).filter((f) => f.endsWith('.pdf')).sort() : [];
};
const marks = (session) => session.execute('return JSON.parse(JSON.stringify(window.__tarnwickTest.S.ddraft?.marks ?? []));');

/** The centre of an element in the window, scrolled into view first; whole pixels. */
const centreOf = (session, css) => session.execute(`const el = document.querySelector(arguments[0]);
  el.scrollIntoView({ block: 'center' });
  const r = el.getBoundingClientRect();
  return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), w: r.width, h: r.height };`, css);

/** Presses the mouse at from, moves through the steps (offsets from there) and lets go. */
function stroke(session, from, steps) {
  return actions(session, [{
    type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
    actions: [
      { type: 'pointerMove', origin: 'viewport', x: from.x, y: from.y, duration: 0 },
      { type: 'pointerDown', button: 0 },
      ...steps.map(([dx, dy]) => ({ type: 'pointerMove', origin: 'viewport', x: from.x + dx, y: from.y + dy, duration: 40 })),
      { type: 'pointerUp', button: 0 },
    ],
  }]);
}

/** The same, with Shift held from before the press until after the release. */
function shiftStroke(session, from, steps) {
  const moves = [
    { type: 'pointerMove', origin: 'viewport', x: from.x, y: from.y, duration: 0 },
    { type: 'pointerDown', button: 0 },
    ...steps.map(([dx, dy]) => ({ type: 'pointerMove', origin: 'viewport', x: from.x + dx, y: from.y + dy, duration: 40 })),
    { type: 'pointerUp', button: 0 },
  ];
  return actions(session, [
    { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: SHIFT }, ...moves.map(() => ({ type: 'pause', duration: 0 })), { type: 'keyUp', value: SHIFT }] },
    { type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [{ type: 'pause', duration: 0 }, ...moves, { type: 'pause', duration: 0 }] },
  ]);
}

/** Where the preview shows each spot's picture, in points from its page's top left: {id: {page, x, y, w, h}}. */
const shownSpots = (session) => session.execute(`const out = {};
  for (const box of document.querySelectorAll('#doc-sheet [data-mark]')) {
    const page = box.closest('[data-dpage]');
    const p = page.getBoundingClientRect();
    const b = box.getBoundingClientRect();
    const k = Number(page.dataset.pw) / p.width;
    // The picture is kept in proportion inside its box, centred, as the PDF draws it.
    const img = box.querySelector('img');
    const s = img?.naturalWidth ? Math.min(b.width / img.naturalWidth, b.height / img.naturalHeight) : 0;
    const w = s ? img.naturalWidth * s : b.width;
    const h = s ? img.naturalHeight * s : b.height;
    const x = b.left + (b.width - w) / 2 - p.left;
    const y = b.top + (b.height - h) / 2 - p.top;
    out[box.dataset.mark] = { page: Number(page.dataset.dpage), x: x * k, y: y * k, w: w * k, h: h * k };
  }
  return out;`);

/** Adds a 40 × 20 picture to the media library, as an upload would. */
const addStampImage = (session) => session.evaluate(`async () => {
  const c = document.createElement('canvas');
  c.width = 40; c.height = 20;
  const g = c.getContext('2d');
  g.fillStyle = '#C2410C'; g.fillRect(0, 0, 40, 20);
  const bytes = new Uint8Array(await (await new Promise((r) => c.toBlob(r, 'image/png'))).arrayBuffer());
  const info = JSON.stringify({ name: 'Company stamp', w: 40, h: 20, tags: ['stamp'] });
  return window.__TARNWICK__.invoke('media_add', bytes, { headers: { 'x-info': info, 'x-day': '2026-01-01' } });
}`);

async function newQuote(session) {
  await showView(session, 'documents');
  await click(session, '.phead [data-act="doc-new"], .card [data-act="doc-new"]');
  await click(session, '#dlg [data-type="builtin:doc-quote"]');
  await until(session, 'return window.__tarnwickTest.S.view === "doc" && Boolean(document.querySelector("#doc-sheet [data-dpage]"));', 'the quote and its preview', 20000);
}

/** Saves the open document's PDF; resolves to the new file's path. */
async function savePdf(session, folder) {
  const before = pdfsIn(folder);
  await click(session, '[data-act="doc-pdf-draft"]');
  await toastIs(session, 'PDF saved in the Documents folder.');
  const added = pdfsIn(folder).filter((f) => !before.includes(f));
  assert.equal(added.length, 1, 'one new PDF');
  return path.join(folder.dataDir, 'Documents', added[0]);
}

/** Every spot of the preview matches an image of the PDF on its page within 1 point. */
function assertPrintedAsShown(shown, boxes, what) {
  for (const [id, s] of Object.entries(shown)) {
    const near = boxes[s.page].find((b) => ['x', 'y', 'w', 'h'].every((k) => Math.abs(b[k] - s[k]) <= 1));
    assert.ok(near, `${what}: spot ${id} shown at ${JSON.stringify(s)} is printed there (images: ${JSON.stringify(boxes[s.page])})`);
  }
}

test('a drawn signature and a library stamp on a quote are printed where the preview shows them', async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': fs.readFileSync(path.join(FIXTURES, 'documents/one-issuer-two-clients.json')) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await addStampImage(session);
    await newQuote(session);

    // A signature: added, drawn on the pad in two strokes, kept in the library too.
    await click(session, '[data-act="doc-mark-add"][data-v="signature"]');
    await until(session, 'return document.querySelectorAll("#doc-sheet [data-mark]").length === 1;', 'the empty signature spot on the preview');
    await click(session, '[data-act="doc-mark-draw"]');
    await until(session, 'return Boolean(document.querySelector("#dlg[open] #sp-pad"));', 'the signature pad');
    // "Use" with nothing drawn is refused.
    await click(session, '#sp-use');
    await toastIs(session, 'Draw the signature first.');
    const pad = await centreOf(session, '#sp-pad');
    await stroke(session, { x: pad.x - 150, y: pad.y + 20 }, [[30, -40], [60, 10], [90, -50], [120, 0], [160, -30], [200, 10]]);
    await stroke(session, { x: pad.x - 120, y: pad.y + 40 }, [[100, -5], [220, 0]]);
    await click(session, '#sp-keep');
    await shot(session, 'pad');
    await click(session, '#sp-use');
    await toastIs(session, 'Kept in the media library too.');
    await until(session, 'return document.querySelectorAll("#doc-sheet [data-mark] img").length === 1;', 'the drawn signature on the preview');
    const [sig] = await marks(session);
    assert.match(sig.src, /^data:image\/png;base64,/);
    assert.ok(sig.w === 150 && sig.h > 8 && sig.h < 150, `the height follows the drawing (${sig.h})`);
    const kept = await session.evaluate('() => window.__TARNWICK__.invoke("media_list", {})');
    assert.deepEqual(kept.images.filter((m) => m.tags?.includes('signature')).map((m) => m.name), [`Signature ${new Date().toISOString().slice(0, 10)}`]);

    // Moved on the preview: the draft follows once the pointer is let go.
    const spot = await centreOf(session, '#doc-sheet [data-mark]');
    await stroke(session, spot, [[-20, -10], [-60, -40]]);
    await until(session, 'const m = window.__tarnwickTest.S.ddraft.marks[0]; return m.x !== arguments[0] && m.y !== arguments[1];', 'the moved signature in the draft', 10000, sig.x, sig.y);
    const moved = (await marks(session))[0];
    assert.ok(moved.x < sig.x && moved.y < sig.y, 'moved left and up');

    // Sized by its corner: the proportion stays; with Shift the height follows the pointer alone.
    const corner = await centreOf(session, '#doc-sheet [data-mark-corner]');
    await stroke(session, corner, [[10, 0], [30, 0]]);
    await until(session, 'return window.__tarnwickTest.S.ddraft.marks[0].w > arguments[0];', 'the wider signature', 10000, moved.w);
    const wider = (await marks(session))[0];
    assert.ok(Math.abs(wider.w / wider.h - moved.w / moved.h) < 0.02, `the proportion stays (${moved.w}/${moved.h} -> ${wider.w}/${wider.h})`);
    // A Shift resize that changed only the height was dropped when the pointer was let go.
    await shiftStroke(session, await centreOf(session, '#doc-sheet [data-mark-corner]'), [[0, 10], [0, 40]]);
    await until(session, 'return window.__tarnwickTest.S.ddraft.marks[0].h > arguments[0] + 10;', 'the taller signature', 10000, wider.h);
    const taller = (await marks(session))[0];
    assert.ok(Math.abs(taller.w - wider.w) < 1, `with Shift the width stays (${wider.w} -> ${taller.w})`);

    // A stamp asks for its image at once; the library's size sets its height.
    await click(session, '[data-act="doc-mark-add"][data-v="stamp"]');
    await until(session, 'return Boolean(document.querySelector("#dlg[open] [data-pick]"));', 'the library picker');
    await click(session, '#dlg [data-pick][title^="Company stamp"]');
    await click(session, '#mp-use');
    await until(session, 'return document.querySelectorAll("#doc-sheet [data-mark] img").length === 2;', 'the stamp on the preview');
    const stamp = (await marks(session))[1];
    assert.deepEqual([stamp.kind, stamp.w, stamp.h], ['stamp', 96, 48]);
    const rows = await session.execute('return [...document.querySelectorAll("#doc-mark-list .mtext")].map((r) => [...r.children].map((c) => c.textContent).join(" "));');
    assert.deepEqual(rows, ['Signature Page 1 · drawn', 'Stamp Page 1 · an image from the library']);

    await click(session, '[data-act="doc-save"]');
    await toastIs(session, `QUOTE No. Q-1/${YEAR} saved.`);
    await settled(session);
    await until(session, 'return document.querySelectorAll("#doc-sheet [data-mark] img").length === 2;', 'the preview with both spots after saving');
    await shot(session, 'quote');
    const shown = await shownSpots(session);
    const file = await savePdf(session, folder);
    const boxes = await pdfImageBoxes(file);
    assertPrintedAsShown(shown, boxes, 'the quote');
    const stored = JSON.parse(fs.readFileSync(path.join(folder.dataDir, 'invoices.json'), 'utf8')).documents[0];
    assert.deepEqual(stored.marks.map((m) => [m.kind, m.x, m.y, m.w, m.h]), [['signature', moved.x, moved.y, taller.w, taller.h], ['stamp', stamp.x, stamp.y, 96, 48]]);

    // The stamp is in use now: the library says so and offers no delete.
    await showView(session, 'media');
    const card = `.mcard[data-media-id="${stamp.src.slice(6)}"]`;
    await until(session, 'return document.querySelector(arguments[0] + " .muse")?.textContent === "Used by 1 saved document";', 'the stamp used by the quote', 10000, card);
    assert.equal(await session.execute('return document.querySelector(arguments[0] + " [data-act=media-del]");', card), null);
  });
});

test('a stored document with 22 spots keeps 20; a spot past the last page and too small is drawn on the last page at the least size', async (t) => {
  const png = `data:image/png;base64,${fs.readFileSync(path.join(FIXTURES, 'pdf/red-2x2.png')).toString('base64')}`;
  const data = JSON.parse(fs.readFileSync(path.join(FIXTURES, 'documents/one-issuer-two-clients.json'), 'utf8'));
  const spots = Array.from({ length: 22 }, (_, i) => ({ id: `s${i}`, kind: i % 2 ? 'stamp' : 'signature', page: 0, x: 20 + 24 * i, y: 60 + 30 * i, w: 40, h: 20, src: png }));
  spots[3] = { ...spots[3], page: 350, w: 5 };
  data.documents = [{
    id: 'q1', issuerId: 'iss1', typeId: 'builtin:doc-quote', title: 'QUOTE', number: 'Q-7', date: '2026-03-01', status: 'draft',
    fields: {}, body: '', items: [{ desc: 'Plan', qty: 1, rate: 10 }], marks: spots,
    createdAt: '2026-03-01T09:00:00.000Z', updatedAt: '2026-03-01T09:00:00.000Z',
  }];
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(data) } });
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.execute('location.hash = "documents"; return 1;');
    await click(session, '[data-act="doc-open"][data-id="q1"] td');
    await until(session, 'return document.querySelectorAll("#doc-sheet [data-mark]").length === 20;', 'twenty spots on the preview', 20000);
    const kept = await marks(session);
    assert.deepEqual(kept.map((m) => m.id), spots.slice(0, 20).map((m) => m.id), 'the first twenty');
    assert.deepEqual([kept[3].page, kept[3].w], [200, 12]);
    await click(session, '[data-act="doc-mark-add"][data-v="signature"]');
    await toastIs(session, 'A document holds at most 20 signatures and stamps.');
    assert.equal((await marks(session)).length, 20);
    const shown = await shownSpots(session);
    const pages = await session.execute('return document.querySelectorAll("#doc-sheet [data-dpage]").length;');
    assert.equal(shown.s3.page, pages - 1, 'page 200 is drawn on the last page');
    await shot(session, 'twenty');
    const boxes = await pdfImageBoxes(await savePdf(session, folder));
    assertPrintedAsShown(shown, boxes, 'twenty spots');
    assert.equal(boxes.flat().length >= 20, true);
  });
});
