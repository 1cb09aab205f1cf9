// Bringing a loaded data file of any older shape up to version 2. The argument is never
// changed: every record of the result is a new object, unless the caller hands the parsed data
// over (`owned`), when records already in their normal form are kept as they are: a large
// current workspace then loads without copying every record.

import { LANG_RE, normPacks } from './language.js';
import { normDocument, OLD_DOC_TYPE_RE } from './normalise-document.js';
import { normIssuer } from './normalise-issuer.js';
import { normClient } from './normalise-party.js';
import { normPerson } from './normalise-person.js';
import { clientSnapshot, issuerSnapshot } from './snapshots.js';
import { cleanJson, copyOver, hasOwn, isCleanJson, isObj, isUnsafeKey, sameJson, text } from './text.js';

const listOf = (v) => (Array.isArray(v) ? v : []);

// Entries that are not objects carry no record. They are dropped rather than turned into blank
// records: a blank issuer made from a stray null would become the first issuer and take over
// every invoice, document and person that names none.
const objectsOf = (v) => listOf(v).filter(isObj);

/** How many documents used each document type id, as stored. */
function typeUsage(documents) {
  const usage = new Map();
  for (const d of documents) {
    if (!isObj(d)) continue;
    const id = text(d.typeId);
    usage.set(id, (usage.get(id) || 0) + 1);
  }
  return usage;
}

/**
 * Joins the keys of an object that name one built-in document type per language into the
 * type's one id. A key that already is the plain id wins; among older keys the one whose type
 * the most documents used wins, and on a tie the earlier key.
 */
function joinOldTypeKeys(obj, usage) {
  const keys = Object.keys(obj);
  if (!keys.some((k) => OLD_DOC_TYPE_RE.test(k))) return obj;
  const chosen = new Map();
  for (const key of keys) {
    const m = OLD_DOC_TYPE_RE.exec(key);
    const cand = { value: obj[key], plain: !m, uses: m ? usage.get(key) || 0 : 0 };
    const base = m ? m[1] : key;
    const cur = chosen.get(base);
    const wins = !cur || (cand.plain && !cur.plain) || (!cand.plain && !cur.plain && cand.uses > cur.uses);
    if (wins) chosen.set(base, cand); // a Map keeps the place of the first key of each base
  }
  const out = {};
  for (const [base, cand] of chosen) out[base] = cand.value;
  return out;
}

function joinIssuerTypeKeys(iss, usage) {
  if (isObj(iss.docNumbers)) iss.docNumbers = joinOldTypeKeys(iss.docNumbers, usage);
  if (isObj(iss.template.custom)) iss.template.custom = joinOldTypeKeys(iss.template.custom, usage);
}

/** The issuers of the file, or the one issuer made from a version-1 company. */
function migrateIssuers(raw) {
  const issuers = objectsOf(raw.issuers).map((x) => normIssuer(x));
  if (issuers.length === 0 && isObj(raw.company)) {
    return { issuers: [normIssuer(copyOver({ id: 'issuer-1' }, raw.company), true)], migrated: true };
  }
  return { issuers, migrated: false };
}

/** An invoice with its issuer and client snapshots made again; amounts are kept as stored. */
function migrateInvoice(src, first, issuerById) {
  const out = {};
  for (const key of Object.keys(src)) {
    if (isUnsafeKey(key) || src[key] === undefined) continue;
    // The snapshots are made again below; a placeholder keeps their place among the keys.
    out[key] = key === 'issuer' || key === 'client' ? null : cleanJson(src[key], 1);
  }
  if (!out.issuerId && first) out.issuerId = first;
  if (isObj(src.issuer)) out.issuer = issuerSnapshot(src.issuer);
  else if (issuerById.has(out.issuerId)) out.issuer = issuerSnapshot(issuerById.get(out.issuerId));
  else delete out.issuer;
  out.client = clientSnapshot(src.client);
  if (!(typeof out.language === 'string' && LANG_RE.test(out.language))) delete out.language;
  return out;
}

const SNAPSHOTS_KEPT_PER_NAME = 8;

/**
 * A test of whether a snapshot is already what make would give for it. Invoices repeat the
 * same few snapshots, so each answer is remembered (a few per name) and a later snapshot equal
 * to one answered gets the same answer without being made again: make reads nothing but the
 * keys, their order and the values.
 */
function normalSnapshotTest(make) {
  const seen = new Map(); // name -> [{ snap, normal }]
  return (snap) => {
    const name = typeof snap.name === 'string' ? snap.name : '';
    let known = seen.get(name);
    const hit = known?.find((k) => sameJson(snap, k.snap));
    if (hit) return hit.normal;
    const normal = sameJson(snap, make(snap));
    if (!known) seen.set(name, (known = []));
    if (known.length < SNAPSHOTS_KEPT_PER_NAME) known.push({ snap, normal });
    return normal;
  };
}

/**
 * Whether migrateInvoice would give src back unchanged, keys in the same order: every value
 * copies as it is, the issuer id and language need no change, and both snapshots are present
 * and already what they would be made again as.
 */
function isNormalInvoice(src, first, issuerById, tests) {
  if (Object.getPrototypeOf(src) !== Object.prototype) return false;
  if (!src.issuerId && first) return false;
  if (hasOwn(src, 'language') && !(typeof src.language === 'string' && LANG_RE.test(src.language))) return false;
  if (isObj(src.issuer)) {
    if (!tests.issuer(src.issuer)) return false;
  } else if (hasOwn(src, 'issuer') || issuerById.has(src.issuerId)) {
    return false;
  }
  if (!(hasOwn(src, 'client') && isObj(src.client) && tests.client(src.client))) return false;
  for (const key of Object.keys(src)) {
    if (key === 'issuer' || key === 'client') continue;
    if (isUnsafeKey(key) || !isCleanJson(src[key], 1)) return false;
  }
  return true;
}

/** Documents and persons: objects only, each given the first issuer when it names none. */
function ownedRecords(list, first, norm, keep) {
  return objectsOf(list).map((x) => keep(x, norm(!x.issuerId && first ? { ...x, issuerId: first } : x)));
}

/** The record as given when its normal form repeats it exactly, else the normal form. */
const keepSame = (src, normal) => (sameJson(src, normal) ? src : normal);
const keepNormal = (src, normal) => normal;

/**
 * The version-2 data file made from the parsed JSON of a data file of any version, plus
 * `migrated` (true for a version-1 file), which is never written back.
 * `owned`: raw is a fresh parse result the caller hands over; records of clients, invoices,
 * documents and persons already in normal form (equal to what they would be made again as,
 * key order included) are then part of the result as the same objects, so a change to the
 * result's records shows in raw too. raw itself is still never changed by migrate.
 * Throws "Invoice N in the data file is empty." for an invoice entry that is null.
 */
export function migrate(raw, { owned = false } = {}) {
  const keep = owned ? keepSame : keepNormal;
  const src = isObj(raw) ? raw : {};
  const { issuers, migrated } = migrateIssuers(src);
  // Joined before the invoices freeze their issuers, so snapshots and issuers agree.
  const usage = typeUsage(listOf(src.documents));
  for (const iss of issuers) joinIssuerTypeKeys(iss, usage);
  const first = issuers.length ? issuers[0].id : '';
  const issuerById = new Map();
  for (const iss of issuers) if (!issuerById.has(iss.id)) issuerById.set(iss.id, iss);
  const rawInvoices = listOf(src.invoices);
  const empty = rawInvoices.indexOf(null);
  if (empty >= 0) throw new Error(`Invoice ${empty + 1} in the data file is empty.`);
  const tests = { issuer: normalSnapshotTest(issuerSnapshot), client: normalSnapshotTest(clientSnapshot) };
  const invoices = rawInvoices.filter(isObj).map((inv) =>
    owned && isNormalInvoice(inv, first, issuerById, tests) ? inv : migrateInvoice(inv, first, issuerById));
  return {
    version: 2,
    issuers,
    clients: objectsOf(src.clients).map((x) => keep(x, normClient(x))),
    invoices,
    documents: ownedRecords(src.documents, first, normDocument, keep),
    persons: ownedRecords(src.persons, first, normPerson, keep),
    languages: normPacks(src.languages),
    migrated,
  };
}
