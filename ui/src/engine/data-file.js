// The text of the workspace data file as the page writes it.

/** The keys of the data file, in the order they are written. */
export const DATA_KEYS = Object.freeze([
  'version', 'issuers', 'clients', 'invoices', 'documents', 'persons', 'languages',
]);

/**
 * The data file text of a workspace: version 2 and the six collections in this order (a missing
 * one as an empty list), with two-space indentation. Other keys, such as `migrated`, are left out.
 */
export function dataFileText(data) {
  const src = data !== null && typeof data === 'object' ? data : {};
  const out = { version: 2 };
  for (const key of DATA_KEYS.slice(1)) out[key] = Array.isArray(src[key]) ? src[key] : [];
  return JSON.stringify(out, null, 2);
}
