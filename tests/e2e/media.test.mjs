// The media library as a person uses it: pictures dropped and pasted on the Media page, their
// thumbnails (made once and kept), renaming and tagging, a logo picked for an issuer and found in
// the invoice PDF, the refusals (not a picture, too large, in use) and deleting into the backups.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { strToU8, zipSync } from 'fflate';
import { invoke, makeAppFolder, withApp } from '../lib/app.mjs';
import { chooseExtrasZip, click, expectSoon, typeInto, until } from '../lib/page-actions.mjs';

const FIXTURES = path.resolve('tests/fixtures/invoicing');
const PNG = fs.readFileSync(path.resolve('tests/fixtures/pdf/red-2x2.png'));
const fixture = (name) => fs.readFileSync(path.join(FIXTURES, name));
const withIssuer = () => makeAppFolder({ files: { 'invoices.json': fixture('one-issuer-one-invoice.json') } });

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load');
/** Waits for the message at the bottom to read text; a timeout names the message shown instead. */
async function toastIs(session, text, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let shown = '';
  while (Date.now() < end) {
    shown = await session.execute('return document.getElementById("toast")?.textContent ?? "";').catch(() => '');
    if (shown === text) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  assert.equal(shown, text, 'the message at the bottom');
}
const searchFor = (session, text) => session.execute(`const el = document.getElementById('m-search');
  el.value = arguments[0]; el.dispatchEvent(new Event('input', { bubbles: true })); return 1;`, text);
const images = (session) => session.execute('return (window.__tarnwickTest.S.media?.images ?? []).map((m) => ({ id: m.id, name: m.name, tags: m.tags, w: m.w, h: m.h, from: m.from ?? "" }));');

// In the page: files made there, by kind. A photo of w × h (JPEG, noisy so it is large), a small
// PNG, an SVG whose script would set a flag if it ever ran, text named as a picture and a picture
// larger than the library takes.
const MAKE_FILES = `
  window.__mediaFiles = async (specs) => {
    const canvasBlob = (w, h, type, paint) => {
      const c = document.createElement('canvas');
      c.width = w; c.height = h;
      const g = c.getContext('2d');
      paint(g, w, h);
      return new Promise((r) => c.toBlob(r, type, 0.95));
    };
    const noise = (g, w, h) => {
      const img = g.createImageData(w, h);
      for (let i = 0; i < img.data.length; i += 4) {
        const v = (i * 2654435761) >>> 24;
        img.data[i] = v; img.data[i + 1] = (v * 7) & 255; img.data[i + 2] = (v * 13) & 255; img.data[i + 3] = 255;
      }
      g.putImageData(img, 0, 0);
    };
    const out = [];
    for (const [kind, name, w, h] of specs) {
      let body;
      if (kind === 'photo') body = await canvasBlob(w, h, 'image/jpeg', noise);
      else if (kind === 'png') body = await canvasBlob(w, h, 'image/png', (g) => { g.fillStyle = '#d92d20'; g.fillRect(0, 0, w, h); g.fillStyle = '#fff'; g.fillRect(w / 4, h / 4, w / 2, h / 2); });
      else if (kind === 'svg') body = new Blob(['<svg xmlns="http://www.w3.org/2000/svg" width="120" height="60"><script>window.__svgRan = true;</script><rect width="120" height="60" fill="#2378d6"/></svg>'], { type: 'image/svg+xml' });
      else if (kind === 'text') body = new Blob(['this is not a picture'], { type: 'image/png' });
      else if (kind === 'huge') { const b = new Uint8Array(60 * 1048576); b.set([0x89, 0x50, 0x4e, 0x47]); body = new Blob([b], { type: 'image/png' }); }
      out.push(new File([body], name, { type: body.type }));
    }
    return out;
  };
  return true;`;

/** Drops files made in the page (specs as for __mediaFiles) on the Media page. */
async function drop(session, specs) {
  await session.execute(MAKE_FILES);
  await session.execute(`window.__mediaFiles(arguments[0]).then((files) => {
    const data = new DataTransfer();
    for (const f of files) data.items.add(f);
    document.getElementById('app').dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
  }); return true;`, specs);
}

/** Pastes files made in the page, as a screenshot tool's clipboard would. */
async function paste(session, specs) {
  await session.execute(MAKE_FILES);
  await session.execute(`window.__mediaFiles(arguments[0]).then((files) => {
    const data = new DataTransfer();
    for (const f of files) data.items.add(f);
    document.body.dispatchEvent(new ClipboardEvent('paste', { bubbles: true, cancelable: true, clipboardData: data }));
  }); return true;`, specs);
}

// Every card's picture is drawn (loaded and decoded).
const allDrawn = (session, n) => until(session, `const imgs = [...document.querySelectorAll('.mcard img')];
  return imgs.length === arguments[0] && imgs.every((i) => i.src && i.complete && i.naturalWidth > 0);`, `${n} drawn thumbnails`, 20000, n);

const thumbsOf = (folder) => {
  const dir = path.join(folder.dataDir, 'media', 'thumbs');
  return fs.existsSync(dir) ? fs.readdirSync(dir).sort() : [];
};

test('three dropped pictures: thumbnails, a rename and tags, one picked as the logo and printed in the PDF', async (t) => {
  const folder = withIssuer();
  let photoId;
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.execute('location.hash = "media"; return 1;');
    await until(session, 'return !!document.querySelector(".card.empty") && document.body.textContent.includes("No images yet");', 'the empty library');
    await drop(session, [['photo', 'Harbour_photo.jpg', 3000, 2000], ['png', 'Red stamp.png', 160, 120], ['svg', 'wave.svg']]);
    await toastIs(session, '3 images added.');
    await allDrawn(session, 3);
    const list = await images(session);
    assert.deepEqual(list.map((m) => m.name).sort(), ['Harbour photo', 'Red stamp', 'wave']);
    photoId = list.find((m) => m.name === 'Harbour photo').id;
    assert.deepEqual([list.find((m) => m.id === photoId).w, list.find((m) => m.id === photoId).h], [3000, 2000]);
    // Only the large photo gets a stored thumbnail of 400 × 267; the small PNG and the SVG are shown whole.
    // The thumbnail is written to a temporary file first and then renamed: wait for the kept one.
    await expectSoon(() => thumbsOf(folder), [`${photoId}.thumb`], 'the stored thumbnails', 10000);
    const thumb = await session.execute(`const img = document.querySelector('[data-media-id="${photoId}"] img'); return [img.naturalWidth, img.naturalHeight];`);
    assert.deepEqual(thumb, [400, 267]);
    assert.equal(await session.execute('return window.__svgRan === true;'), false, 'the SVG script never ran');
    assert.equal(await session.execute('return document.querySelectorAll("#app svg script").length;'), 0);

    // Rename and tag the stamp in its details; the search finds it by the tag.
    const stamp = list.find((m) => m.name === 'Red stamp').id;
    await click(session, `[data-media-id="${stamp}"] button.mthumb`);
    await typeInto(session, '#md-name', 'Company seal', { clear: true });
    await typeInto(session, '#md-tags', 'logo, red');
    await click(session, '#md-go');
    await toastIs(session, 'Saved.');
    await searchFor(session, 'logo');
    await until(session, 'return document.querySelectorAll(".mcard").length === 1 && document.querySelector(".mcard .mname").textContent.includes("Company seal");', 'the search by tag');

    // Pick it as the issuer's logo, save, and print the invoice.
    await session.execute('location.hash = "issuers"; return 1;');
    await click(session, '.icard [data-act="issuer-edit"].btn');
    await click(session, '[data-act="issuer-logo"]');
    await click(session, `.mpick[data-pick="${stamp}"]`);
    await click(session, '#mp-use');
    await until(session, 'return !!document.querySelector("#co-logo img")?.naturalWidth;', 'the logo on the issuer page');
    await click(session, '[data-act="issuer-save"]');
    await until(session, 'return window.__tarnwickTest.S.issuers[0].logo?.startsWith("media:");', 'the saved logo');
    await session.execute('location.hash = "invoices"; return 1;');
    await click(session, 'tr[data-id="inv1"] [data-act="inv-pdf"]');
    await toastIs(session, 'PDF saved in the Invoices folder.');
    const pdf = path.join(folder.dataDir, 'Invoices', 'Northwind Studio - Blue Finch Ltd - 1-2026.pdf');
    const listed = execFileSync('pdfimages', ['-list', pdf], { encoding: 'utf8' }).trim().split('\n').slice(2);
    assert.ok(listed.some((row) => /\s160\s+120\s/.test(row)), `the 160 × 120 logo is in the PDF:\n${listed.join('\n')}`);

    // In use: no Delete on its card, and its details say why.
    await session.execute('location.hash = "media"; return 1;');
    await until(session, `return !!document.querySelector('[data-media-id="${stamp}"]');`, 'the Media page');
    assert.equal(await session.execute(`return !!document.querySelector('[data-media-id="${stamp}"] [data-act="media-del"]');`), false);
    await click(session, `[data-media-id="${stamp}"] button.mthumb`);
    await until(session, 'return document.getElementById("md-uses")?.textContent === "Used by Northwind Studio. An image in use can\'t be deleted.";', 'the in-use text');
    assert.equal(await session.execute('return !!document.querySelector("dialog [data-act=\\"media-del\\"]");'), false);
    await click(session, '[data-act="dlg-cancel"]');

    // An unused one is deleted into backups/media.
    await searchFor(session, '');
    const wave = list.find((m) => m.name === 'wave').id;
    await click(session, `[data-media-id="${wave}"] [data-act="media-del"]`);
    await click(session, '[data-ask="yes"]');
    await toastIs(session, 'wave deleted.');
    assert.ok(fs.readdirSync(path.join(folder.dataDir, 'backups', 'media')).some((f) => f.startsWith(wave)), 'the deleted file is kept in the backups');
  });

  // After a restart the stored thumbnail is shown again, not made again.
  const stored = fs.statSync(path.join(folder.dataDir, 'media', 'thumbs', `${photoId}.thumb`)).mtimeMs;
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.execute('location.hash = "media"; return 1;');
    await allDrawn(session, 2);
    const thumb = await session.execute(`const img = document.querySelector('[data-media-id="${photoId}"] img'); return [img.naturalWidth, img.naturalHeight];`);
    assert.deepEqual(thumb, [400, 267]);
    assert.equal(fs.statSync(path.join(folder.dataDir, 'media', 'thumbs', `${photoId}.thumb`)).mtimeMs, stored, 'the thumbnail was not written again');
  });
});

test('Edit a copy: the editor opens on the picture, and saving adds a new image while the source stays as it was', async (t) => {
  const folder = makeAppFolder();
  await withApp(t, { folder }, async ({ session }) => {
    await loaded(session);
    await session.execute('location.hash = "media"; return 1;');
    await until(session, 'return document.body.textContent.includes("No images yet");', 'the empty library');
    await drop(session, [['png', 'Red stamp.png', 160, 120]]);
    await allDrawn(session, 1);
    const [source] = await images(session);
    const mediaDir = path.join(folder.dataDir, 'media');
    const sourceFiles = () => fs.readdirSync(mediaDir).filter((f) => f.startsWith(source.id)).sort()
      .map((f) => [f, fs.readFileSync(path.join(mediaDir, f)).toString('base64')]);
    const before = sourceFiles();
    assert.ok(before.length > 0, 'the source is stored');

    await click(session, `[data-media-id="${source.id}"] [data-act="media-open-editor"]`);
    await until(session, 'return !!document.querySelector("dialog.ie[open]") && !!TarnwickImageEditor.openEditor();', 'the editor on the copy');
    await until(session, 'return document.querySelector(".ie-size")?.textContent === "160 × 120 px";', 'the picture in the editor');
    // A crop, so the saved copy differs from the source.
    await click(session, '[data-tool="crop"]');
    await until(session, 'return !!TarnwickImageEditor.openEditor().cropper?.ready;', 'the crop frame');
    await session.execute('TarnwickImageEditor.openEditor().cropper.setData({ x: 40, y: 30, width: 80, height: 60 }); return 1;');
    await click(session, '[data-ie="crop:apply"]');
    await until(session, 'return document.querySelector(".ie-size")?.textContent === "80 × 60 px";', 'the cropped canvas');
    await click(session, '[data-ie="save"]');

    await toastIs(session, 'Saved as Red stamp (edited). Red stamp is unchanged.', 30000);
    await until(session, 'return document.querySelectorAll(".mcard").length === 2;', 'two cards on the Media page');
    const after = await images(session);
    const copy = after.find((m) => m.id !== source.id);
    assert.deepEqual({ name: copy.name, w: copy.w, h: copy.h, from: copy.from }, { name: 'Red stamp (edited)', w: 80, h: 60, from: source.id });
    assert.deepEqual(after.find((m) => m.id === source.id), source, 'the source record is unchanged');
    assert.deepEqual(sourceFiles(), before, 'the source file is unchanged');
  });
});

test('refused and named uploads: not a picture, 60 MB, two unnamed pastes', async (t) => {
  await withApp(t, { folder: makeAppFolder() }, async ({ session }) => {
    await loaded(session);
    await session.execute('location.hash = "media"; return 1;');
    await until(session, 'return !!document.getElementById("m-file");', 'the Media page');
    await drop(session, [['text', 'fake.png']]);
    await toastIs(session, 'Could not add fake.png: that is not an image the app can use. Use PNG, JPG, SVG, WebP or GIF.');
    await drop(session, [['huge', 'poster.png']]);
    await toastIs(session, 'Could not add poster.png: it is larger than 10 MB.');
    assert.deepEqual(await images(session), []);
    await paste(session, [['png', '', 20, 20], ['png', 'image.png', 30, 10]]);
    await toastIs(session, '2 images added.');
    assert.deepEqual((await images(session)).map((m) => m.name).sort(), ['Pasted image 1', 'Pasted image 2']);
    // Pasting the same pictures again adds nothing.
    await paste(session, [['png', '', 20, 20]]);
    await toastIs(session, '1 was already in the library.');
  });
});

test('extras from a zip: a refused zip changes nothing; a good one brings its sample images without a restart', async (t) => {
  await withApp(t, { folder: makeAppFolder() }, async ({ session }) => {
    await loaded(session);
    await click(session, '[data-act="data-open"]');
    await chooseExtrasZip(session, 'notes.zip', Array.from(zipSync({ 'readme.txt': strToU8('no package here') })));
    await toastIs(session, 'Could not install the extras: This zip has no extras.json: it is not an Tarnwick extras package.');
    assert.equal(await session.execute('return window.__tarnwickTest.S.extras?.installed;'), false);

    const manifest = { format: 'tarnwick-extras', name: 'Sample kit', samples: ['samples/Red_dot.png'] };
    await click(session, '[data-act="data-open"]');
    await chooseExtrasZip(session, 'kit.zip', Array.from(zipSync({ 'extras.json': strToU8(JSON.stringify(manifest)), 'samples/Red_dot.png': PNG })));
    await toastIs(session, 'Installed. Sample kit: 1 sample image.');
    // The Data dialog it was installed from shows the new package.
    await until(session, 'return document.querySelector("dialog[open]")?.textContent.includes("Sample kit: 1 sample image.");', 'the Data dialog with the package');
    await click(session, 'dialog [data-act="dlg-close"]');
    // The status was asked again: the install's own answer carries no "ai".
    assert.equal(await session.execute('return window.__tarnwickTest.S.extras.ai;'), false);

    await session.execute('location.hash = "media"; return 1;');
    await click(session, '[data-act="media-samples"]');
    await toastIs(session, '1 image added.');
    assert.deepEqual((await images(session)).map((m) => [m.name, m.tags]), [['Red dot', ['sample']]]);
  });
});

/** Starts the page again; the native side keeps who is signed in. */
// The old page is marked before it reloads, so the wait below never reads the page that is going.
async function reloadSignedIn(session) {
  await session.execute('window.__goingAway = true; location.reload(); return 1;');
  await until(session, 'return !window.__goingAway && window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");', 'the page signed in', 20000);
}

test('a protected folder: private images, sharing one for a logo, an editor without the media right, a lock during an upload', { timeout: 300000 }, async (t) => {
  await withApp(t, { folder: withIssuer() }, async ({ session }) => {
    await loaded(session);
    await session.evaluate('() => window.__tarnwickTest.persist()');
    await invoke(session, 'vault_setup', { name: 'Ann Admin', password: 'harbour lights 42' });
    await reloadSignedIn(session);

    // The admin keeps a new image private, then picks it as the logo: it is shared first.
    await session.execute('location.hash = "media"; return 1;');
    await click(session, '#m-private');
    await drop(session, [['png', 'Secret.png', 80, 40]]);
    await toastIs(session, '1 image added, private.');
    const [secret] = await session.execute('return window.__tarnwickTest.S.media.images.map((m) => ({ id: m.id, private: m.private }));');
    assert.equal(secret.private, true);
    await session.execute('location.hash = "issuers"; return 1;');
    await click(session, '.icard [data-act="issuer-edit"].btn');
    await click(session, '[data-act="issuer-logo"]');
    await click(session, `.mpick[data-pick="${secret.id}"]`);
    await click(session, '#mp-use');
    await until(session, 'return document.querySelector("dialog[open] h2")?.textContent === "Share Secret?";', 'the question to share it');
    await click(session, '[data-ask="yes"]');
    const shared = await until(session, `const S = window.__tarnwickTest.S;
      const m = S.media.images.find((x) => 'media:' + x.id === S.idraft?.logo);
      return m && !m.private ? m.id : null;`, 'the shared image as the logo');
    assert.notEqual(shared, secret.id, 'sharing gives the image its shared id');
    await click(session, '[data-act="issuer-save"]');
    await until(session, 'return window.__tarnwickTest.S.issuers[0].logo === arguments[0];', 'the saved logo', 15000, `media:${shared}`);

    // An editor without the right to change shared images: new images stay private, shared ones can't be deleted.
    const rights = await session.execute('return Object.fromEntries(TarnwickEngine.RIGHTS.map((r) => [r, r === "manageClients"]));');
    await invoke(session, 'vault_add_person', { name: 'Ed Editor', role: 'editor', issuers: 'all', rights, password: 'temporary 123' });
    const ed = (await invoke(session, 'vault_people', {})).people.find((p) => p.name === 'Ed Editor');
    await invoke(session, 'vault_lock', { reason: 'button' });
    await invoke(session, 'vault_unlock', { person: ed.id, password: 'temporary 123' });
    await invoke(session, 'vault_change_password', { current: 'temporary 123', password: 'my own words 456' });
    await reloadSignedIn(session);
    await session.execute('location.hash = "media"; return 1;');
    await until(session, 'const box = document.getElementById("m-private"); return box?.checked && box.disabled;', 'the private box kept on');
    assert.equal(await session.execute(`return !!document.querySelector('[data-media-id="${shared}"] [data-act="media-del"]');`), false);
    await drop(session, [['png', 'Mine.png', 50, 50]]);
    await toastIs(session, '1 image added, private.');

    // Locked behind the page's back: the next upload adds nothing and asks to sign in again.
    const count = await session.execute('return window.__tarnwickTest.S.media.images.length;');
    await invoke(session, 'vault_lock', { reason: 'button' });
    await drop(session, [['png', 'Late.png', 30, 30]]);
    await until(session, 'return document.body.classList.contains("locked") && !!document.querySelector("#lk-form[data-mode=\\"signin\\"]");', 'the sign-in card');
    await invoke(session, 'vault_unlock', { person: ed.id, password: 'my own words 456' });
    const after = await invoke(session, 'media_list', {});
    assert.equal(after.images.length, count, 'nothing was added while locked');
  });
});
