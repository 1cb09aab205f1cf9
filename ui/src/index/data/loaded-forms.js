// The forms records were loaded in. A protected folder compares every record the page sends with
// the stored one and refuses, for a person without the right, each one that differs. A data file
// written by hand or by an older version holds records the page normalises as it loads them; sent
// back in their normal form they would count as changes nobody made, and such a person could never
// save. For the records whose normal form differs from the loaded one, this module keeps the
// loaded record and hands it back for saving while the page's record is still exactly what the
// load made of it. Pure: no page, no bridge; the caller says who is signed in.

/** The record lists whose loaded forms are kept, by id. */
const RECORD_LISTS = Object.freeze(['issuers', 'clients', 'invoices', 'documents', 'persons']);

const isObj = (v) => v !== null && typeof v === 'object' && !Array.isArray(v);

// Values JSON text leaves out of an object (and writes as null in a list).
const isSkipped = (v) => v === undefined || typeof v === 'function' || typeof v === 'symbol';

// A number that is not finite is written as null.
const asWritten = (v) => (typeof v === 'number' && !Number.isFinite(v) ? null : v);

/**
 * True when JSON.stringify writes a and b as the same text once the keys of every object are put
 * in one order: the stored side compares records that way, whatever order its keys come back in.
 * Runs once per loaded record, so it builds no text. Recursion ends at the shallower value.
 */
export function sameIgnoringKeyOrder(a, b) {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== 'object' || typeof b !== 'object') return asWritten(a) === asWritten(b);
  const list = Array.isArray(a);
  if (list !== Array.isArray(b)) return false;
  if (list) {
    if (a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) {
      const u = a[i];
      const v = b[i];
      if (u !== v && !sameIgnoringKeyOrder(isSkipped(u) ? null : u, isSkipped(v) ? null : v)) return false;
    }
    return true;
  }
  // Counting the written keys of both sides makes a key that b only inherits (a function, or the
  // prototype for "__proto__") a difference without asking whether each key is b's own.
  let count = 0;
  for (const key of Object.keys(a)) {
    const u = a[key];
    if (isSkipped(u)) continue;
    count++;
    const v = b[key];
    if (u !== v && (isSkipped(v) || !sameIgnoringKeyOrder(u, v))) return false;
  }
  for (const key of Object.keys(b)) if (!isSkipped(b[key])) count--;
  return count === 0;
}

/**
 * id -> {text, raw} for each record of the normalised list whose loaded record (same place among
 * the loaded list's objects, same non-empty text id) is written differently; null when none is.
 * An id found twice among them maps to null: which loaded form belongs to which is unknown.
 */
function differingRecords(loaded, normal) {
  if (!Array.isArray(loaded) || !Array.isArray(normal)) return null;
  const objects = loaded.filter(isObj);
  // Records the load made up or dropped (a version-1 company, for one) leave nothing to pair.
  if (objects.length !== normal.length) return null;
  let found = null;
  for (let i = 0; i < objects.length; i++) {
    const raw = objects[i];
    const rec = normal[i];
    const id = isObj(rec) ? rec.id : undefined;
    if (typeof id !== 'string' || id === '' || raw.id !== id || sameIgnoringKeyOrder(raw, rec)) continue;
    found ??= new Map();
    found.set(id, found.has(id) ? null : { text: JSON.stringify(rec), raw });
  }
  return found;
}

/**
 * A memory of loaded forms for one signed-in person.
 * remember(parsed, data, person): forgets, then keeps what differs between the parsed data file
 * and E.migrate's result; person is the id of whoever the forms are kept for, or null to keep
 * nothing (an admin, a plain folder). A loaded record the result took over as it was is the same
 * object on both sides and passes at once; the loaded records kept are those the result replaced,
 * which nothing else holds or changes.
 * storedForms(data, person): the data to save, with each record whose text is still the
 * remembered normal text replaced by its loaded form; the data itself when nothing applies.
 * Another person (or none, after locking) than the one remembered for forgets it all.
 * forget(): drops everything.
 */
export function formMemory() {
  let owner = null;
  let lists = null; // list name -> Map of id -> {text, raw} | null
  let languages = null; // {text, raw}: the language packs are saved as one value

  function forget() {
    owner = null;
    lists = null;
    languages = null;
  }

  function remember(parsed, data, person) {
    forget();
    if (typeof person !== 'string' || person === '' || !isObj(parsed) || !isObj(data)) return;
    const found = {};
    let any = false;
    for (const name of RECORD_LISTS) {
      const differing = differingRecords(parsed[name], data[name]);
      if (differing) {
        found[name] = differing;
        any = true;
      }
    }
    // A missing list is stored as missing and compared as an empty one; other non-lists cannot be
    // sent back as they were.
    const packs = parsed.languages === undefined ? [] : parsed.languages;
    const packsDiffer = Array.isArray(packs) && Array.isArray(data.languages) && !sameIgnoringKeyOrder(packs, data.languages);
    if (!any && !packsDiffer) return;
    owner = person;
    lists = found;
    if (packsDiffer) languages = { text: JSON.stringify(data.languages), raw: packs };
  }

  function storedForms(data, person) {
    if (owner === null) return data;
    if (person !== owner) {
      forget();
      return data;
    }
    const out = { ...data };
    for (const [name, byId] of Object.entries(lists)) {
      if (!Array.isArray(data[name])) continue;
      out[name] = data[name].map((rec) => {
        const kept = isObj(rec) && typeof rec.id === 'string' ? byId.get(rec.id) : undefined;
        return kept && JSON.stringify(rec) === kept.text ? kept.raw : rec;
      });
    }
    if (languages && JSON.stringify(data.languages) === languages.text) out.languages = languages.raw;
    return out;
  }

  /** How many loaded forms are kept, for tests and measurements. */
  function size() {
    let n = languages ? 1 : 0;
    for (const byId of Object.values(lists ?? {})) n += byId.size;
    return n;
  }

  return { remember, storedForms, forget, size };
}

/**
 * The id of the person whose saves send records in their loaded form, from the page's vault
 * status: someone signed in to a protected folder who is not an admin; null for anyone else.
 */
export function loadedFormsOwner(vault) {
  const me = vault?.protected ? vault.me : null;
  return isObj(me) && me.admin !== true && typeof me.id === 'string' && me.id !== '' ? me.id : null;
}

/** The page's one memory: filled by each load, used by each save. */
export const loadedForms = formMemory();
