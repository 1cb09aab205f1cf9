// The texts and form rules of the people who sign in: which issuers they see and what they can
// do (the Users page and the Data dialog both show these), the person form's draft and what it
// sends, and the temporary passwords admins hand out. Pure: no DOM, no commands.
import { E } from '../modules.js';
import { S } from '../state.js';

/**
 * The Issuers column: "All issuers" for admins and issuers "all"; else the names of the listed
 * issuers (one no longer loaded reads "an issuer that was deleted") joined by ", "; else
 * "No issuers yet".
 * @param {string} role
 * @param {"all" | string[] | unknown} issuers
 * @param {{id: string, name?: string}[]} [known] the loaded issuers
 */
export function accessText(role, issuers, known = S.issuers) {
  if (role === 'admin' || issuers === 'all') return 'All issuers';
  if (!Array.isArray(issuers) || issuers.length === 0) return 'No issuers yet';
  const list = Array.isArray(known) ? known : [];
  return issuers.map((id) => {
    const issuer = list.find((i) => i?.id === id);
    return issuer ? String(issuer.name ?? '') : 'an issuer that was deleted';
  }).join(', ');
}

/**
 * The Can column: "Everything" for admins; else what the role always allows, then the set rights
 * in form order, lower-cased. A viewer's list holds only the rights a viewer can use.
 * @param {string} role
 * @param {Record<string, unknown> | null | undefined} rights
 */
export function canText(role, rights) {
  if (role === 'admin') return 'Everything';
  const viewer = role === 'viewer';
  const has = rights && typeof rights === 'object' ? rights : {};
  const names = (viewer ? E.VIEWER_RIGHTS : E.RIGHT_ORDER).filter((r) => Object.hasOwn(has, r) && has[r] === true);
  return [
    viewer ? 'View invoices and download PDFs' : 'Make invoices and change drafts',
    ...names.map((r) => E.RIGHT_LABEL[r].toLowerCase()),
  ].join(', ');
}

/** The letters and digits of temporary passwords: none that reads like another (i, l, o, 0, 1). */
export const PASSWORD_ALPHABET = 'abcdefghjkmnpqrstuvwxyz23456789';

// 248 = 8 x 31: bytes from 248 up are skipped, so every character is equally likely.
const BYTE_LIMIT = 248;
const PASSWORD_LENGTH = 12;

const systemRandom = (bytes) => globalThis.crypto.getRandomValues(bytes);

/**
 * A temporary password of 12 characters of PASSWORD_ALPHABET in three groups of four joined by
 * "-" (14 characters). `fill` fills a byte array with random bytes (the webview's crypto source
 * unless a test passes its own).
 * @param {(bytes: Uint8Array) => void} [fill]
 */
export function tempPassword(fill = systemRandom) {
  let out = '';
  const bytes = new Uint8Array(16);
  while (out.length < PASSWORD_LENGTH) {
    fill(bytes);
    for (const b of bytes) {
      if (b >= BYTE_LIMIT) continue;
      out += PASSWORD_ALPHABET[b % PASSWORD_ALPHABET.length];
      if (out.length === PASSWORD_LENGTH) break;
    }
  }
  return `${out.slice(0, 4)}-${out.slice(4, 8)}-${out.slice(8, 12)}`;
}

const ownRights = (rights) => (rights && typeof rights === 'object' && !Array.isArray(rights) ? rights : {});

/**
 * The person form's draft: for an entry of vault_people (editing) or none (adding).
 * `issuers` are the loaded issuers; `meId` the signed-in person's id.
 */
export function personDraft(entry, issuers, meId) {
  if (!entry) {
    const list = Array.isArray(issuers) ? issuers : [];
    return {
      id: '', self: false, role: 'editor', all: false,
      issuers: list.length === 1 ? [list[0].id] : [], rights: E.defaultRights('editor'),
    };
  }
  const role = typeof entry.role === 'string' ? entry.role : '';
  const rights = E.defaultRights(role);
  const stored = ownRights(entry.rights);
  for (const r of E.RIGHTS) if (Object.hasOwn(stored, r) && typeof stored[r] === 'boolean') rights[r] = stored[r];
  return {
    id: String(entry.id ?? ''),
    self: entry.id === meId,
    role,
    all: role === 'admin' || entry.issuers === 'all',
    issuers: Array.isArray(entry.issuers) ? entry.issuers.filter((i) => typeof i === 'string') : [],
    rights,
  };
}

/**
 * What the person form sends, or the sentence that stops it. fields: name and password as typed
 * (password only when adding). A viewer is sent only the rights a viewer can use, whatever the
 * form still holds from an earlier role; an admin every right.
 * @returns {{error: string} | {args: object}}
 */
export function personArgs(draft, { name, password = '' }) {
  const adding = !draft.id;
  const trimmed = String(name ?? '').trim();
  if (!trimmed) return { error: 'Enter a name.' };
  const admin = draft.role === 'admin';
  if (!admin && !draft.all && draft.issuers.length === 0) {
    return { error: 'Choose at least one issuer, or all issuers.' };
  }
  const pw = String(password ?? '').trim();
  // Counted in characters, as the program counts them, not in UTF-16 units.
  if (adding && [...pw].length < 8) return { error: 'Use at least 8 characters for the temporary password.' };
  const rights = {};
  for (const r of E.RIGHTS) {
    const usable = draft.role !== 'viewer' || E.VIEWER_RIGHTS.includes(r);
    rights[r] = admin || (usable && draft.rights[r] === true);
  }
  const issuers = admin || draft.all ? 'all' : [...draft.issuers];
  const args = { name: trimmed, role: draft.role, issuers, rights };
  return { args: adding ? { ...args, password: pw } : { id: draft.id, ...args } };
}
