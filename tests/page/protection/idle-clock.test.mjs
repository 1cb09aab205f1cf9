// The idle lock as the page runs it: the time of the last use and the check read one replaceable
// clock, so these rows move it instead of waiting.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkIdle, setNow, touch } from '../../../ui/src/index/shell/idle.js';
import { S } from '../../../ui/src/index/state.js';

const MIN = 60000;
const me = { id: 'p-0123456789ab', name: 'Mira' };

// [row, vault, minutes passed after the last use, locks]
const ROWS = [
  ['5 minutes set, 6 passed', { protected: true, lockMinutes: 5, me }, 6, true],
  ['5 minutes set, 4 passed', { protected: true, lockMinutes: 5, me }, 4, false],
  ['never lock, a day passed', { protected: true, lockMinutes: 0, me }, 1440, false],
  ['locked already (nobody signed in)', { protected: true, lockMinutes: 5, me: null }, 60, false],
  ['plain folder', { protected: false }, 60, false],
  ['no status at all', null, 60, false],
];

for (const [row, vault, minutes, want] of ROWS) {
  test(`idle check: ${row}`, (t) => {
    let clock = 5_000_000;
    setNow(() => clock);
    t.after(() => setNow());
    S.vault = vault;
    touch();
    clock += minutes * MIN;
    const reasons = [];
    assert.equal(checkIdle((r) => reasons.push(r)), want);
    assert.deepEqual(reasons, want ? ['idle'] : []);
  });
}

test('use after a long pause starts the wait again', (t) => {
  let clock = 9_000_000;
  setNow(() => clock);
  t.after(() => setNow());
  S.vault = { protected: true, lockMinutes: 5, me };
  touch();
  clock += 4 * MIN;
  touch();
  clock += 4 * MIN;
  const reasons = [];
  checkIdle((r) => reasons.push(r));
  assert.deepEqual(reasons, [], 'eight minutes since the first use, four since the last');
});
