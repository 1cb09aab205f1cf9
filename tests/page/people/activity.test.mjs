import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseHtml, textOf, walk } from '../shell/html.mjs';

// The actions redraw through render(), which draws nothing while the sign-in overlay shows; a
// page that reads as locked lets the filters run without a browser.
globalThis.document ??= { body: { classList: { contains: () => true } }, getElementById: () => null };

const { ACTIONS, CHANGES, INPUTS } = await import('../../../ui/src/index/shell/actions.js');
await import('../../../ui/src/index/screens/activity/actions.js');
const { S } = await import('../../../ui/src/index/state.js');
const {
  completeText, logNames, logPeople, logRows, newestFirst, problemLines, viewActivity, whoOf,
} = await import('../../../ui/src/index/screens/activity/view.js');

/** Unix seconds of a local time, so days compare as the page's local days. */
const at = (y, m, d, h = 12) => new Date(y, m - 1, d, h, 5).getTime() / 1000;
const entry = (seq, action, extra = {}) => ({
  seq, action, t: at(2026, 9, 10), target: '', detail: {}, user: { id: 'p-ann', name: 'Ann' }, ...extra,
});

const LOG = [
  entry(1, 'vault.setup', { t: at(2026, 9, 1) }),
  entry(2, 'signin', { t: at(2026, 9, 2), user: { id: 'p-bo', name: 'Bo' } }),
  entry(3, 'data.save', { t: at(2026, 9, 3), detail: { changed: ['shared'], created: [], removed: [], kept: [] } }),
  entry(4, 'data.save', { t: at(2026, 9, 4), user: { id: 'p-bo', name: 'Bo' }, detail: { changed: [], created: [], removed: [], kept: ['invoice 7-2026'] } }),
  entry(5, 'invoice.add', { t: at(2026, 9, 5), target: '8-2026', detail: { issuer: 'Northwind', status: 'draft' } }),
  entry(6, 'signout', { t: at(2026, 9, 6), detail: { reason: 'close' }, user: { id: 'p-bo', name: 'Bo Renamed' } }),
  entry(7, 'template.save', { t: at(2026, 9, 7), target: 'tpl-1' }),
  entry(8, 'signin.failed', { t: at(2026, 9, 8), user: { id: 'p-gone', name: 'Cy' } }),
];
const ALL = newestFirst({ entries: LOG });
const seqs = (rows) => rows.map((r) => r.entry.seq);
const F = (f) => ({ who: '', kind: 'all', from: '', to: '', q: '', ...f });

test('the activity filters', () => {
  const cases = [
    ['everything but plain file saves, newest first', F(), [8, 7, 6, 5, 4, 2, 1]],
    ['one person', F({ who: 'p-bo' }), [6, 4, 2]],
    ['signing in and out', F({ kind: 'signin' }), [8, 6, 2]],
    ['refused changes', F({ kind: 'refused' }), [4]],
    ['file saves, refused ones too', F({ kind: 'files' }), [4, 3]],
    ['users and settings', F({ kind: 'people' }), [1]],
    ['from and to include their own days', F({ from: '2026-09-02', to: '2026-09-05' }), [5, 4, 2]],
    ['a day range with nothing in it', F({ from: '2026-10-01' }), []],
    ['search in the sentence, any case, trimmed', F({ q: '  CLOSED the ' }), [6]],
    ['search in the person', F({ q: 'cy' }), [8]],
    ['search in the issuer of the detail', F({ q: 'northwind' }), [5]],
    ['filters combine', F({ who: 'p-bo', kind: 'signin', q: 'signed' }), [2]],
  ];
  for (const [name, f, want] of cases) assert.deepEqual(seqs(logRows(ALL, f, logNames([]))), want, name);
});

test('who and what of a row', () => {
  const rows = logRows(ALL, F({ who: 'p-gone' }), logNames([]));
  assert.equal(rows[0].who, 'Cy', 'a person removed later keeps the name the entry has');
  assert.equal(whoOf({ user: { id: 'p-x' } }), 'p-x');
  assert.equal(whoOf({}), 'Someone');
  const [tpl] = logRows(ALL, F({ kind: 'templates' }), logNames([{ id: 'tpl-1', meta: { name: 'Modern' } }]));
  assert.equal(tpl.what, 'Saved the template Modern');
  const [gone] = logRows(ALL, F({ kind: 'templates' }), logNames([]));
  assert.equal(gone.what, 'Saved the template a template that was deleted');
});

test('the Person choices name each id once, by the newest name', () => {
  assert.deepEqual(logPeople(ALL), [['p-gone', 'Cy'], ['p-ann', 'Ann'], ['p-bo', 'Bo Renamed']]);
});

const problem = (line, seq, text) => ({ line, seq, problem: text });

test('the banner of a damaged log', () => {
  const ten = [
    { line: 1, problem: 'This line is damaged.' },
    problem(3, 4, 'Entries 3 to 3 are missing.'),
    problem(4, 0, 'The entry before this one was changed.'),
    ...Array.from({ length: 7 }, (_, i) => problem(10 + i, 10 + i, "This entry can't be read.")),
  ];
  const cases = [
    ['eight problems and the count of the rest', ten, [
      'Line 1: This line is damaged.',
      'Entries 3 to 3 are missing.',
      'Line 4: The entry before this one was changed.',
      ...[10, 11, 12, 13, 14].map((s) => `Entry ${s}: This entry can't be read.`),
      '…and 2 more.',
    ]],
    ['exactly eight: no count', ten.slice(0, 8), problemLines(ten).slice(0, 8)],
    ['nine: one more', ten.slice(0, 9), [...problemLines(ten).slice(0, 8), '…and 1 more.']],
  ];
  for (const [name, problems, want] of cases) assert.deepEqual(problemLines(problems), want, name);
});

const shown = (markup) => {
  const root = parseHtml(String(markup));
  const rows = [...walk(root)].filter((n) => n.tag === 'tr' && n.parent.tag === 'tbody');
  const more = [...walk(root)].find((n) => n.attrs['data-act'] === 'log-more');
  const hint = more ? textOf(more.parent).replace('Show more', '') : null;
  // Tags dropped and white space folded: the text as it reads on the page.
  const text = String(markup).replace(/<[^>]*>/g, '').replace(/\s+/g, ' ');
  return { rows: rows.length, hint, text };
};

test('the banner of a complete log counts every entry since the oldest day', () => {
  assert.equal(completeText([]), 'The log is complete: 0 entries, none missing or changed.');
  assert.equal(completeText(newestFirst({ entries: [LOG[0]] })), 'The log is complete: 1 entry since Sep 1, 2026, none missing or changed.');
  assert.equal(completeText(ALL), 'The log is complete: 8 entries since Sep 1, 2026, none missing or changed.');
  S.log = { entries: LOG, problems: [problem(2, 2, 'Entries are out of order.')], ok: false };
  S.logf = F();
  const { text } = shown(viewActivity());
  assert.match(text, /The log was changed outside the app\. Entries are missing, changed or unreadable/);
  assert.match(text, /shown below\. Entries are out of order\./, 'a problem that names entries itself is shown as it is');
});

test('"Show more" pages 200, 400, then all 450; any filter change goes back to 200', () => {
  const many = Array.from({ length: 450 }, (_, i) => entry(i + 1, 'invoice.edit', { target: String(i + 1) }));
  S.log = { entries: [...many, entry(451, 'signin')], problems: [], ok: true };
  S.logf = F({ kind: 'invoices' });
  S.logN = 200;
  assert.deepEqual(shown(viewActivity()).rows, 200);
  assert.equal(shown(viewActivity()).hint, '200 of 450 shown');
  ACTIONS['log-more'].run();
  assert.equal(shown(viewActivity()).rows, 400);
  assert.equal(shown(viewActivity()).hint, '400 of 450 shown');
  ACTIONS['log-more'].run();
  assert.deepEqual(shown(viewActivity()), { ...shown(viewActivity()), rows: 450, hint: null });

  const change = (el) => CHANGES.find(([t]) => t(el))[1](el);
  const input = (el) => INPUTS.find(([t]) => t(el))[1](el);
  S.view = 'activity';
  for (const [name, run] of [
    ['the Person filter', () => change({ dataset: { logf: 'who' }, value: 'p-ann' })],
    ['the What filter', () => change({ dataset: { logf: 'kind' }, value: 'invoices' })],
    ['the From day', () => change({ dataset: { logf: 'from' }, value: '2020-01-01' })],
    ['typing a search', () => input({ id: 'log-q', dataset: {}, value: 'edit' })],
    ['Clear', () => ACTIONS['log-clear'].run()],
  ]) {
    S.logN = 600;
    run();
    assert.equal(S.logN, 200, name);
  }
  assert.deepEqual(S.logf, F(), 'Clear resets every filter');
});

test('an empty log, filters that match nothing, and a log that could not be read', () => {
  S.logf = F();
  S.log = { entries: [], problems: [], ok: true };
  assert.match(shown(viewActivity()).text, /Nothing has been recorded yet\./);
  S.log = { entries: LOG, problems: [], ok: true };
  S.logf = F({ q: 'no such thing' });
  assert.match(shown(viewActivity()).text, /Nothing matches these filters\./);
  S.log = { entries: [], problems: [], ok: true, error: 'Only an admin can read the activity log.' };
  assert.match(shown(viewActivity()).text, /The activity log could not be read: Only an admin can read the activity log\./);
  S.log = null;
  assert.match(shown(viewActivity()).text, /Loading…/);
});
