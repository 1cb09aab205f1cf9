// Where images are used: the Media page reads every image's uses from one pass over the records,
// and it must agree with the one-image question the details dialog and deleting ask.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mediaUses, mediaUsesAll } from '../../../ui/src/index/data/media.js';
import { S } from '../../../ui/src/index/state.js';

const id = (n) => String(n).repeat(32);
const ref = (n) => `media:${id(n)}`;

test('every image\'s uses from one pass agree with asking image by image', () => {
  Object.assign(S, {
    issuers: [
      { id: 'a', name: 'Acme', logo: ref(1), template: { id: 't', custom: { t: { stamp: ref(2) } } } },
      { id: 'b', name: '', logo: ref(1) },
      { id: 'c', name: 'Inline', logo: 'data:image/png;base64,AAAA' },
    ],
    invoices: [{ issuer: { logo: ref(3) } }, { issuer: { logo: ref(3) } }, { issuer: { logo: ref(1) } }, {}],
    idraft: { id: 'c', logo: ref(4) },
    idirty: true,
    tabs: [{ kind: 'issuer', park: { idirty: true, idraft: { logo: ref(5) } } }, { kind: 'issuer', park: { idirty: false, idraft: { logo: ref(6) } } },
      { kind: 'doc', park: { ddirty: true, ddraft: { marks: [{ src: ref(9) }] } } }],
    // A stamp deleted from the library while documents carried it left them printing without it.
    documents: [{ issuer: { logo: ref(3) }, marks: [{ kind: 'stamp', src: ref(8) }, { kind: 'signature', src: ref(8) }] }, { marks: [{ src: ref(8) }, { src: '' }] }],
    ddraft: null,
  });
  const all = mediaUsesAll();
  for (const n of [1, 2, 3, 4, 5, 6, 7, 8, 9]) {
    const one = mediaUses(id(n));
    const got = all.get(id(n));
    assert.deepEqual({ ...got, issuers: got.issuers.map((i) => i.id) }, { ...one, issuers: one.issuers.map((i) => i.id) }, `image ${n}`);
  }
  assert.deepEqual([1, 3, 4, 6].map((n) => all.get(id(n)).any), [true, true, true, false]);
  assert.deepEqual(all.get(id(1)).issuers.map((i) => i.id), ['a', 'b']);
  assert.equal(all.get(id(3)).invoices, 2);
  assert.deepEqual([3, 8].map((n) => all.get(id(n)).documents), [1, 2], 'a frozen issuer and spots, each document once');
  assert.deepEqual([8, 9].map((n) => mediaUses(id(n)).any), [true, true], 'saved documents and an unsaved one in a tab');
});
