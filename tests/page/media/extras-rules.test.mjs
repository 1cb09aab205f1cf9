// What the page makes of the extras status: the AI model's readiness and label, the package's
// sentence, extra template ids and the summary of a batch of background removals.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { aiReady, batchStartLabel, batchSummary, extraProblem, extraTemplateId, extrasText, gb, withExtraTemplates } from '../../../ui/src/index/rules/extras-rules.js';

const status = (over = {}, manifest = {}) => ({ installed: true, dir: '/x', ai: true, manifest: { format: 'tarnwick-extras', name: 'Kit', background: { model: 'm.onnx' }, ...manifest }, ...over });

test('the AI model is ready only when installed for this system, and says why when memory is short', () => {
  assert.deepEqual([6500, 8192, 4096, 1].map(gb), ['6.3 GB', '8 GB', '4 GB', '0 GB']);
  assert.equal(aiReady(null), null);
  assert.equal(aiReady(status({ ai: false })), null);
  assert.equal(aiReady({ installed: false, dir: '/x', ai: true }), null);
  assert.deepEqual(aiReady(status({ aiMemory: { needMb: 6500, totalMb: 16384, freeMb: 9000, enough: true } })), {
    label: 'The AI model finds the subject and removes the rest. It runs on this computer. While it works it needs about 6.3 GB of free memory.',
    ok: true, why: '',
  });
  const short = aiReady(status({ aiMemory: { needMb: 8192, totalMb: 4096, freeMb: 2000, enough: false } }, { background: { model: 'm', label: 'Own label.' } }));
  assert.equal(short.ok, false);
  assert.equal(short.label, 'Own label. While it works it needs about 8 GB of free memory.');
  assert.equal(short.why, 'The AI background removal needs about 8 GB of memory, and this computer has 4 GB. The background can still be removed by its colour.');
  // The install's own answer carries no memory figures: the model counts as ready.
  assert.equal(aiReady(status()).ok, true);
});

test('the package is described in one sentence', () => {
  assert.equal(extrasText(status({}, { samples: ['a.png', 'b.png'], templates: ['t/Report.zip'] })), 'Kit: AI background removal, 2 sample images, 1 extra template.');
  assert.equal(extrasText(status({ ai: false })), 'Kit: AI background removal (not for this system).');
  assert.equal(extrasText({ installed: true, manifest: {} }), 'Extras.');
  assert.deepEqual(['templates/Report.ZIP', 'Plain.zip', 'x/y/Deep.Zip'].map(extraTemplateId), ['extra:Report', 'extra:Plain', 'extra:Deep']);
});

test('a batch says how many backgrounds it removed, what failed and what a stop left', () => {
  assert.deepEqual([1, 3].map(batchStartLabel), ['Remove the background', 'Remove 3 backgrounds']);
  const cases = [
    [{ made: 3, existed: 0, failures: [], left: 0 }, 'Remove 3', {
      title: '3 backgrounds removed', result: 'The new images are in the library, named “… (no background)”. The originals are unchanged.', failHead: '', stopped: '',
    }],
    [{ made: 0, existed: 1, failures: ['Cat: the model found no subject in it'], left: 2 }, 'one existed, one failed, two left', {
      title: 'One background removed',
      result: '1 result was in the library already. The originals are unchanged.',
      failHead: 'One image could not be done:', stopped: 'Stopped: 2 images were not done.',
    }],
    [{ made: 0, existed: 0, failures: ['a: x', 'b: y'], left: 1 }, 'nothing done', {
      title: 'No backgrounds removed', result: '', failHead: '2 images could not be done:', stopped: 'Stopped: one image was not done.',
    }],
  ];
  for (const [run, name, want] of cases) {
    const got = batchSummary(run);
    assert.deepEqual({ title: got.title, result: got.result, failHead: got.failHead, stopped: got.stopped }, want, name);
    assert.deepEqual(got.failures, run.failures);
  }
});

test('the extras\' templates sit between the built-in and the user\'s, replace those of the package before and never share an id', () => {
  const entry = (id, stamp) => ({ id, builtin: stamp !== 'u', stamp, meta: { name: id }, files: {} });
  const built = [entry('builtin:classic', 'builtin'), entry('builtin:modern', 'builtin')];
  const mine = [entry('tpl-1', 'u'), { ...entry('tpl-2', 'u'), stamp: undefined }];
  const ids = (r) => r.templates.map((t) => t.id);
  const cases = [
    ['first package', [...built, ...mine], ['extra:Report', 'extra:Zebra'], ['builtin:classic', 'builtin:modern', 'extra:Report', 'extra:Zebra', 'tpl-1', 'tpl-2'], []],
    ['replaced package', [...built, entry('extra:Old', 'extra'), ...mine], ['extra:New'], ['builtin:classic', 'builtin:modern', 'extra:New', 'tpl-1', 'tpl-2'], []],
    ['package removed', [...built, entry('extra:Old', 'extra'), ...mine], [], ['builtin:classic', 'builtin:modern', 'tpl-1', 'tpl-2'], []],
    ['same name twice', built, ['extra:Report', 'extra:Report'], ['builtin:classic', 'builtin:modern', 'extra:Report'],
      ['Extra template extra:Report is left out: another template has that id.']],
  ];
  for (const [what, library, extraIds, want, problems] of cases) {
    const r = withExtraTemplates(library, extraIds.map((id) => entry(id, 'extra')));
    assert.deepEqual(ids(r), want, what);
    assert.deepEqual(r.problems, problems, what);
  }
  assert.deepEqual(['Extra template a.zip: bad', 'The extra template b.zip could not be read: x', 'Built-in classic: bad', 'templates/tpl-1.zip: bad'].map(extraProblem),
    [true, true, false, false]);
});
