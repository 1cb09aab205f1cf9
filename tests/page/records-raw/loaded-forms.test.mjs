import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { isDeepStrictEqual } from 'node:util';

// render() draws nothing while the page reads as locked, so loading runs without a browser.
globalThis.document ??= { body: { classList: { contains: () => true } }, getElementById: () => null };

const { connect } = await import('../../../ui/src/index/data/bridge.js');
const { loadAll } = await import('../../../ui/src/index/data/load.js');
const { loadedForms, sameIgnoringKeyOrder } = await import('../../../ui/src/index/data/loaded-forms.js');
const { records } = await import('../../../ui/src/index/data/records.js');
const { saveQueue } = await import('../../../ui/src/index/data/save-queue.js');
const { S } = await import('../../../ui/src/index/state.js');
const E = globalThis.TarnwickEngine;

const EDITOR = { protected: true, me: { id: 'p-2', name: 'Bo', admin: false } };
const ADMIN = { protected: true, me: { id: 'p-1', name: 'Ann', admin: true } };
const PLAIN = { protected: false, me: null };

// One record of each list as an older version (or a hand) wrote it: the page fills in defaults,
// snapshots and the language pack's fields on load. Quantities and rates are texts.
const oldInvoice = (id, number) => ({
  id, issuerId: 'iss-a', number, client: { name: 'Blue Finch' }, status: 'issued',
  items: [{ desc: 'Work', qty: '2', rate: '50' }],
});
const OLD = {
  version: 2,
  issuers: [{ id: 'iss-a', name: 'Acme', numberFormat: 'A{n}' }],
  clients: [{ id: 'cl-1', name: 'Blue Finch' }],
  invoices: [oldInvoice('inv-1', 'A1'), oldInvoice('inv-2', 'A2')],
  documents: [{ id: 'doc-1', issuerId: 'iss-a', title: 'Offer' }],
  persons: [{ id: 'per-1', issuerId: 'iss-a', name: 'Dana' }],
  languages: [{ format: 'tarnwick-language', code: 'de', name: 'Deutsch' }],
};
const LISTS = ['issuers', 'clients', 'invoices', 'documents', 'persons'];

// JSON with the keys of every object in byte order, compact: how a protected folder answers load_data.
function sortedText(v) {
  if (Array.isArray(v)) return `[${v.map(sortedText).join(',')}]`;
  if (v === null || typeof v !== 'object') return JSON.stringify(v);
  return `{${Object.keys(v).sort().map((k) => `${JSON.stringify(k)}:${sortedText(v[k])}`).join(',')}}`;
}

/** Loads `stored` as `vault` sees it, runs `change(ops)`, and answers the data sent by the last save. */
async function loadChangeSave(vault, stored, change = async () => {}) {
  const sent = [];
  connect({
    invoke: async (name, args) => {
      if (name === 'load_data') return sortedText(stored);
      if (name === 'save_data') sent.push(new TextDecoder().decode(args));
      return name === 'save_data' ? { changed: [], created: [], kept: [], removed: [] } : null;
    },
  });
  S.vault = structuredClone(vault);
  await loadAll();
  const ops = records({
    S, queue: saveQueue(), day: () => '2026-09-28', toast: () => {}, reload: async () => {},
    lockedError: () => false, templateName: (id) => id,
  });
  await change(ops);
  await ops.persist();
  return JSON.parse(sent.at(-1));
}

/**
 * Each sent record's form: "loaded" (as stored), "normal" (as the page holds it), else "other";
 * by id, "<list>[i]" for a record without one, "new <list>" for one the change added.
 */
function formsOf(sent, stored) {
  const out = {};
  for (const list of LISTS) {
    sent[list].forEach((rec, i) => {
      const page = S[list][i];
      const hasId = typeof page?.id === 'string';
      const loaded = hasId ? stored[list].find((r) => r.id === page.id) : stored[list][i];
      let label = !hasId ? `${list}[${i}]` : loaded ? page.id : `new ${list}`;
      while (label in out) label += "'";
      out[label] = isDeepStrictEqual(rec, loaded) ? 'loaded' : isDeepStrictEqual(rec, page) ? 'normal' : 'other';
    });
  }
  out.languages = isDeepStrictEqual(sent.languages, stored.languages) ? 'loaded'
    : isDeepStrictEqual(sent.languages, S.languages) ? 'normal' : 'other';
  return out;
}

const IDS = ['iss-a', 'cl-1', 'inv-1', 'inv-2', 'doc-1', 'per-1', 'languages'];
const every = (form, others = {}) => ({ ...Object.fromEntries(IDS.map((id) => [id, form])), ...others });
const withInvoices = (...invoices) => ({ ...OLD, invoices });
const withoutId = (rec) => {
  const { id, ...rest } = rec;
  return rest;
};
const editInvoice = (id, notes) => async (ops) => {
  await ops.put('invoices', id, { ...S.invoices.find((i) => i.id === id), notes });
};
const addClient = async (ops) => {
  await ops.put('clients', null, { name: 'New Client' });
};

test('records of an older form, saved', async () => {
  const { 'inv-1': _, ...otherThanFirst } = every('loaded');
  const cases = [
    ['an editor\'s untouched records go back as they were loaded, in every list', EDITOR, OLD, addClient,
      every('loaded', { 'new clients': 'normal' })],
    ['an editor\'s edited invoice goes in its normal form, the other one as loaded', EDITOR, OLD,
      editInvoice('inv-1', 'changed'), every('loaded', { 'inv-1': 'normal' })],
    ['an admin sends every record in its normal form', ADMIN, OLD, undefined, every('normal')],
    ['a plain folder sends every record in its normal form', PLAIN, OLD, undefined, every('normal')],
    ['a record without an id goes in its normal form', EDITOR,
      withInvoices(withoutId(oldInvoice('inv-1', 'A9')), oldInvoice('inv-2', 'A2')), undefined,
      { ...otherThanFirst, 'invoices[0]': 'normal' }],
    ['an id loaded twice goes in its normal form both times', EDITOR,
      withInvoices(oldInvoice('inv-2', 'A1'), oldInvoice('inv-2', 'A2')), undefined,
      { ...otherThanFirst, 'inv-2': 'normal', "inv-2'": 'normal' }],
    ['after a lock the loaded forms are forgotten, even when the same person is back', EDITOR, OLD,
      async (ops) => {
        S.vault.me = null;
        ops.workspaceText();
        S.vault = structuredClone(EDITOR);
      }, every('normal')],
  ];
  for (const [name, vault, stored, change, want] of cases) {
    const sent = await loadChangeSave(vault, stored, change);
    assert.deepEqual(formsOf(sent, stored), want, name);
  }
});

test('data already in the normal form keeps nothing, whatever order the folder gives its keys in', async () => {
  const normal = E.migrate(structuredClone(OLD));
  delete normal.migrated;
  const sent = await loadChangeSave(EDITOR, normal);
  assert.equal(loadedForms.size(), 0);
  assert.deepEqual(sent, JSON.parse(E.dataFileText(normal)));
});

test('an editor\'s save of untouched older records sends back exactly what was stored', async () => {
  const sent = await loadChangeSave(EDITOR, OLD);
  assert.equal(sortedText(sent), sortedText(OLD));
});

// Written the same once object keys are in one order; anything JSON text tells apart differs.
test('sameIgnoringKeyOrder', () => {
  const cases = [
    ['keys in another order', { a: 1, b: { c: [1, 2], d: 'x' } }, { b: { d: 'x', c: [1, 2] }, a: 1 }, true],
    ['a key holding undefined is absent', { a: 1, b: undefined }, { a: 1 }, true],
    ['a number that is not finite is null', { a: NaN, b: [Infinity] }, { a: null, b: [null] }, true],
    ['undefined in a list is null', [undefined, 1], [null, 1], true],
    ['lists in another order', [1, 2], [2, 1], false],
    ['a number against its text', { qty: 2 }, { qty: '2' }, false],
    ['one key more', { a: 1 }, { a: 1, b: '' }, false],
    ['one key more on the first side', { a: 1, b: '' }, { a: 1 }, false],
    ['a difference deep inside', { a: { b: { c: [{ d: 1 }] } } }, { a: { b: { c: [{ d: 2 }] } } }, false],
    ['an empty object against an empty list', {}, [], false],
    ['null against an empty object', null, {}, false],
    ['an unsafe key kept as data', JSON.parse('{"__proto__":{}}'), {}, false],
    ['a key the other side only inherits', JSON.parse('{"constructor":{}}'), {}, false],
  ];
  for (const [name, a, b, want] of cases) {
    assert.equal(sameIgnoringKeyOrder(a, b), want, name);
    assert.equal(sameIgnoringKeyOrder(b, a), want, `${name}, swapped`);
  }
});
