// The extras package in the real program: a package built here is installed from the page, its
// files come back through the "extras" scheme with their types and headers, a second install
// replaces it, and extras_status tells the page what is there.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { zipSync, strToU8 } from 'fflate';
import { invoke, withApp } from '../lib/app.mjs';

const PNG = fs.readFileSync(path.resolve('tests/fixtures/pdf/red-2x2.png'));

function packageZip(name, files) {
  const manifest = { format: 'tarnwick-extras', name, samples: Object.keys(files).filter((f) => f.startsWith('samples/')) };
  return Array.from(zipSync({ 'pkg/extras.json': strToU8(JSON.stringify(manifest)), ...Object.fromEntries(
    Object.entries(files).map(([f, bytes]) => [`pkg/${f}`, bytes])) }));
}

/** Fetches each path of the extras from the page: status, the headers that matter and the body. */
function fetchAll(session, paths) {
  return session.evaluate(`async (paths) => {
    const out = [];
    // The base address of the scheme, with the package path appended as the page does.
    let base = window.__TARNWICK__.convertFileSrc('');
    if (!base.endsWith('/')) base += '/';
    for (const p of paths) {
      const r = await fetch(base + p);
      const bytes = new Uint8Array(await r.arrayBuffer());
      out.push({ path: p, status: r.status, type: r.headers.get('content-type'), cache: r.headers.get('cache-control'),
                 size: bytes.length,
                 text: bytes.length < 200 ? new TextDecoder().decode(bytes) : '' });
    }
    return out;
  }`, paths);
}

test('an extras package installs from the page and its files come back through the extras scheme', { timeout: 120000 }, async (t) => {
  await withApp(t, {}, async ({ session, folder }) => {
    const before = await invoke(session, 'extras_status', {});
    assert.equal(before.installed, false);
    assert.equal(before.ai, false);

    const first = packageZip('First package', { 'samples/Logo.PNG': PNG, 'docs/read me.md': strToU8('# Extras'), 'templates/t.zip': strToU8('PK not really') });
    const installed = await invoke(session, 'extras_install', first);
    assert.equal(installed.installed, true);
    assert.equal(installed.manifest.name, 'First package');
    assert.equal(installed.dir, path.join(folder.app, 'extras'));
    fs.writeFileSync(path.join(folder.app, 'secret.txt'), 'not for the page');

    const answers = await fetchAll(session, ['extras.json', 'samples/Logo.PNG', 'docs/read me.md', 'templates/t.zip',
      'samples/Logo.PNG?v=2', 'samples/none.png', '%2e%2e/secret.txt', '..%2Fsecret.txt', 'samples', '']);
    const row = (p) => answers.find((a) => a.path === p);
    // The page's origin is app://localhost: each of these cross-origin fetches resolved only because
    // the answer allowed every origin (a header the page itself is not shown).
    for (const a of answers) assert.equal(a.cache, 'no-cache', `${a.path}: Cache-Control`);
    assert.deepEqual([row('extras.json').status, row('extras.json').type], [200, 'application/json']);
    assert.equal(JSON.parse(row('extras.json').text).name, 'First package');
    assert.deepEqual([row('samples/Logo.PNG').status, row('samples/Logo.PNG').type, row('samples/Logo.PNG').size], [200, 'image/png', PNG.length]);
    assert.deepEqual([row('docs/read me.md').type, row('docs/read me.md').text], ['text/plain; charset=utf-8', '# Extras']);
    assert.equal(row('templates/t.zip').type, 'application/zip');
    assert.deepEqual([row('samples/Logo.PNG?v=2').status, row('samples/Logo.PNG?v=2').size], [200, PNG.length], 'a query is ignored');
    for (const p of ['samples/none.png', '%2e%2e/secret.txt', '..%2Fsecret.txt', 'samples', '']) {
      assert.deepEqual([row(p).status, row(p).type, row(p).text], [404, 'text/plain', 'Not in the extras.'], p);
    }

    // The picture is usable as an image of the page.
    const drawn = await session.evaluate(`async () => {
      const img = new Image();
      img.src = window.__TARNWICK__.convertFileSrc('samples/Logo.PNG');
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    }`);
    assert.deepEqual(drawn, [2, 2]);

    const second = packageZip('Second package', { 'samples/other.png': PNG });
    assert.equal((await invoke(session, 'extras_install', second)).manifest.name, 'Second package');
    const status = await invoke(session, 'extras_status', {});
    assert.deepEqual([status.installed, status.manifest.name, status.manifest.samples], [true, 'Second package', ['samples/other.png']]);
    const after = await fetchAll(session, ['samples/Logo.PNG', 'samples/other.png']);
    assert.deepEqual(after.map((a) => a.status), [404, 200], 'the second package replaced the first');
    assert.deepEqual(fs.readdirSync(folder.app).filter((n) => n.startsWith('extras')), ['extras'], 'nothing of the install is left beside it');

    await assert.rejects(invoke(session, 'extras_install', Array.from(strToU8('not a zip'))), (e) => {
      assert.match(String(e.message ?? e), /This file is not a zip\./);
      return true;
    });
  });
});
