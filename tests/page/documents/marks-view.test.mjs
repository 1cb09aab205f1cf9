import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { docPagesHtml, marksList } from '../../../ui/src/index/screens/documents/marks-view.js';

const page = { w: 612, h: 792, bg: [], fg: [] };
const render = { pages: [page, page], errors: [], images: {}, fonts: {} };
const png = 'data:image/png;base64,iVBORw0KGgo=';
const draft = {
  marks: [
    { id: 'a', kind: 'signature', page: 350, x: 61.2, y: 79.2, w: 153, h: 79.2, src: png },
    { id: 'b', kind: 'signature', page: 0, x: 0, y: 0, w: 150, h: 50, src: '' },
    { id: 'c', kind: 'stamp', page: 0, x: 0, y: 0, w: 96, h: 96, src: `media:${'d'.repeat(32)}` },
  ],
};
const spotsOn = (markup) => markup.split('class="pgw').slice(1).map((p) => [...p.matchAll(/data-mark="(\w+)"/g)].map((m) => m[1]));

test('the preview wraps each page with its size and puts every spot on its page, past the end on the last', () => {
  const markup = docPagesHtml(render, 'Quote', draft, true);
  assert.deepEqual(spotsOn(markup), [['b', 'c'], ['a']]);
  assert.match(markup, /data-dpage="1" data-pw="612" data-ph="792"/);
  assert.match(markup, /data-mark="a" style="left:10%;top:10%;width:25%;height:10%"/, 'placed in percent of its page');
  assert.match(markup, /<span class="mk-lbl">Signature 2<\/span>/, 'an empty spot shows its name');
  assert.match(markup, /data-media="media:d{32}"/, 'a library image is filled in later');
  assert.equal((markup.match(/data-mark-corner/g) ?? []).length, 3, 'each spot has its corner handle');
});

test('read-only pages carry no handles, and a render with errors shows them instead of pages', () => {
  const markup = docPagesHtml(render, 'Quote', draft, false);
  assert.equal((markup.match(/class="pgw ro"/g) ?? []).length, 2);
  assert.doesNotMatch(markup, /data-mark-corner/);
  assert.equal(docPagesHtml({ pages: [], errors: ['Broken <b>.'] }, 'Q', draft, true), '<div class="note">Broken &lt;b&gt;.</div>');
  assert.deepEqual(spotsOn(docPagesHtml(render, 'Quote', {}, true)), [[], []], 'a document without spots');
});

test('the spot list names each spot with its page and what it shows', () => {
  const list = String(marksList(draft));
  const rows = [...list.matchAll(/<span class="mtext"><span>([^<]+)<\/span><span class="hint">([^<]+)<\/span>/g)].map((m) => `${m[1]}: ${m[2]}`);
  assert.deepEqual(rows, [
    'Signature 1: Page 351 · drawn',
    'Signature 2: Page 1 · empty: choose what it shows',
    'Stamp: Page 1 · an image from the library',
  ]);
  assert.equal((list.match(/data-act="doc-mark-draw"/g) ?? []).length, 2, 'only signatures can be drawn');
  assert.match(String(marksList({})), /None yet\./);
});
