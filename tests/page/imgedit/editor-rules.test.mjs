// The editor's decisions that need no page: the undo history's depth and redo, what each key does
// in each situation, and the order in which Escape gives way.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { makeHistory, HISTORY_STEPS } from '../../../ui/src/imgedit/editor/history.js';
import { escapeStep, keyCommand } from '../../../ui/src/imgedit/editor/keys.js';

test('forty-one changes then forty-one undos go back exactly forty steps, and redo comes back', () => {
  const h = makeHistory();
  let state = 0;
  for (let i = 0; i < 41; i++) {
    h.commit(state);
    state += 1;
  }
  let undone = 0;
  for (let i = 0; i < 41; i++) {
    const back = h.undo(state);
    if (back === null) continue;
    state = back;
    undone += 1;
  }
  assert.equal(HISTORY_STEPS, 40);
  assert.equal(undone, 40);
  assert.equal(state, 1, 'the oldest step was dropped');
  assert.equal(h.canUndo, false);
  assert.equal(h.redo(state), 2);
});

test('a new change clears what could be redone', () => {
  const h = makeHistory();
  h.commit('a');
  assert.equal(h.undo('b'), 'a');
  assert.equal(h.canRedo, true);
  h.commit('a');
  assert.equal(h.canRedo, false);
  assert.equal(h.redo('c'), null);
  assert.equal(h.some((s) => s === 'a'), true);
});

test('keys choose tools, history, zoom and nudges, and stay quiet while typing', () => {
  const cases = [
    [{ key: 'z', ctrl: true }, {}, 'undo'],
    [{ key: 'Z', ctrl: true, shift: true }, {}, 'redo'],
    [{ key: 'y', ctrl: true }, {}, 'redo'],
    [{ key: '0', ctrl: true }, {}, 'fit'],
    [{ key: 'd', ctrl: true }, {}, 'duplicate'],
    [{ key: 'Delete' }, {}, 'delete'],
    [{ key: 'Backspace' }, { cropping: true }, null],
    [{ key: 'ArrowLeft' }, {}, 'nudge:-1,0'],
    [{ key: 'ArrowDown', shift: true }, {}, 'nudge:0,10'],
    [{ key: '[' }, {}, 'brush-smaller'],
    [{ key: ']' }, {}, 'brush-larger'],
    [{ key: '=' }, {}, 'zoom-in'],
    [{ key: '-' }, {}, 'zoom-out'],
    [{ key: 'Enter' }, { textLayer: true }, 'edit-text'],
    [{ key: 'Enter' }, {}, null],
    [{ key: 'v' }, {}, 'tool:move'],
    [{ key: 'H' }, {}, 'tool:hand'],
    [{ key: 'c' }, {}, 'tool:crop'],
    [{ key: 't' }, {}, 'tool:text'],
    [{ key: 'b' }, {}, 'tool:paint'],
    [{ key: 'u' }, {}, 'tool:shape'],
    [{ key: 'e' }, {}, 'tool:erase'],
    [{ key: 'r' }, {}, 'tool:restore'],
    [{ key: 'a' }, {}, 'tool:adjust'],
    [{ key: 'e', repeat: true }, {}, null],
    [{ key: 'e' }, { typing: true }, null],
    [{ key: 'z', ctrl: true }, { typing: true }, null],
    [{ key: 'Escape' }, { typing: true }, 'leave-field'],
    [{ key: 'Escape' }, {}, 'escape'],
  ];
  for (const [ev, at, want] of cases) assert.equal(keyCommand(ev, at), want, JSON.stringify([ev, at]));
});

test('Escape stops picking, then ends a crop, then clears the selection, and only then closes', () => {
  const cases = [
    [{ picking: true, cropping: true, selected: true }, 'stop-picking'],
    [{ cropping: true, selected: true }, 'end-crop'],
    [{ selected: true }, 'clear-selection'],
    [{}, 'close'],
  ];
  for (const [at, want] of cases) assert.equal(escapeStep(at), want, JSON.stringify(at));
});
