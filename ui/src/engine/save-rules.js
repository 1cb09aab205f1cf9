// What a save in a protected data folder may change, record by record: the one statement of the
// rule the native protected save enforces (it keeps the stored record and names it in "kept"
// when the person lacks the need). The shared table tests/fixtures/rights/save-rules.json runs
// through this function and through the native save, so the two cannot drift apart.

import { hasOwn, isObj, own } from './text.js';

// What an invoice says beyond being paid or sent: a change outside these keys is an edit.
const PAYMENT_KEYS = new Set(['status', 'paidOn', 'sentOn', 'updatedAt']);

const textOf = (record, key) => {
  const value = own(record, key);
  return typeof value === 'string' ? value : '';
};

// True when a and b would be written as the same canonical JSON text: object keys in any order,
// own keys only; keys in skip are left out at the top level.
function sameText(a, b, skip = null) {
  if (a === null || typeof a !== 'object' || b === null || typeof b !== 'object') return Object.is(a, b);
  if (Array.isArray(a) || Array.isArray(b)) {
    if (!Array.isArray(a) || !Array.isArray(b) || a.length !== b.length) return false;
    return a.every((value, i) => sameText(value, b[i]));
  }
  const keys = (o) => Object.keys(o).filter((k) => !skip?.has(k)).sort();
  const ka = keys(a);
  const kb = keys(b);
  return ka.length === kb.length && ka.every((k, i) => k === kb[i] && sameText(a[k], b[k]));
}

function invoiceNeed(stored, saved, moved) {
  if (saved == null) return 'deleteInvoices';
  if (textOf(stored, 'status') !== 'draft') {
    const paymentOnly = !moved && textOf(saved, 'status') !== 'draft' && sameText(stored, saved, PAYMENT_KEYS);
    if (!paymentOnly) return 'editIssued';
  }
  return textOf(stored, 'sentOn') !== textOf(saved, 'sentOn') ? 'sendInvoices' : '';
}

function documentNeed(stored, saved, moved) {
  if (saved == null) return 'deleteInvoices';
  const final = textOf(stored, 'status') === 'final';
  return final && (moved || !sameText(stored, saved)) ? 'editIssued' : '';
}

const RULES = Object.freeze({
  invoice: invoiceNeed,
  document: documentNeed,
  client: (stored, saved) => (saved != null && sameText(stored, saved) ? '' : 'manageClients'),
  person: (stored, saved, moved) => (saved != null && !moved && sameText(stored, saved) ? '' : 'manageClients'),
  issuer: (stored, saved) => {
    if (saved == null) return 'admin';
    return sameText(stored, saved) ? '' : 'manageIssuers';
  },
});

/** The record kinds saveNeed knows: the workspace's lists, an issuer's details, the languages. */
export const SAVE_KINDS = Object.freeze([...Object.keys(RULES), 'languages']);

/**
 * What saving one change asks of the signed-in person in a protected folder: '' when anyone who
 * may write may make it, 'admin' when only an admin may (adding or removing an issuer), else the
 * name of the right it needs.
 *
 * kind: one of SAVE_KINDS. stored: the record as last saved; null or undefined when there was
 * none (a new record), or, for 'languages', the stored list (none counts as an empty list).
 * saved: the record to be saved; null or undefined when it is deleted ('languages': no list).
 * moved: true when the record goes to another issuer than the one it was stored under.
 *
 * Invoices: deleting needs deleteInvoices; changing an issued or paid invoice beyond its status,
 * paid and sent days (or making it a draft again, or moving it) needs editIssued; changing the
 * sent day needs sendInvoices. Documents: deleting needs deleteInvoices; changing or moving a
 * final one needs editIssued. Clients and people: changing, deleting or (people) moving one needs
 * manageClients. Issuer details: manageIssuers. Languages: manageTemplates. Records are compared
 * as their JSON text would be (own keys in any order). Never throws; an unknown kind needs ''.
 */
export function saveNeed(kind, stored, saved, moved = false) {
  if (kind === 'languages') {
    const list = (v) => (v == null ? [] : v);
    return sameText(list(stored), list(saved)) ? '' : 'manageTemplates';
  }
  if (!hasOwn(RULES, kind)) return '';
  if (!isObj(stored)) return kind === 'issuer' ? 'admin' : '';
  return RULES[kind](stored, isObj(saved) ? saved : null, moved === true);
}

/** record with what it says changed, as any edit in an editor changes it. */
export const edited = (record) => ({ ...(isObj(record) ? record : {}), '(edited)': true });
