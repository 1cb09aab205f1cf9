// The Document types page's rules: the sections types are listed in and the note about types a
// language does not translate yet. Pure: the types, their shown text and users come in as arguments.
import { searchWords, tplMatches } from './template-library.js';

/** The sections of built-in types by their group, in the order the page shows them. */
export const DOC_GROUPS = Object.freeze([
  ['people', 'About people'], ['letters', 'Letters'], ['agreements', 'Agreements'], ['money', 'Money'], ['other', 'Other'],
]);
const GROUP_LABEL = Object.fromEntries(DOC_GROUPS);

/** A type's group: its own when the page knows it, else "other". */
export const docGroupOf = (t) => {
  const g = t?.meta?.document?.group;
  return typeof g === 'string' && Object.hasOwn(GROUP_LABEL, g) ? g : 'other';
};

/**
 * The sections of the page: "Your document types" (every type not built in), then the built-in
 * ones by group; only types matching the search; empty sections left out.
 * @param {object[]} types the library's document types, in the order they are listed
 * @param {string} q the search text
 * @param {{users: (t) => object[], shown: (t) => {type: string, description?: string}}} how
 *   users: the issuers that use a type; shown: its text in the language the page shows
 * @returns {{words: string[], sections: {id: string, title: string, list: object[]}[]}}
 */
export function docTypeSections(types, q, { users, shown }) {
  const words = searchWords(q);
  const found = types.filter((t) => {
    const s = shown(t);
    return tplMatches(t, words, users, [s.type, s.description, GROUP_LABEL[docGroupOf(t)]]);
  });
  const sections = [{ id: 'yours', title: 'Your document types', list: found.filter((t) => !t.builtin) }];
  for (const [id, title] of DOC_GROUPS) sections.push({ id, title, list: found.filter((t) => t.builtin && docGroupOf(t) === id) });
  return { words, sections: sections.filter((s) => s.list.length) };
}

/**
 * The start of the note about types that have no text in a language yet, or '' when there is
 * nothing to say (none such, or English).
 */
export function untranslatedText(lang, n, langName) {
  if (!n || !lang || lang === 'en') return '';
  return `${n}${n === 1 ? ' type has' : ' types have'} no ${langName} text yet, so ${n === 1 ? 'it is' : 'they are'} in English. `;
}
