// The template library's rules: search words, what a template matches, the kinds, filters and
// sections of the Templates page, and the facts line of a card. Pure: templates and the issuers
// that use them come in as arguments.

/** Categories of built-in templates, in the order the page shows them; others are "Other". */
export const TPL_GROUPS = Object.freeze([
  ['business', 'Business'], ['elegant', 'Elegant'], ['expressive', 'Expressive'], ['technical', 'Technical'],
]);
const GROUP_LABEL = Object.fromEntries([...TPL_GROUPS, ['other', 'Other']]);

export const groupOf = (t) => (GROUP_LABEL[t.meta?.category] && t.meta.category !== 'other' ? t.meta.category : 'other');

/** The search text split into lower-case words. */
export const searchWords = (q) => String(q ?? '').toLowerCase().split(/\s+/).filter(Boolean);

/** "Made of blocks" when the package holds builder.json, else hand-written code. */
export const kindOf = (t) => (t.files && Object.hasOwn(t.files, 'builder.json') ? 'blocks' : 'code');

/**
 * Whether every word occurs in what is known about the template; users(t) names the issuers using
 * it, extra holds further texts shown for it (a document type's translated name, its group).
 */
export function tplMatches(t, words, users = () => [], extra = []) {
  if (!words.length) return true;
  const m = t.meta ?? {};
  const hay = [
    m.name, m.description, m.author, m.category, m.category && GROUP_LABEL[m.category], m.forkedFrom?.name,
    t.builtin ? 'built-in' : 'yours own copy', ...users(t).map((i) => i.name), ...extra,
  ].filter(Boolean).join(' ').toLowerCase();
  return words.every((w) => hay.includes(w));
}

/** "Built-in" or "Version x", "by author", "forked from name version", joined by " · ". */
export function tplFacts(t) {
  const m = t.meta ?? {};
  const parts = [t.builtin ? 'Built-in' : `Version ${m.version ?? ''}`];
  if (m.author) parts.push(`by ${m.author}`);
  if (m.forkedFrom?.name) parts.push(`forked from ${m.forkedFrom.name} ${m.forkedFrom.version ?? ''}`.trim());
  return parts.join(' · ');
}

/** "Used by " and the names of the issuers that use it, or "Not used by any issuer". */
export const tplUsed = (issuers) => (issuers.length ? `Used by ${issuers.map((i) => i.name).join(', ')}` : 'Not used by any issuer');

const FILTERS = ['all', 'used', 'yours', ...TPL_GROUPS.map(([id]) => id), 'other'];
const CHIP_LABEL = { all: 'All', used: 'In use', yours: 'Yours', ...GROUP_LABEL };

/**
 * What the Templates page shows: the invoice designs (isDoc(t) false) of the chosen kind that
 * match the search, the chips with their counts, the sections of the chosen filter and the number
 * of matches in the other kind.
 * @returns {{kind, filter, words, counts: {code, blocks}, chips: [{id, label, n}], sections: [{id, title, list}], other: number}}
 */
export function libraryPage(templates, { kind, filter, q }, { isDoc, users }) {
  const words = searchWords(q);
  const k = kind === 'blocks' ? 'blocks' : 'code';
  const matching = templates.filter((t) => !isDoc(t) && tplMatches(t, words, users));
  const ofKind = (x) => matching.filter((t) => kindOf(t) === x);
  const found = ofKind(k);
  const lists = {
    all: found,
    used: found.filter((t) => users(t).length > 0),
    yours: found.filter((t) => !t.builtin),
  };
  for (const id of [...TPL_GROUPS.map(([g]) => g), 'other']) lists[id] = found.filter((t) => t.builtin && groupOf(t) === id);
  const f = FILTERS.includes(filter) ? filter : 'all';
  const chips = FILTERS.filter((id) => id === 'all' || id === f || lists[id].length)
    .map((id) => ({ id, label: CHIP_LABEL[id], n: lists[id].length }));
  let sections;
  if (f === 'all') {
    sections = [{ id: 'yours', title: 'Your templates', list: lists.yours }]
      .concat([...TPL_GROUPS, ['other', 'Other']].map(([id, title]) => ({ id, title, list: lists[id] })));
  } else if (f === 'used') sections = [{ id: 'used', title: 'In use', list: lists.used }];
  else if (f === 'yours') sections = [{ id: 'yours', title: 'Your templates', list: lists.yours }];
  else sections = [{ id: f, title: GROUP_LABEL[f], list: lists[f] }];
  return {
    kind: k, filter: f, words,
    counts: { code: ofKind('code').length, blocks: ofKind('blocks').length },
    chips,
    sections: sections.filter((s) => s.list.length),
    other: ofKind(k === 'code' ? 'blocks' : 'code').length,
  };
}

/** Bytes as "12 B", "3 KB" or "1.2 MB". */
export const kb = (n) => (n < 1024 ? `${n} B` : n < 1048576 ? `${Math.floor(n / 1024)} KB` : `${(n / 1048576).toFixed(1)} MB`);

/**
 * Where an added file goes in a package: fonts (ttf, otf) under fonts/, everything else under
 * assets/, with every run of characters other than letters, digits, "_", "." and "-" as "-".
 */
export const addedPath = (name) => `${/\.(ttf|otf)$/i.test(name) ? 'fonts' : 'assets'}/${String(name).replace(/[^A-Za-z0-9_.-]+/g, '-')}`;
