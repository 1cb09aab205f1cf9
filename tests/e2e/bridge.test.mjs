// The bridge between the page and the program under real use: heavy commands leave the window's
// thread free.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { invoke, makeAppFolder, withApp } from '../lib/app.mjs';
import { until } from '../lib/page-actions.mjs';
import { bigWorkspace } from '../lib/workspaces.mjs';

const LIMIT = { timeout: 300000 };

/** The program's reports of work that held the window's thread, written after `from`. */
const heldWindow = (log, from) => log().slice(from).match(/the window's thread was busy for .*/g) ?? [];

// The protected save (about 0.3 s for 10,000 invoices) ran on the window's thread and froze it.
// The program reports, in test runs, any piece of its work on that thread that takes over 50 ms of
// processor time; processor time, unlike a timer in the page, does not grow with the machine's load.
test('a protected save of 10,000 invoices never holds the window over 50 ms', LIMIT, async (t) => {
  const folder = makeAppFolder({ files: { 'invoices.json': bigWorkspace(10000) } });
  await withApp(t, { folder }, async ({ session, log }) => {
    await until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data to load', 60000);
    await invoke(session, 'vault_setup', { name: 'Ann Admin', password: 'harbour lights 42' });
    // The first save writes the workspace in the page's own form; the rounds then change one invoice.
    await session.evaluate('() => window.__tarnwickTest.persist()');
    for (const round of [1, 2]) {
      const from = log().length;
      const r = await session.evaluate(`async (round) => {
        const T = window.__tarnwickTest;
        T.S.invoices[round].notes = 'Changed while the window is watched, round ' + round + '.';
        let worst = 0, last = 0, ticking = true;
        const tick = () => {
          const now = performance.now();
          worst = Math.max(worst, now - last);
          last = now;
          if (ticking) setTimeout(tick, 5);
        };
        const saving = T.persist();
        last = performance.now();
        setTimeout(tick, 5);
        const answer = await saving;
        ticking = false;
        return { answer, worst };
      }`, round);
      assert.deepEqual(r.answer, { changed: ['issuer:iss1'], created: [], kept: [], removed: [] });
      t.diagnostic(`round ${round}: the page's timer waited at most ${Math.round(r.worst)} ms`);
      assert.deepEqual(heldWindow(log, from), []);
    }
  });
});
