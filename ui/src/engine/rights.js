// Roles, rights and what every button needs in a protected data folder. The page only decides
// what it offers here; the native side checks every command and every saved record again, so
// the names, their order and each role's defaults below must stay identical to the native
// rights code (src/vault). Nothing here reads the page's state: callers pass the profile.

import { edited, saveNeed } from './save-rules.js';
import { hasOwn, isObj, own } from './text.js';

/** The eight rights, in the order both sides build and list a rights object. */
export const RIGHTS = Object.freeze([
  'deleteInvoices',
  'editIssued',
  'manageClients',
  'manageIssuers',
  'manageTemplates',
  'manageMedia',
  'exportData',
  'sendInvoices',
]);

/** The order in which forms and texts list the rights. */
export const RIGHT_ORDER = Object.freeze([
  'sendInvoices',
  'deleteInvoices',
  'editIssued',
  'manageClients',
  'manageIssuers',
  'manageTemplates',
  'manageMedia',
  'exportData',
]);

export const RIGHT_LABEL = Object.freeze({
  deleteInvoices: 'Delete invoices and documents',
  editIssued: 'Change issued and paid invoices and final documents',
  manageClients: 'Change and delete clients and people',
  manageIssuers: 'Change issuer details and design',
  manageTemplates: 'Add and change templates and languages',
  manageMedia: 'Add and change shared images',
  exportData: 'Export data',
  sendInvoices: 'Send invoices',
});

/** The three roles, keyed by the role text the native side accepts. */
export const ROLES = Object.freeze({
  admin: Object.freeze({
    label: 'Admin',
    about: 'Everything, including people, their rights and the activity log.',
  }),
  editor: Object.freeze({
    label: 'Editor',
    about: 'Makes and changes invoices for the issuers they are given.',
  }),
  viewer: Object.freeze({
    label: 'Viewer',
    about: 'Sees the invoices of their issuers and downloads PDFs. Changes nothing.',
  }),
});

/** Rights that change no data, so a person without the signing key can still use them. */
export const VIEWER_RIGHTS = Object.freeze(['exportData']);

// Rights a new editor starts with; admins start with all, viewers (and unknown roles) with none.
const EDITOR_DEFAULTS = new Set(['manageClients', 'sendInvoices', 'manageMedia']);

/** A new rights object with all eight names: the starting rights of role. */
export function defaultRights(role) {
  const rights = {};
  for (const right of RIGHTS) {
    rights[right] = role === 'admin' || (role === 'editor' && EDITOR_DEFAULTS.has(right));
  }
  return rights;
}

const NEEDS_BY_NEED = [
  ['write', [
    'invoice-new', 'invoice-save', 'invoice-dup', 'inv-dup', 'inv-paid', 'invoice-item-add',
    'invoice-item-del', 'invoice-repeat', 'invoice-issuer-refresh', 'invoice-client-refresh',
    'client-new', 'client-invoice', 'client-repeat', 'issuer-invoice', 'media-add', 'media-del',
    'media-save', 'media-open-editor', 'media-batch-bg', 'doc-new', 'doc-save', 'doc-dup', 'doc-reset-body',
    'doc-field-new', 'doc-fmt', 'doc-item-add', 'doc-item-del', 'doc-refresh', 'doc-mark-add',
    'doc-mark-draw', 'doc-mark-image', 'doc-mark-del', 'pers-new', 'pers-doc', 'data-import',
  ]],
  ['admin', [
    'issuer-new', 'issuer-del', 'extras-install', 'data-protect', 'data-recovery',
    'person-new', 'person-edit', 'person-reset', 'person-del',
  ]],
  ['deleteInvoices', ['inv-del', 'invoice-del', 'doc-del']],
  ['sendInvoices', ['inv-send', 'invoice-send']],
  ['manageClients', ['client-edit', 'invoice-client-edit', 'client-del', 'pers-edit', 'pers-del']],
  ['manageIssuers', [
    'issuer-save', 'issuer-template', 'issuer-accent', 'issuer-logo-clear', 'iid-add', 'iid-del',
    'pv-use', 'cz-save', 'invoice-design', 'issuer-logo', 'cz-image', 'cz-image-clear',
    'logos-move', 'doc-numfmt', 'doc-customise',
  ]],
  ['manageTemplates', [
    'tpl-new', 'tpl-import', 'tpl-edit', 'tpl-fork', 'pv-fork', 'tpl-del', 'tpl-build',
    'tpl-build-edit', 'tpl-rename', 'tpl-title', 'tpl-save', 'tpl-file-add', 'tpl-file-del',
    'doc-build', 'doctype-new', 'lt-save', 'lt-copy', 'lang-add', 'lang-fill', 'lang-import',
    'lang-new', 'lang-edit', 'lang-del', 'lang-save',
  ]],
  ['manageMedia', ['media-samples']],
  ['exportData', ['data-export']],
];

/** The need of an action that anyone may run: "needs nothing" said out loud. */
export const NO_NEED = '';

/**
 * What each action (by its data-act name) needs: "write" (any change), "admin" or a right name.
 * The catalogue of every action of the page, also of screens still to come: the screens register
 * their actions with the same needs, which a test compares. Documents follow the invoice rights,
 * the People list the client rights and language packs the template rights. An act missing here
 * needs nothing.
 */
export const NEEDS = Object.freeze(
  Object.fromEntries(NEEDS_BY_NEED.flatMap(([need, acts]) => acts.map((act) => [act, need]))),
);

// The studio's mode switch is one act whose need depends on the mode chosen.
const STUDIO_MODE_NEEDS = Object.freeze({ customise: 'manageIssuers', code: 'manageTemplates' });

/** The need of the button with data-act act and data-v v; NO_NEED when it needs nothing. */
export function needFor(act, v) {
  if (act === 'st-mode') return own(STUDIO_MODE_NEEDS, v) ?? NO_NEED;
  return own(NEEDS, act) ?? NO_NEED;
}

const isViewerRight = (need) => VIEWER_RIGHTS.includes(need);

/**
 * Whether profile may do what need asks. No need (""), no profile (an unprotected folder) or
 * an admin: allowed. Anything else is decided by the profile's own fields only, so a profile
 * that is not an object, or lacks canWrite or rights, is refused, and so is a need that is not
 * text.
 */
export function can(profile, need) {
  if (need === '' || profile == null || own(profile, 'admin') === true) return true;
  if (need === 'admin') return false;
  const canWrite = own(profile, 'canWrite') === true;
  if (need === 'write') return canWrite;
  // Own keys only: "constructor" or "__proto__" must not count as a right that is held.
  const rights = own(profile, 'rights');
  const has = isObj(rights) && hasOwn(rights, need) && Boolean(rights[need]);
  return isViewerRight(need) ? has : has && canWrite;
}

/** The toast text for a refusal of need to profile. Never throws, even without a profile. */
export function whyNot(profile, need) {
  if (need === 'admin') return 'Only an admin can do that.';
  if (own(profile, 'canWrite') !== true && !isViewerRight(need)) {
    return 'You can view this data, not change it.';
  }
  const label = own(RIGHT_LABEL, need);
  let what = typeof need === 'string' ? need : '';
  if (typeof label === 'string') what = label.toLowerCase();
  return `You don't have the right to do that (${what}). An admin can give it to you.`;
}

/** The need for changing a saved invoice: drafts and new invoices need "write", others more. */
export const invoiceNeed = (saved) => saveNeed('invoice', saved, edited(saved)) || 'write';
