// The People list's rules: what a person form stores, the search, the documents that name a
// person, and the question before a person is deleted. Pure: the screen shows and saves.
import { clone } from './helpers.js';
import { countText } from './media-rules.js';
import { cleanIds } from './party-rules.js';
import { E } from '../modules.js';

const PERSON_TRIMMED = Object.freeze([
  'name', 'position', 'idNo', 'street', 'city', 'postalCode', 'region', 'country', 'taxId', 'regNo',
  'duns', 'email', 'phone', 'notes', 'issuerId',
]);

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));

function trimI18n(i18n) {
  if (!i18n || typeof i18n !== 'object') return;
  for (const entry of Object.values(i18n)) {
    if (!entry || typeof entry !== 'object') continue;
    for (const [key, v] of Object.entries(entry)) if (typeof v === 'string') entry[key] = v.trim();
  }
}

/**
 * The person a save stores: every text trimmed, identifiers without a value dropped. Null when it
 * has no name (only blanks count as none).
 */
export function cleanPerson(draft) {
  const id = draft?.id || null;
  const p = E.normPerson(clone(draft ?? {}));
  for (const key of PERSON_TRIMMED) p[key] = text(p[key]).trim();
  p.ids = cleanIds(p.ids);
  trimI18n(p.i18n);
  if (!p.language || p.language === 'en') delete p.language;
  if (id) p.id = id;
  else delete p.id;
  return p.name ? p : null;
}

/** Whether every word of the query occurs in the person's name, position, personal number, email or address. */
export function personMatches(p, q) {
  const words = text(q).toLowerCase().split(/\s+/).filter(Boolean);
  if (!words.length) return true;
  const hay = [p.name, p.position, p.idNo, p.email, ...E.addressLines(p)].map(text).join(' ').toLowerCase();
  return words.every((w) => hay.includes(w));
}

/** Whether a document names the person in one of its person fields. */
export const namesPerson = (doc, id) =>
  Object.values(doc?.fields ?? {}).some((v) => v && typeof v === 'object' && v.kind === 'person' && v.ref === id);

/** The documents that name the person, by reference. */
export const personDocs = (documents, id) => documents.filter((d) => namesPerson(d, id));

/** The question's text before deleting a person that n documents name. */
export function deletePersonText(name, n) {
  if (!n) return 'Their details are removed from People.';
  return `${countText(n, 'document')} name ${name || 'them'}; they keep the details they were made with.`;
}

/** People sorted by name with the locale's comparison. */
export const byName = (a, b) => text(a.name).localeCompare(text(b.name));
