// What the issuer page and the client form store: their drafts cleaned for saving, and why an
// issuer with records is kept. Pure: the screens show the sentences and do the saving.
import { clone } from './helpers.js';
import { E } from '../modules.js';

const DEFAULT_FORMAT = '{n}-{yyyy}';

const ISSUER_TRIMMED = Object.freeze([
  'name', 'street', 'city', 'postalCode', 'region', 'country', 'taxId', 'regNo', 'duns', 'phone',
  'email', 'website', 'wordmark', 'tagline', 'thanks', 'numberFormat', 'emailSubject',
]);

const CLIENT_TRIMMED = Object.freeze([
  'name', 'contact', 'street', 'city', 'postalCode', 'region', 'country', 'taxId', 'regNo', 'duns',
  'email', 'phone', 'notes',
]);

const text = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));

/** Identifier rows trimmed; rows without a value are dropped. */
export const cleanIds = (ids) =>
  (Array.isArray(ids) ? ids : [])
    .map((e) => ({ label: text(e?.label).trim(), value: text(e?.value).trim() }))
    .filter((e) => e.value !== '');

/** A start language from a form: an empty choice means English, which is stored as no language. */
function cleanLanguage(rec) {
  if (!rec.language || rec.language === 'en') delete rec.language;
}

/**
 * The issuer a save stores, or the sentence that stops the save. Texts are trimmed, the message
 * loses its trailing white space, the tax rate is read as a number, payment days become a whole
 * number of at least 0, and an empty number format becomes "{n}-{yyyy}".
 */
export function cleanIssuer(draft) {
  const id = draft?.id || null;
  const iss = E.normIssuer(clone(draft ?? {}));
  for (const key of ISSUER_TRIMMED) iss[key] = text(iss[key]).trim();
  iss.emailBody = text(iss.emailBody).replace(/\s+$/, '');
  iss.ids = cleanIds(iss.ids);
  for (const key of Object.keys(iss.bank)) iss.bank[key] = text(iss.bank[key]).trim();
  iss.taxRate = E.num(iss.taxRate);
  iss.termsDays = Math.max(0, Math.round(E.num(iss.termsDays)));
  if (!iss.numberFormat) iss.numberFormat = DEFAULT_FORMAT;
  cleanLanguage(iss);
  if (id) iss.id = id;
  else delete iss.id;
  if (!iss.name) return { error: 'Add the issuer name.' };
  if (!iss.numberFormat.includes('{n}')) return { error: 'The number format needs {n} for the running number.' };
  return { issuer: iss };
}

/** The client a save stores (null when it has no name): texts trimmed, identifiers without value dropped. */
export function cleanClient(draft) {
  const id = draft?.id || null;
  const c = E.normClient(clone(draft ?? {}));
  for (const key of CLIENT_TRIMMED) c[key] = text(c[key]).trim();
  c.ids = cleanIds(c.ids);
  cleanLanguage(c);
  if (id) c.id = id;
  else delete c.id;
  return c.name ? c : null;
}

const counted = (n, one, many) => `${n} ${n === 1 ? one : many}`;

/**
 * Why an issuer cannot be deleted, or "" when nothing needs it: it still has invoices,
 * documents or persons in People.
 */
export function issuerKeptReason(S, issuer) {
  const count = (list) => list.filter((r) => r.issuerId === issuer.id).length;
  const parts = [];
  const inv = count(S.invoices);
  const docs = count(S.documents);
  const persons = count(S.persons);
  if (inv) parts.push(counted(inv, 'invoice', 'invoices'));
  if (docs) parts.push(counted(docs, 'document', 'documents'));
  if (persons) parts.push(`${counted(persons, 'person', 'persons')} in People`);
  if (!parts.length) return '';
  return `${issuer.name || 'This issuer'} has ${parts.join(', ')}, so it is kept to keep those records complete.`;
}
