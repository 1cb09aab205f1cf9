import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { libraryPage, searchWords, tplFacts, tplMatches } from '../../../ui/src/index/rules/template-library.js';

const tpl = (id, name, extra = {}) => ({
  id, builtin: id.startsWith('builtin:'), meta: { name, version: '1.0', category: extra.category, description: extra.description ?? '', author: extra.author ?? '', forkedFrom: extra.forkedFrom },
  files: extra.blocks ? { 'builder.json': '{}' } : {}, doc: extra.doc,
});
const LIB = [
  tpl('builtin:classic', 'Classic', { category: 'business', author: 'Tarnwick' }),
  tpl('builtin:deco', 'Deco', { category: 'elegant' }),
  tpl('builtin:terminal', 'Terminal', { category: 'technical' }),
  tpl('builtin:odd', 'Odd', { category: 'weird' }),
  tpl('builtin:classic-blocks', 'Classic (blocks)', { category: 'business', blocks: true }),
  tpl('tpl-1', 'My ledger', { forkedFrom: { name: 'Classic', version: '1.2' } }),
  tpl('builtin:doc-nda', 'NDA', { doc: true }),
];
const used = { 'builtin:deco': [{ name: 'Acme' }] };
const env = { isDoc: (t) => Boolean(t.doc), users: (t) => used[t.id] ?? [] };
const page = (opts) => libraryPage(LIB, { kind: 'code', filter: 'all', q: '', ...opts }, env);
const ids = (list) => list.map((t) => t.id);

test('search: categories, issuers using it and "yours" match; every word must match', () => {
  assert.deepEqual(searchWords('  Elegant  deco '), ['elegant', 'deco']);
  const match = (q) => ids(LIB.filter((t) => tplMatches(t, searchWords(q), env.users)));
  assert.deepEqual(match('elegant'), ['builtin:deco']);
  assert.deepEqual(match('acme'), ['builtin:deco']);
  assert.deepEqual(match('yours'), ['tpl-1']);
  assert.deepEqual(match('classic ledger'), ['tpl-1'], 'through forkedFrom and the name');
  assert.deepEqual(match('classic blocks'), ['builtin:classic-blocks']);
});

test('the page: kinds apart, document types left out, sections by category and "Other"', () => {
  const p = page({});
  assert.deepEqual(p.counts, { code: 5, blocks: 1 });
  assert.deepEqual(p.sections.map((s) => [s.id, ids(s.list)]), [
    ['yours', ['tpl-1']], ['business', ['builtin:classic']], ['elegant', ['builtin:deco']],
    ['technical', ['builtin:terminal']], ['other', ['builtin:odd']],
  ]);
  assert.deepEqual(p.chips.map((c) => `${c.id}:${c.n}`), ['all:5', 'used:1', 'yours:1', 'business:1', 'elegant:1', 'technical:1', 'other:1']);
  assert.deepEqual(ids(page({ kind: 'blocks' }).sections[0].list), ['builtin:classic-blocks']);
});

test('a chosen filter stays as a chip with 0 when the search leaves nothing; matches of the other kind are counted', () => {
  const p = page({ filter: 'business', q: 'blocks' });
  assert.deepEqual(p.chips.map((c) => `${c.id}:${c.n}`), ['all:0', 'business:0']);
  assert.deepEqual(p.sections, []);
  assert.equal(p.other, 1);
  assert.equal(page({ filter: 'nonsense' }).filter, 'all');
});

test('facts: built-in, version, author and what it was forked from', () => {
  assert.equal(tplFacts(LIB[0]), 'Built-in · by Tarnwick');
  assert.equal(tplFacts(LIB[5]), 'Version 1.0 · forked from Classic 1.2');
});

test('added files: fonts under fonts/, the rest under assets/, odd characters as "-"; sizes in B, KB and MB', async () => {
  const { addedPath, kb } = await import('../../../ui/src/index/rules/template-library.js');
  for (const [name, path] of [['My Logo (1).PNG', 'assets/My-Logo-1-.PNG'], ['Font.OTF', 'fonts/Font.OTF'], ['ä b.ttf', 'fonts/-b.ttf'], ['../x.svg', 'assets/..-x.svg']]) {
    assert.equal(addedPath(name), path, name);
  }
  assert.deepEqual([1023, 1024, 1048575, 1572864].map(kb), ['1023 B', '1 KB', '1023 KB', '1.5 MB']);
});
