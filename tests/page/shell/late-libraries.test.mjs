import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LATE_LIBRARIES, loadLateLibraries } from '../../../ui/src/index/data/scripts.js';

// The PDF writer waits for the late libraries: whatever their loads do, it must hear once that
// they are over, or a PDF asked for would wait for ever.
test('the late libraries load side by side and the writer hears once they are over, loaded or not', async () => {
  for (const failing of [[], ['fontkit.umd.min.js'], [...LATE_LIBRARIES]]) {
    const started = [];
    const finish = [];
    let told = 0;
    const load = (file) => {
      started.push(file);
      return new Promise((resolve, reject) => finish.push(() => (failing.includes(file) ? reject(new Error(`${file} could not be loaded`)) : resolve())));
    };
    const over = loadLateLibraries(() => { told++; }, load);
    assert.deepEqual(started, ['pdf-lib.min.js', 'fontkit.umd.min.js'], 'both loads start before either ends');
    finish[0]();
    await new Promise((r) => setImmediate(r));
    assert.equal(told, 0, `told before every load ended (failing: ${failing})`);
    finish[1]();
    await over;
    assert.equal(told, 1, `failing: ${failing}`);
  }
});
