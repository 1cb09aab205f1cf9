// Loading what the admin pages show: the people who sign in (S.people, from vault_people) and
// the activity log (S.log, from vault_log). Admins only; one call of each at a time. A "locked:"
// answer goes to the sign-in overlay and leaves the state as it was.
import { command } from './bridge.js';
import { toast } from '../shell/dom.js';
import { errText } from '../rules/helpers.js';
import { LOADERS } from './load.js';
import { lockedError } from '../shell/lock.js';
import { adminNow } from '../shell/rights.js';
import { isLocked, render, syncDirty } from '../shell/screen.js';
import { S } from '../state.js';

let peopleRun = null;
let logRun = null;

/** Reads the people into S.people; redraws the sidebar and, on the Users view, the view. */
export function loadPeople() {
  if (!adminNow()) return Promise.resolve();
  peopleRun ??= (async () => {
    try {
      const answer = await command('vault_people');
      S.people = Array.isArray(answer?.people) ? answer.people : [];
    } catch (e) {
      if (lockedError(e)) return;
      S.people ??= [];
      toast(errText(e));
    }
    if (isLocked()) return;
    if (S.view === 'people') render();
    else syncDirty();
  })().finally(() => { peopleRun = null; });
  return peopleRun;
}

/** The form S.log takes when the log could not be read. */
export const logFailed = (message) => ({ entries: [], problems: [], ok: true, error: message });

/** Reads the activity log into S.log; redraws the Activity view when it shows. */
export function loadLog() {
  if (!adminNow()) return Promise.resolve();
  logRun ??= (async () => {
    try {
      S.log = await command('vault_log');
    } catch (e) {
      if (lockedError(e)) return;
      S.log = logFailed(errText(e));
    }
    if (!isLocked() && S.view === 'activity') render();
  })().finally(() => { logRun = null; });
  return logRun;
}

LOADERS.people = loadPeople;
