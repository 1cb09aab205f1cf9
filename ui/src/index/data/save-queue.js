// The serial queue of workspace saves. Saves run strictly one after another in call order; a
// failed save never blocks the ones behind it. The close guard waits on `settled`, so a window
// closed right after a change still writes it.

/**
 * A new queue.
 * @returns {{add: (task: () => Promise<any>) => Promise<any>, settled: () => Promise<boolean>, readonly waiting: number}}
 */
export function saveQueue() {
  let tail = Promise.resolve();
  let waiting = 0;
  let lastFailed = false;

  /** Runs task after every earlier task settled; the caller gets its answer or its failure. */
  function add(task) {
    waiting++;
    const run = tail.then(() => task());
    tail = run.then(
      () => { lastFailed = false; },
      () => { lastFailed = true; },
    ).finally(() => { waiting--; });
    return run;
  }

  /**
   * Resolves once no save is queued or running, also those added while waiting: true when the
   * last save succeeded (or none ran), false when it failed, so the newest changes are not on disk.
   */
  async function settled() {
    let seen;
    do {
      seen = tail;
      await seen;
    } while (seen !== tail);
    return !lastFailed;
  }

  return { add, settled, get waiting() { return waiting; } };
}
