// Bringing imported records into the workspace: "add" keeps every record already there and
// appends the imported ones it does not have; "replace" takes the imported ones instead. A record
// is never changed on the way: a current one stays whole and an imported one is taken whole.

/** The collections merged, in the order they are merged and counted. */
export const MERGE_COLLECTIONS = Object.freeze(['issuers', 'clients', 'invoices', 'documents', 'persons', 'languages']);

const listOf = (v) => (Array.isArray(v) ? v : []);

// A language pack is known by its code, every other record by its id.
const keyOf = (collection, rec) => {
  const key = rec !== null && typeof rec === 'object' ? rec[collection === 'languages' ? 'code' : 'id'] : undefined;
  return typeof key === 'string' || typeof key === 'number' ? String(key) : '';
};

/** The invoice numbers that one issuer now uses more than once, each named once. */
function numberClashes(invoices) {
  const seen = new Set();
  const clashes = [];
  for (const inv of invoices) {
    const number = typeof inv?.number === 'string' ? inv.number : '';
    if (!number) continue;
    const key = JSON.stringify([String(inv.issuerId ?? ''), number]);
    if (seen.has(key)) {
      if (!clashes.includes(number)) clashes.push(number);
    } else {
      seen.add(key);
    }
  }
  return clashes;
}

/**
 * Merges imported data into the current data.
 * @param {object} current the workspace now: {issuers, clients, invoices, documents, persons, languages}
 * @param {object} imported the migrated data of the import, same shape
 * @param {'add'|'replace'} mode anything but "replace" adds
 * @returns {{data: object, added: object, kept: object, clashes: string[]}} added and kept count
 *   per collection; a record without a key, or whose key is there already, is kept out.
 */
export function mergeData(current, imported, mode) {
  const replace = mode === 'replace';
  const data = {};
  const added = {};
  const kept = {};
  for (const c of MERGE_COLLECTIONS) {
    const base = replace ? [] : [...listOf(current?.[c])];
    const keys = new Set(base.map((r) => keyOf(c, r)).filter(Boolean));
    let dropped = 0;
    for (const rec of listOf(imported?.[c])) {
      const key = keyOf(c, rec);
      if (!key || keys.has(key)) {
        dropped++;
        continue;
      }
      keys.add(key);
      base.push(rec);
    }
    data[c] = base;
    added[c] = base.length - (replace ? 0 : listOf(current?.[c]).length);
    kept[c] = dropped;
  }
  return { data, added, kept, clashes: numberClashes(data.invoices) };
}
