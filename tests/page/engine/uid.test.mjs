import { test } from 'node:test';
import assert from 'node:assert/strict';
import { uid } from '../../../ui/src/engine/index.js';

test('10,000 ids in a burst are all different and decode to the current time', () => {
  const before = Date.now();
  const ids = Array.from({ length: 10000 }, () => uid());
  const after = Date.now();
  assert.equal(new Set(ids).size, ids.length, 'no duplicate');
  const timeLength = before.toString(36).length;
  for (const id of ids) {
    assert.match(id, /^[0-9a-z]+$/);
    const ms = parseInt(id.slice(0, timeLength), 36);
    assert.ok(ms >= before && ms <= after, `${id} decodes to ${ms}, not within ${before}..${after}`);
    const random = parseInt(id.slice(timeLength), 36);
    assert.ok(id.length > timeLength && random >= 0 && random < 1000000, `random part of ${id}`);
  }
});
