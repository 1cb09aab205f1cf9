// The image editor in the real program: opened through its opener on a picture, driven with
// clicks, pointer drags and keys, and its saved result read back. The background is found by a
// generated model in an installed extras folder (its mask is the picture's red channel).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeAppFolder, withApp } from '../lib/app.mjs';
import { SIZE, installExtras } from '../lib/test-extras.mjs';
import { actions, click, CTRL, expectSoon, KEY, press, until } from '../lib/page-actions.mjs';


// Page helpers, installed once: pictures as PNG blob URLs, the model's mask through ai_mask, and
// opening the editor with its answer kept on window.__edit.
const PAGE_HELPERS = `() => {
  const h = {};
  h.png = (w, h2, draw) => {
    const c = document.createElement('canvas');
    c.width = w; c.height = h2;
    draw(c.getContext('2d'), w, h2);
    return new Promise((r) => c.toBlob((b) => r(b), 'image/png'));
  };
  // A red disc on blue: the model keeps the disc.
  h.disc = () => h.png(400, 300, (g, w, hh) => {
    g.fillStyle = '#0000ff'; g.fillRect(0, 0, w, hh);
    g.fillStyle = '#ff0000'; g.beginPath(); g.arc(200, 150, 100, 0, Math.PI * 2); g.fill();
  });
  h.mask = async (canvas) => {
    const n = ${SIZE};
    const sq = document.createElement('canvas');
    sq.width = n; sq.height = n;
    const g = sq.getContext('2d');
    g.fillStyle = '#fff'; g.fillRect(0, 0, n, n);
    g.imageSmoothingQuality = 'high';
    g.drawImage(canvas, 0, 0, n, n);
    const rgba = new Uint8Array(g.getImageData(0, 0, n, n).data.buffer);
    const answer = new Uint8Array(await window.__TARNWICK__.invoke('ai_mask', rgba));
    const view = new DataView(answer.buffer);
    const [w, hh] = [view.getUint32(0, true), view.getUint32(4, true)];
    const out = document.createElement('canvas');
    out.width = w; out.height = hh;
    const img = new ImageData(w, hh);
    for (let i = 0; i < w * hh; i++) img.data.set([answer[8 + i], answer[8 + i], answer[8 + i], 255], i * 4);
    out.getContext('2d').putImageData(img, 0, 0);
    return out;
  };
  h.open = (blob, options) => {
    window.__edit = undefined;
    const url = URL.createObjectURL(blob);
    window.__tarnwickTest.openScreen('image-editor', { url, name: 'Logo', type: blob.type, maxBytes: 10485760,
      families: ['Tarnwick Sans'], removeBackground: h.mask, aiLabel: 'A test model.', ...options })
      .then((r) => { window.__edit = r ?? null; }, (e) => { window.__edit = { error: String(e?.message ?? e) }; });
  };
  // The saved picture's pixel at (x, y) as [r, g, b, a].
  h.pixel = async (blob, x, y) => {
    const bmp = await createImageBitmap(blob);
    const c = document.createElement('canvas');
    c.width = bmp.width; c.height = bmp.height;
    const g = c.getContext('2d');
    g.drawImage(bmp, 0, 0);
    return [...g.getImageData(x, y, 1, 1).data];
  };
  window.__h = h;
  return true;
}`;

const ed = (body) => `const ed = TarnwickImageEditor.openEditor(); ${body}`;

async function openOn(session, maker, options = {}) {
  await session.evaluate(PAGE_HELPERS);
  await session.execute(`(async () => window.__h.open(await (${maker})(), arguments[0]))();`, options);
  await until(session, 'return !!document.querySelector("dialog.ie[open]") || !!(window.__edit && window.__edit.error);', 'the editor opening');
  const error = await session.execute('return window.__edit && window.__edit.error;');
  if (error) throw new Error(error);
  await until(session, 'return !!TarnwickImageEditor.openEditor();', 'the editor state');
}

const sizeText = (session) => session.execute('return document.querySelector(".ie-size").textContent;');
const message = (session) => session.execute('return document.querySelector(".ie-msg").textContent;');
const layerNames = (session) => session.execute('return [...document.querySelectorAll(".ie-layer .ie-lname")].map((e) => e.textContent);');

/** The screen point of a canvas point of the open editor. */
function screenPoint(session, x, y) {
  return session.execute(ed(`const r = document.querySelector('.ie-stage').getBoundingClientRect();
    return [Math.round(r.left + ed.stage.x() + arguments[0] * ed.zoom), Math.round(r.top + ed.stage.y() + arguments[1] * ed.zoom)];`), x, y);
}

/** A pointer drag through canvas points. */
async function drag(session, points) {
  const screen = [];
  for (const [x, y] of points) screen.push(await screenPoint(session, x, y));
  const [first, ...rest] = screen;
  await actions(session, [{
    type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
    actions: [{ type: 'pointerMove', x: first[0], y: first[1], origin: 'viewport' }, { type: 'pointerDown', button: 0 },
      ...rest.map(([x, y]) => ({ type: 'pointerMove', x, y, origin: 'viewport', duration: 50 })), { type: 'pointerUp', button: 0 }],
  }]);
}

const selectedPixel = (session, x, y) => session.execute(ed(`const l = ed.sel();
  return [...l.work.getContext('2d').getImageData(arguments[0], arguments[1], 1, 1).data];`), x, y);

test('crop, a text, erasing, the model\'s background removal, undo and redo, then saving', async (t) => {
  const folder = makeAppFolder();
  installExtras(folder.dataDir);
  await withApp(t, { folder }, async ({ session }) => {
    await openOn(session, 'window.__h.disc');
    assert.equal(await sizeText(session), '400 × 300 px');

    // Crop the canvas to the middle 300 x 300.
    await click(session, '[data-tool="crop"]');
    await until(session, 'return !!document.querySelector(".cropper-container") && !!TarnwickImageEditor.openEditor().cropper?.ready;', 'the crop frame');
    await session.execute(ed('ed.cropper.setData({ x: 50, y: 0, width: 300, height: 300 });'));
    await click(session, '[data-ie="crop:apply"]');
    await expectSoon(() => sizeText(session), '300 × 300 px', 'the canvas takes the frame');

    // A text layer: placed by a click, its words typed over.
    await click(session, '[data-tool="text"]');
    const [tx, ty] = await screenPoint(session, 20, 40);
    await actions(session, [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x: tx, y: ty, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
    await until(session, 'return document.activeElement?.dataset?.f === "text";', 'the text field taking the words');
    await (await session.find('[data-f="text"]')).type('Hello');
    await expectSoon(async () => (await layerNames(session))[0], 'Hello', 'the text layer is named by its words');
    assert.deepEqual(await session.execute(ed('return ed.layers.map((l) => l.kind);')), ['image', 'text']);
    // The letters typed in one visit of the field are one undo step; a second visit is another.
    await session.execute('document.querySelector("dialog.ie").focus();');
    await (await session.find('[data-f="text"]')).type(' world');
    const words = () => session.execute(ed('return ed.layers[1]?.spec.text ?? null;'));
    await expectSoon(words, 'Hello world', 'the second visit typed');
    await session.execute(ed('ed.undo();'));
    await expectSoon(words, 'Hello', 'one undo takes the second visit back');
    await session.execute(ed('ed.undo();'));
    await expectSoon(words, 'Your text', 'the next takes the whole first visit back');
    await session.execute(ed('ed.redo(); ed.redo(); document.querySelector("dialog.ie").focus();'));
    await expectSoon(words, 'Hello world', 'redone');

    // Erase the image's top left corner (canvas 0..30): the image layer's own pixels there go.
    await click(session, '.ie-layer[data-layer]:nth-child(3)');
    await click(session, '[data-tool="erase"]');
    await expectSoon(() => session.execute(ed('return ed.sel()?.kind;')), 'image', 'the image layer is selected');
    await drag(session, [[5, 5], [25, 5], [25, 25], [5, 25]]);
    await expectSoon(async () => (await selectedPixel(session, 62, 12))[3], 0, 'the erased corner is transparent');

    // The model finds the red disc: the blue around it goes.
    await click(session, '[data-tool="bg"]');
    await click(session, '[data-ie="bg:find"]');
    await until(session, ed('return !!ed.sel()?.mask && !ed.busy;'), 'the subject', 60000);
    await expectSoon(() => session.execute('return document.querySelector(".ie-layer.sel .ie-lmeta").textContent;'), '400 × 300 px · subject', 'the layer has a subject');
    // The test model answers the picture's red channel, a little above zero for blue.
    assert.ok((await selectedPixel(session, 380, 150))[3] < 60, 'the blue background is removed');
    assert.ok((await selectedPixel(session, 200, 150))[3] > 200, 'the red subject stays');

    // Undo takes the subject away, redo brings it back.
    await session.execute('document.querySelector("dialog.ie").focus();');
    await press(session, CTRL, 'z');
    await expectSoon(() => session.execute(ed('return !!ed.sel()?.mask;')), false, 'undo removes the subject');
    await press(session, CTRL, 'y');
    await expectSoon(() => session.execute(ed('return !!ed.sel()?.mask;')), true, 'redo brings it back');

    await click(session, '[data-ie="save"]');
    await until(session, 'return window.__edit !== undefined;', 'the saved result', 30000);
    const saved = await session.evaluate(`async () => {
      const r = window.__edit;
      return { type: r.type, name: r.name, w: r.w, h: r.h, note: r.note,
        corner: await window.__h.pixel(r.blob, 1, 150), centre: await window.__h.pixel(r.blob, 150, 150) };
    }`);
    assert.deepEqual({ ...saved, corner: saved.corner[3] < 60, centre: saved.centre.slice(0, 3) },
      { type: 'image/png', name: 'Logo (edited)', w: 300, h: 300, note: '', corner: true, centre: [255, 0, 0] });
    assert.ok(saved.centre[3] > 200, 'the subject is kept');
    assert.equal(await session.execute('return !!document.querySelector("dialog.ie");'), false, 'the dialog is gone');

    // Kept in the library as a new image that names its source, which stays as it was.
    const added = await session.evaluate(`async () => {
      const save = (result, info) => window.__tarnwickTest.openScreen('image-editor-save', result, info);
      try {
        const source = await save({ blob: await window.__h.disc(), w: 400, h: 300, name: 'Logo' }, { tags: [] });
        const copy = await save(window.__edit, { from: source.id, tags: [] });
        const list = await window.__TARNWICK__.invoke('media_list', {});
        return { source, copy, images: (list.images ?? list).map((m) => ({ id: m.id, name: m.name, w: m.w, h: m.h, from: m.from })) };
      } catch (e) { return { error: String(e?.message ?? e) }; }
    }`);
    assert.equal(added.error, undefined, added.error);
    assert.equal(added.copy.from, added.source.id);
    assert.equal(added.copy.name, 'Logo (edited)');
    const byId = Object.fromEntries(added.images.map((m) => [m.id, m]));
    assert.deepEqual([byId[added.source.id]?.name, byId[added.source.id]?.w, byId[added.source.id]?.h], ['Logo', 400, 300], 'the source is unchanged');
    assert.equal(byId[added.copy.id]?.from, added.source.id);
  });
});

test('bad pictures: too large, an SVG without size, a corrupt file', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    await openOn(session, '() => window.__h.png(12000, 8000, (g) => { g.fillStyle = "#3a7"; g.fillRect(0, 0, 12000, 8000); })');
    assert.equal(await sizeText(session), '6000 × 4000 px', 'capped at 6000 on the long side');
    await session.execute(ed('ed.close(null);'));

    await openOn(session, '() => new Blob([\'<svg xmlns="http://www.w3.org/2000/svg"><rect width="10" height="10" fill="red"/></svg>\'], { type: "image/svg+xml" })');
    assert.equal(await sizeText(session), '1600 × 1067 px', 'drawn from 600 x 400, enlarged to stay sharp');
    await session.execute(ed('ed.close(null);'));

    await session.execute('window.__h.open(new Blob([new Uint8Array([137, 80, 78, 71, 1, 2, 3])], { type: "image/png" }));');
    await until(session, 'return window.__edit !== undefined;', 'the refusal');
    assert.deepEqual(await session.execute('return window.__edit;'), { error: 'the image could not be read' });
  });
});

test('Escape gives way in order, trimming without transparent edges, and the size notes', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    // A grainy ramp: about 180 KB as PNG, under 20 KB as JPEG.
    const noisy = `() => window.__h.png(300, 300, (g) => {
      const img = g.createImageData(300, 300);
      let s = 7;
      for (let i = 0; i < img.data.length; i += 4) {
        for (let k = 0; k < 3; k++) { s = (Math.imul(s, 1103515245) + 12345) >>> 0; img.data[i + k] = ((i / 4) % 300) * 2 / 3 + k * 20 + (s >>> 24) % 16; }
        img.data[i + 3] = 255;
      }
      g.putImageData(img, 0, 0);
    })`;
    await openOn(session, noisy, { maxBytes: 60000 });
    await session.execute('document.querySelector("dialog.ie").focus();');

    // Trimming an opaque layer only says so, and leaves no undo step.
    await click(session, '[data-ie="layer:trim"]');
    await expectSoon(() => message(session), 'Logo has no transparent edges to trim.', 'the trim message');
    assert.equal(await session.execute(ed('return ed.history.canUndo;')), false);

    // Picking a colour, then a crop, then the selection: each Escape ends one of them.
    await click(session, '[data-tool="bg"]');
    await click(session, '[data-ie="bg:pick"]');
    await click(session, '[data-tool="crop"]');
    await session.execute(ed('ed.picking = true;'));
    await until(session, 'return !!TarnwickImageEditor.openEditor().cropper;', 'the crop');
    const state = () => session.execute(ed('return [ed.picking, !!ed.cropper, ed.s.sel !== null, !!document.querySelector("dialog.ie")];'));
    await press(session, KEY.Escape);
    await expectSoon(state, [false, true, true, true], 'first Escape stops picking');
    await press(session, KEY.Escape);
    await expectSoon(state, [false, false, true, true], 'second Escape ends the crop');
    await press(session, KEY.Escape);
    await expectSoon(state, [false, false, false, true], 'third Escape clears the selection');
    await press(session, KEY.Escape);
    await until(session, 'return window.__edit !== undefined;', 'the editor closing');
    assert.equal(await session.execute('return window.__edit;'), null, 'nothing changed: it closes without asking');

    // An opaque PNG over the limit becomes a JPEG with its note.
    await openOn(session, noisy, { maxBytes: 60000 });
    await click(session, '[data-ie="save"]');
    await until(session, 'return window.__edit !== undefined;', 'the saved result', 30000);
    assert.deepEqual(await session.execute('const r = window.__edit; return [r.type, r.note, r.w, r.blob.size <= 60000];'),
      ['image/jpeg', 'It was saved as JPG to stay under 59 KB.', 300, true]);

    // A transparent one: WebP where the web view writes it, else a smaller PNG.
    await openOn(session, noisy, { maxBytes: 60000 });
    await session.execute(ed('ed.s.sel = ed.layers[0].id;'));
    await click(session, '[data-tool="erase"]');
    await drag(session, [[10, 10], [60, 60]]);
    await click(session, '[data-ie="save"]');
    await until(session, 'return window.__edit !== undefined;', 'the saved result', 30000);
    const cut = await session.execute('const r = window.__edit; return [r.type, r.note, r.blob.size <= 60000];');
    assert.equal(cut[2], true, 'within the limit');
    assert.ok(cut[0] === 'image/webp' ? cut[1] === 'It was saved as WebP to stay under 59 KB.' : cut[0] === 'image/png' && /^It was made smaller \(\d+ × \d+\) to stay under 59 KB\.$/.test(cut[1]), cut.join(' '));

    // With a change made, Escape asks before discarding; "no" keeps the editor open.
    await openOn(session, noisy);
    await session.execute(ed('ed.s.sel = null; ed.s.canvasSel = false; ed.s.changed = true; TarnwickImageEditor.setConfirm(() => { window.__asked = (window.__asked || 0) + 1; return Promise.resolve(window.__asked > 1); });'));
    await session.execute('document.querySelector("dialog.ie").focus();');
    await press(session, KEY.Escape);
    await until(session, 'return window.__asked === 1;', 'the question');
    assert.equal(await session.execute('return !!document.querySelector("dialog.ie[open]");'), true, 'still open after "no"');
    await press(session, KEY.Escape);
    await until(session, 'return window.__edit !== undefined;', 'the editor closing');
    assert.equal(await session.execute('return window.__edit;'), null);
  });
});

test('the canvas: scaling everything halves layers and texts; turning a full-canvas photo turns the canvas', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    await openOn(session, '() => window.__h.png(2000, 1000, (g) => { g.fillStyle = "#3a7"; g.fillRect(0, 0, 2000, 1000); })');
    await session.execute(ed('ed.setTool("text"); ed.textDown({ x: 100, y: 500 }, { x: 0, y: 0 }); ed.gesture = null;'));
    const before = await session.execute(ed('return ed.layers[1].spec.size;'));
    await click(session, '[data-tool="canvas"]');
    await click(session, '[data-ie="set:s.sizeMode"][data-v="scale"]');
    await session.execute('const f = document.querySelector(\'[data-f="s.cw"]\'); f.value = "1000"; f.dispatchEvent(new Event("input", { bubbles: true }));');
    assert.equal(await session.execute('return document.querySelector(\'[data-f="s.ch"]\').value;'), '500', 'proportions kept');
    await click(session, '[data-ie="canvas:apply"]');
    await expectSoon(() => sizeText(session), '1000 × 500 px', 'the new size');
    assert.deepEqual(await session.execute(ed('const [a, b] = ed.layers; return [a.node.scaleX, a.node.scaleY, b.spec.size, b.node.scaleX];')),
      [0.5, 0.5, before / 2, 1], 'the picture halves; the text is drawn again at half its size');

    // A layer covering the whole landscape canvas turns it to portrait; a smaller one does not.
    await session.execute(ed('ed.s.sel = ed.layers[0].id; ed.layerOp("rotate-right");'));
    await expectSoon(() => sizeText(session), '500 × 1000 px', 'the canvas turns with the photo');
    await session.execute(ed('ed.s.sel = ed.layers[1].id; ed.layerOp("rotate-right");'));
    assert.equal(await sizeText(session), '500 × 1000 px', 'turning the text leaves the canvas');
  });
});

test('subject looks: effects grow the drawing, the blur is reused, framing, erasing the mask and keeping it plain', async (t) => {
  await withApp(t, {}, async ({ session }) => {
    // A stand-in for the model: a disc in the middle of a 64 x 64 mask.
    await session.evaluate(PAGE_HELPERS);
    await session.execute(`window.__h.discMask = async () => {
      const m = document.createElement('canvas'); m.width = 64; m.height = 64;
      const g = m.getContext('2d'); g.fillStyle = '#000'; g.fillRect(0, 0, 64, 64);
      g.fillStyle = '#fff'; g.beginPath(); g.arc(32, 32, 16, 0, Math.PI * 2); g.fill();
      return m;
    };`);
    await session.execute('(async () => window.__h.open(await window.__h.disc(), { removeBackground: window.__h.discMask }))();');
    await until(session, 'return !!globalThis.TarnwickImageEditor?.openEditor();', 'the editor');
    await click(session, '[data-tool="bg"]');
    await click(session, '[data-ie="bg:find"]');
    await until(session, ed('return !!ed.sel()?.mask && !ed.busy;'), 'the subject');
    const layer = () => session.execute(ed(`const l = ed.sel();
      return { w: l.work.width, h: l.work.height, pad: l.pad, centre: { x: l.node.x, y: l.node.y } };`));
    const look = (key, value) => session.execute(ed(`const f = document.querySelector('[data-f="look.' + arguments[0] + '"]');
      f.value = String(arguments[1]); f.dispatchEvent(new Event('change', { bubbles: true }));`), key, value);

    await look('outline', 30);
    await until(session, ed('return ed.sel().pad === 30 && !ed.busy;'), 'the outline drawn');
    const outlined = await layer();
    assert.deepEqual([outlined.w, outlined.h, outlined.centre], [460, 360, { x: 200, y: 150 }], 'the drawing grows, the picture stays');

    await click(session, '[data-ie="bg:mode"][data-v="keep"]');
    await until(session, ed('return ed.sel().look.bg === "keep" && !ed.busy;'), 'the background kept');
    assert.deepEqual((({ w, h, pad }) => [w, h, pad])(await layer()), [400, 300, 0], 'with the background kept the picture\'s edge cuts the effects');

    // Blur, colour, blur again: the second blur is the kept one.
    await click(session, '[data-ie="bg:mode"][data-v="blur"]');
    await until(session, ed('return ed.sel().look.bg === "blur" && !ed.busy;'), 'the blur');
    await session.execute(ed('window.__blur = ed.sel().cache.blur;'));
    await click(session, '[data-ie="bg:mode"][data-v="colour"]');
    await until(session, ed('return ed.sel().look.bg === "colour" && !ed.busy;'), 'the colour');
    await click(session, '[data-ie="bg:mode"][data-v="blur"]');
    await until(session, ed('return ed.sel().look.bg === "blur" && !ed.busy;'), 'the blur again');
    assert.equal(await session.execute(ed('return ed.sel().cache.blur === window.__blur;')), true, 'the blur is reused');

    // Framing with no margin, square: the canvas is the subject box's longer side.
    await click(session, '[data-ie="bg:mode"][data-v="remove"]');
    await until(session, ed('return ed.sel().look.bg === "remove" && !ed.busy;'), 'the background removed');
    await look('outline', 0);
    await until(session, ed('return ed.sel().pad === 0 && !ed.busy;'), 'no outline');
    await session.execute(ed('ed.s.margin = 0; ed.s.square = true; ed.drawPanel();'));
    await click(session, '[data-ie="bg:frame"]');
    const side = await until(session, ed('const [w, h] = [ed.s.W, ed.s.H]; return w !== 400 && [w, h];'), 'the framed canvas');
    assert.equal(side[0], side[1], 'square');
    // The mask's disc, stretched over 400 x 300, is 200 px wide and 150 px high.
    assert.ok(Math.abs(side[0] - 200) <= 8, `the square's side is the box's longer side: ${side[0]}`);

    // Erase on the subject changes the mask; kept plain, it looks the same; Restore then brings the picture back.
    await click(session, '[data-tool="erase"]');
    const centre = await session.execute(ed('const l = ed.sel(); return [l.node.x, l.node.y];'));
    await drag(session, [[centre[0] - 10, centre[1]], [centre[0] + 10, centre[1]]]);
    await until(session, ed('return !ed.gesture && !ed.busy;'), 'the stroke');
    await until(session, ed('const l = ed.sel(); return l.work.getContext("2d").getImageData(l.work.width / 2, l.work.height / 2, 1, 1).data[3] < 20;'), 'the erased subject');
    const shown = await session.execute(ed('const l = ed.sel(); return Array.from(l.work.getContext("2d").getImageData(0, 0, l.work.width, l.work.height).data.filter((_, i) => i % 4 === 3)).join(",");'));
    await click(session, '[data-tool="bg"]');
    await click(session, '[data-ie="bg:plain"]');
    await until(session, ed('return !ed.sel().mask;'), 'the plain picture');
    assert.equal(await session.execute(ed('const l = ed.sel(); return Array.from(l.work.getContext("2d").getImageData(0, 0, l.work.width, l.work.height).data.filter((_, i) => i % 4 === 3)).join(",");')), shown, 'what was shown is kept');
    await click(session, '[data-tool="restore"]');
    await drag(session, [[centre[0] - 10, centre[1]], [centre[0] + 10, centre[1]]]);
    await until(session, ed('const l = ed.sel(); const d = l.work.getContext("2d").getImageData(l.work.width / 2, l.work.height / 2, 1, 1).data; return d[3] === 255 && d[0] === 255;'), 'the picture restored');
  });
});
