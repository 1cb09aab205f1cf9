// The Activity page: the activity log of a protected folder with its chain check, filters and
// paging. The rows and the banner lines are worked out by the pure functions below (no DOM), so
// they can be checked without a page; viewActivity only draws them.
import { html } from '../../rules/html.js';
import { iso, pad } from '../../rules/helpers.js';
import { E } from '../../modules.js';
import { S } from '../../state.js';
import { emptyCard, icon, loadingCard, notes, pageHead } from '../../shell/view-parts.js';

/** How many more rows "Show more" adds, and how many show at first. */
export const LOG_PAGE = 200;

/** How many problems the banner of a damaged log lists before counting the rest. */
export const BANNER_PROBLEMS = 8;

const obj = (v) => (v && typeof v === 'object' && !Array.isArray(v) ? v : {});
const str = (v) => (typeof v === 'string' ? v : '');
const list = (v) => (Array.isArray(v) ? v : []);

const timeOf = (entry) => {
  const t = obj(entry).t;
  return typeof t === 'number' && Number.isFinite(t) ? new Date(t * 1000) : null;
};

/** The entry's local day (year-month-day), "" without a time. */
export const dayOf = (entry) => {
  const d = timeOf(entry);
  return d ? iso(d) : '';
};

/** "Sep 28, 2026, 14:05" in local time. */
export const whenOf = (entry) => {
  const d = timeOf(entry);
  return d ? `${E.fmtDate(iso(d))}, ${pad(d.getHours())}:${pad(d.getMinutes())}` : '';
};

const userOf = (entry) => obj(obj(entry).user);

/** Who acted: the name written in the entry, else the id, else "Someone". */
export const whoOf = (entry) => str(userOf(entry).name) || str(userOf(entry).id) || 'Someone';

/** The log's entries, newest first. */
export const newestFirst = (log) => list(obj(log).entries).filter((e) => e && typeof e === 'object').slice().reverse();

/** The Person filter's choices: each user id once, with the first name it has, newest first. */
export function logPeople(all) {
  const seen = new Map();
  for (const e of all) {
    const id = str(userOf(e).id);
    if (id && !seen.has(id)) seen.set(id, str(userOf(e).name) || id);
  }
  return [...seen];
}

/** Names for describeLog: a template is named only while it is loaded. */
export const logNames = (templates) => ({
  template: (id) => templates.find((t) => t.id === id)?.meta?.name || '',
});

/**
 * The rows that match the filters f ({who, kind, from, to, q}), each {entry, what, who, day},
 * newest first.
 */
export function logRows(all, f, names) {
  const rows = [];
  for (const entry of all) {
    if (f.who && str(userOf(entry).id) !== f.who) continue;
    if (!E.logIn(entry, f.kind || 'all')) continue;
    const day = dayOf(entry);
    if (f.from && day < f.from) continue;
    if (f.to && day > f.to) continue;
    rows.push({ entry, day, what: E.describeLog(entry, names), who: whoOf(entry) });
  }
  const q = str(f.q).trim().toLowerCase();
  if (!q) return rows;
  return rows.filter((r) => `${r.what} ${r.who} ${str(obj(r.entry.detail).issuer)}`.toLowerCase().includes(q));
}

/** The lines under the banner of a damaged log: the first problems, then how many more. */
export function problemLines(problems) {
  const lines = problems.slice(0, BANNER_PROBLEMS).map((p) => {
    const text = str(obj(p).problem);
    if (text.startsWith('Entries')) return text;
    const seq = obj(p).seq;
    const where = typeof seq === 'number' && seq !== 0 ? `Entry ${seq}` : `Line ${obj(p).line}`;
    return `${where}: ${text}`;
  });
  if (problems.length > BANNER_PROBLEMS) lines.push(`…and ${problems.length - BANNER_PROBLEMS} more.`);
  return lines;
}

/** The banner's text of a complete log. */
export function completeText(all) {
  const n = all.length;
  const oldest = all[n - 1];
  const since = oldest && dayOf(oldest) ? ` since ${E.fmtDate(dayOf(oldest))}` : '';
  return `The log is complete: ${n} ${n === 1 ? 'entry' : 'entries'}${since}, none missing or changed.`;
}

const filtered = (f) => Boolean(f.who || (f.kind && f.kind !== 'all') || f.from || f.to || str(f.q));

const BOLD = new Set(['signin.failed', 'keys.replace.failed']);
const isBold = (entry) => E.logKind(entry) === 'refused' || BOLD.has(str(entry.action));

function banner(log, all) {
  const problems = list(log.problems);
  if (log.ok !== false && problems.length === 0) {
    return html`<div class="note good" id="log-banner">${icon('shield-check')}<span>${completeText(all)}</span></div>`;
  }
  return html`<div class="note" role="alert" id="log-banner">${icon('triangle-alert')}<div><p><b>The log was changed outside the app.</b> Entries are missing, changed or unreadable, so someone with access to the data folder edited the file. What can still be read is shown below.</p>
    <ul class="log-problems">${problemLines(problems).map((l) => html`<li>${l}</li>`)}</ul></div></div>`;
}

function filterBar(all, f) {
  const sel = (on) => (on ? html` selected` : '');
  return html`<div class="log-bar">
    <label class="log-f">Person<select id="log-who" data-logf="who"><option value=""${sel(!f.who)}>Everyone</option>${logPeople(all).map(([id, name]) => html`<option value="${id}"${sel(f.who === id)}>${name}</option>`)}</select></label>
    <label class="log-f">What<select id="log-kind" data-logf="kind">${Object.entries(E.LOG_KINDS).map(([k, label]) => html`<option value="${k}"${sel((f.kind || 'all') === k)}>${label}</option>`)}</select></label>
    <label class="log-f">From<input type="date" id="log-from" data-logf="from" value="${f.from}"></label>
    <label class="log-f">To<input type="date" id="log-to" data-logf="to" value="${f.to}"></label>
    <input type="search" id="log-q" value="${f.q}" placeholder="Search: invoice number, client, person" aria-label="Search the activity log">
    ${filtered(f) && html`<button type="button" class="btn small" data-act="log-clear">${icon('x')}Clear</button>`}
  </div>`;
}

function rowMarkup(r) {
  const issuer = str(obj(r.entry.detail).issuer);
  const what = isBold(r.entry) ? html`<b>${r.what}</b>` : r.what;
  return html`<tr><td class="when">${whenOf(r.entry)}</td><td>${r.who}</td><td class="wrap">${what}${issuer && ` · ${issuer}`}</td></tr>`;
}

export function viewActivity() {
  const head = pageHead('Activity', '', html`<button type="button" class="btn" data-act="log-refresh">${icon('refresh-cw')}Refresh</button>`);
  const log = S.log;
  if (!log || typeof log !== 'object') return html`${notes()}${head}${loadingCard()}`;
  if (log.error) {
    return html`${notes()}${head}<div class="note" role="alert">${icon('triangle-alert')}<span>The activity log could not be read: ${log.error}</span></div>`;
  }
  const all = newestFirst(log);
  const rows = logRows(all, S.logf, logNames(S.templates));
  let body;
  if (!rows.length) body = emptyCard(all.length ? 'Nothing matches these filters.' : 'Nothing has been recorded yet.', '');
  else {
    const shown = rows.slice(0, S.logN);
    body = html`<div class="card"><div class="scroll"><table class="table log">
      <thead><tr><th>When</th><th>Who</th><th>What</th></tr></thead>
      <tbody>${shown.map(rowMarkup)}</tbody></table></div></div>
      ${rows.length > shown.length && html`<div class="log-more"><button type="button" class="btn" data-act="log-more">Show more</button><span class="hint">${S.logN} of ${rows.length} shown</span></div>`}`;
  }
  return html`${notes()}${head}${banner(log, all)}${filterBar(all, S.logf)}${body}`;
}
