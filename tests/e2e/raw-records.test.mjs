// An editor saving in a folder protected while its data file was still in an older form: the data
// file was written by hand (numbers as texts, snapshots and defaults missing, a language pack cut
// short) and sealed as it was. The page fills all of that in as it loads, yet the editor's save of
// one changed invoice must not touch, and so not be refused for, any record they left alone.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { invoke, makeAppFolder, startApp } from '../lib/app.mjs';
import { until } from '../lib/page-actions.mjs';
import { chooseOwnPassword, lockAndReload, signIn } from '../lib/sign-in.mjs';

const ARTIFACTS = path.resolve('tests/e2e/artifacts');
fs.mkdirSync(ARTIFACTS, { recursive: true });

const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true && !document.body.classList.contains("locked");', 'the data to load');

// Every list holds records the page completes on load; Southgate's are out of the editor's reach.
const invoice = (id, issuerId, number, status) => ({
  id, issuerId, number, status, date: '2026-03-10', due: '2026-03-24', client: { name: 'Blue Finch Ltd' },
  items: [{ desc: 'Work', qty: '2', rate: '50.00' }], total: '120', taxRate: '20',
});
const OLDER_FORM = {
  version: 2,
  issuers: [
    { id: 'iss-n', name: 'Northwind Studio', numberFormat: 'N{n}-{yyyy}', taxRate: '20' },
    { id: 'iss-s', name: 'Southgate Works', numberFormat: 'S{n}-{yyyy}' },
  ],
  clients: [{ id: 'cl1', name: 'Blue Finch Ltd', address: '1 Quay Street' }],
  invoices: [
    invoice('inv-n1', 'iss-n', 'N1-2026', 'issued'),
    invoice('inv-n2', 'iss-n', 'N2-2026', 'draft'),
    invoice('inv-n3', 'iss-n', 'N3-2026', 'paid'),
    invoice('inv-s1', 'iss-s', 'S1-2026', 'issued'),
  ],
  documents: [{ id: 'doc-n1', issuerId: 'iss-n', title: 'Offer', number: 'O-1', status: 'final' }],
  persons: [{ id: 'per-n1', issuerId: 'iss-n', name: 'Dana Signer' }],
  languages: [{ format: 'tarnwick-language', code: 'de', name: 'Deutsch' }],
};

const ADMIN_PW = 'harbour lights 42';
const EVE_TEMPORARY = 'eve temporary 42';
const LISTS = ['issuers', 'clients', 'invoices', 'documents', 'persons'];
const byId = (list) => Object.fromEntries(list.map((r) => [r.id, r]));

test('an editor changes one invoice of a folder protected in an older form; the save is not refused and every other record stays as stored', { timeout: 240000 }, async () => {
  const folder = makeAppFolder({ files: { 'invoices.json': JSON.stringify(OLDER_FORM, null, 2) } });
  const app = await startApp(folder);
  const { session } = app;
  try {
    await loaded(session);
    await invoke(session, 'vault_setup', { name: 'Ann Admin', password: ADMIN_PW });
    await lockAndReload(session);
    await signIn(session, 'Ann Admin', ADMIN_PW);
    await loaded(session);
    await invoke(session, 'vault_add_person', {
      name: 'Eve Editor', role: 'editor', issuers: ['iss-n'], rights: { manageClients: false }, password: EVE_TEMPORARY,
    });
    const before = JSON.parse(await invoke(session, 'load_data', {}));
    for (const list of LISTS) {
      assert.deepEqual(byId(before[list]), byId(OLDER_FORM[list]), `the folder holds the ${list} as written by hand`);
    }

    await lockAndReload(session);
    await signIn(session, 'Eve Editor', EVE_TEMPORARY);
    await chooseOwnPassword(session, EVE_TEMPORARY, 'eve own password');
    await loaded(session);
    assert.deepEqual(await session.execute(`const S = window.__tarnwickTest.S;
      const n1 = S.invoices.find((i) => i.id === 'inv-n1');
      return [S.issuers.map((i) => i.id), S.invoices.map((i) => i.id).sort(), n1.client.city, typeof n1.issuer];`),
    [['iss-n'], ['inv-n1', 'inv-n2', 'inv-n3'], '', 'object'], 'the page completed the records it loaded');

    const answer = await session.evaluate(`async () => {
      const T = window.__tarnwickTest;
      const at = T.S.invoices.findIndex((i) => i.id === 'inv-n2');
      T.S.invoices[at] = { ...T.S.invoices[at], notes: 'Changed by Eve' };
      return T.persist();
    }`);
    assert.deepEqual(answer.kept, [], 'nothing refused');
    assert.ok(answer.changed.length > 0, 'the change was written');
    assert.doesNotMatch(await session.execute('return document.getElementById("toast")?.textContent ?? "";'), /Not saved/);

    await lockAndReload(session);
    await signIn(session, 'Ann Admin', ADMIN_PW);
    await loaded(session);
    const after = JSON.parse(await invoke(session, 'load_data', {}));
    for (const list of LISTS) {
      const want = byId(OLDER_FORM[list]);
      const got = byId(after[list]);
      if (list === 'invoices') {
        assert.equal(got['inv-n2'].notes, 'Changed by Eve');
        delete want['inv-n2'];
        delete got['inv-n2'];
      }
      assert.deepEqual(got, want, `the ${list} nobody changed are stored as they were`);
    }
    assert.deepEqual(after.languages, OLDER_FORM.languages, 'the language packs are stored as they were');
  } catch (e) {
    fs.writeFileSync(path.join(ARTIFACTS, 'raw-records-failure.png'), await session.screenshot());
    throw e;
  } finally {
    await app.stop();
  }
});
