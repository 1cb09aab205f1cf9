// Undo and redo over whole snapshots of the editor: at most 40 steps back (the oldest dropped),
// and a redo list that any new change clears. Snapshots are opaque here; pixel canvases inside
// them are shared, never copied, so a step costs little.

export const HISTORY_STEPS = 40;

export function makeHistory(limit = HISTORY_STEPS) {
  const past = [];
  const future = [];
  return {
    /** Keeps the state before a change; clears what could be redone. */
    commit(snapshot) {
      past.push(snapshot);
      if (past.length > limit) past.shift();
      future.length = 0;
    },
    /** The state to go back to, given the current one (kept for redo); null when none. */
    undo(current) {
      if (!past.length) return null;
      future.push(current);
      return past.pop();
    },
    redo(current) {
      if (!future.length) return null;
      past.push(current);
      return future.pop();
    },
    /** Whether any kept step, back or forward, passes the test. */
    some(test) {
      return past.some(test) || future.some(test);
    },
    get canUndo() {
      return past.length > 0;
    },
    get canRedo() {
      return future.length > 0;
    },
  };
}
