// The page's words for the activity log: the filter kinds of the Activity page, which kind an
// entry falls under, and one sentence per entry (without the person, whom the page shows in
// its own column). Entries arrive decrypted from the native side but were partly written by
// the page, so every field is read as untrusted JSON: own keys only, wrong types ignored.

import { ROLES } from './rights.js';
import { isObj, own, text } from './text.js';

/** The Activity page's filter choices, in the order they are offered. */
export const LOG_KINDS = Object.freeze({
  all: 'All activity',
  signin: 'Signing in and out',
  invoices: 'Invoices',
  documents: 'Documents',
  clients: 'Clients',
  persons: 'People',
  issuers: 'Issuers',
  templates: 'Templates and languages',
  media: 'Media library',
  people: 'Users and settings',
  transfer: 'Exports and imports',
  refused: 'Refused changes',
  files: 'File saves',
});

// The kind of an action by its first dotted word; words missing here are about users and settings.
const KIND_OF_WORD = Object.freeze({
  signin: 'signin',
  signout: 'signin',
  password: 'signin',
  invoice: 'invoices',
  client: 'clients',
  document: 'documents',
  persons: 'persons',
  issuer: 'issuers',
  template: 'templates',
  language: 'templates',
  media: 'media',
  export: 'transfer',
  import: 'transfer',
});

const actionOf = (entry) => text(own(entry, 'action'));
const detailOf = (entry) => {
  const d = own(entry, 'detail');
  return isObj(d) ? d : {};
};
const listOf = (v) => (Array.isArray(v) ? v : []);
const countOf = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const isRefusedSave = (entry) => listOf(own(detailOf(entry), 'kept')).length > 0;

/** The filter key (a LOG_KINDS key other than "all") of an activity entry. */
export function logKind(entry) {
  const action = actionOf(entry);
  if (action === 'data.save') return isRefusedSave(entry) ? 'refused' : 'files';
  return own(KIND_OF_WORD, action.split('.')[0]) ?? 'people';
}

/**
 * Whether entry is shown under the filter kind. "all" leaves out plain file saves, which every
 * change also writes; "files" takes every save, refused ones included.
 */
export function logIn(entry, kind) {
  if (kind === 'files') return actionOf(entry) === 'data.save';
  const entryKind = logKind(entry);
  return kind === 'all' ? entryKind !== 'files' : entryKind === kind;
}

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

function roleWord(role) {
  const r = own(ROLES, role);
  return r ? r.label.toLowerCase() : text(role);
}

const SIGNOUT_TEXT = Object.freeze({
  button: 'Locked the app',
  idle: 'The app locked after time without use',
  close: 'Closed the app',
  recovery: 'Locked the app after using the recovery key',
  import: 'Signed out by importing a workspace',
});

function importedText(t, d) {
  if (own(d, 'mode') === 'replace') return `Replaced the data with ${t}`;
  const n = (key) => countOf(own(d, key));
  const added = [plural(n('invoices'), 'invoice')];
  if (n('documents') !== 0) added.push(plural(n('documents'), 'document'));
  if (n('persons') !== 0) added.push(plural(n('persons'), 'person'));
  added.push(plural(n('clients'), 'client'), plural(n('issuers'), 'issuer'));
  added.push(plural(n('templates'), 'template'));
  if (n('images') !== 0) added.push(plural(n('images'), 'image'));
  return `Imported ${t}: added ${added.join(', ')}`;
}

function savedText(d) {
  const kept = listOf(own(d, 'kept'));
  if (kept.length > 0) return `Tried to change without the right: ${kept.map(text).join(', ')}`;
  return `Saved ${plural(listOf(own(d, 'changed')).length, 'data file')}`;
}

function templateName(id, names) {
  const name = typeof names?.template === 'function' ? names.template(id) : '';
  return typeof name === 'string' && name !== '' ? name : 'a template that was deleted';
}

// The sentence makers of one family of actions, keyed by their full dotted names.
const family = (word, makers) =>
  Object.fromEntries(Object.entries(makers).map(([rest, make]) => [`${word}.${rest}`, make]));

// One sentence maker per action: (target, detail, entry, names) -> text. A Map, so that no
// action name can reach an object's prototype.
const SENTENCES = new Map(Object.entries({
  signin: () => 'Signed in',
  'signin.recovery': () => 'Signed in with the recovery key',
  'signin.failed': (t, d, e) => {
    const tried = own(own(e, 'user'), 'id') === 'recovery' ? 'recovery key' : 'password';
    return `Tried to sign in with a wrong ${tried}`;
  },
  signout: (t, d) => own(SIGNOUT_TEXT, own(d, 'reason')) ?? 'Signed out',
  'export.workspace': (t) => `Exported the whole workspace to ${t}`,
  'export.readable': (t) => `Exported a readable copy to ${t}`,
  'import.workspace': (t, d) => {
    const backup = text(own(d, 'backup'));
    const where = backup ? ` (the previous data is in ${backup})` : '';
    return `Replaced the data with an imported workspace${where}`;
  },
  'import.data': (t, d) => importedText(t, d),
  'password.change': () => 'Changed their password',
  'vault.setup': () => 'Switched on protection with passwords',
  'person.add': (t, d) => `Added ${t} as ${roleWord(own(d, 'role'))}`,
  'person.update': (t, d) => `Changed the access of ${t} (${roleWord(own(d, 'role'))})`,
  'person.reset': (t, d) =>
    own(d, 'temporary') === false
      ? `Set a new password for ${t} with the recovery key`
      : `Gave ${t} a temporary password`,
  'person.remove': (t) => `Removed ${t}`,
  'recovery.new': () => 'Made a new recovery key',
  'settings.lock': (t, d) => {
    const minutes = countOf(own(d, 'minutes'));
    return minutes !== 0
      ? `Set the app to lock after ${minutes} minutes without use`
      : 'Turned off locking after time without use';
  },
  'keys.replace.failed': (t, d) =>
    `Replacing keys did not finish: ${text(own(d, 'error')) || 'unknown error'}`,
  'data.save': (t, d) => savedText(d),
  'template.save': (t, d, e, names) => `Saved the template ${templateName(t, names)}`,
  'template.delete': (t, d, e, names) => `Deleted the template ${templateName(t, names)}`,
  ...family('language', {
    add: (t) => `Added the language ${t}`,
    edit: (t) => `Changed the translation of ${t}`,
    delete: (t) => `Removed the language ${t}`,
  }),
  ...family('invoice', {
    add: (t) => `Created invoice ${t}`,
    edit: (t) => `Changed invoice ${t}`,
    delete: (t) => `Deleted invoice ${t}`,
    paid: (t) => `Marked invoice ${t} as paid`,
    sent: (t) => `Sent invoice ${t}`,
    pdf: (t) => `Downloaded the PDF of invoice ${t}`,
  }),
  ...family('document', {
    add: (t) => `Created the document ${t}`,
    edit: (t) => `Changed the document ${t}`,
    delete: (t) => `Deleted the document ${t}`,
    pdf: (t) => `Downloaded the PDF of the document ${t}`,
  }),
  ...family('persons', {
    add: (t) => `Added ${t} to People`,
    edit: (t) => `Changed the details of ${t} in People`,
    delete: (t) => `Removed ${t} from People`,
  }),
  ...family('client', {
    add: (t) => `Added the client ${t}`,
    edit: (t) => `Changed the client ${t}`,
    delete: (t) => `Deleted the client ${t}`,
  }),
  ...family('issuer', {
    add: (t) => `Added the issuer ${t}`,
    edit: (t) => `Changed the issuer ${t}`,
    delete: (t) => `Deleted the issuer ${t}`,
    template: (t, d) => `Chose the template ${text(own(d, 'template'))} for ${t}`,
    design: (t) => `Customised the invoice design of ${t}`,
  }),
  'media.add': (t) =>
    t ? `Added the image ${t} to the media library` : 'Added a private image to the media library',
  'media.edit': (t) => (t ? `Renamed or tagged the image ${t}` : 'Changed a private image'),
  'media.delete': (t) =>
    t ? `Deleted the image ${t} from the media library` : 'Deleted a private image',
  'media.private': () => 'Made an image private',
  'media.share': (t) => `Shared the image ${t} with everyone`,
  'extras.install': (t) => `Installed the extras ${t}`,
  'media.logos': (t, d) =>
    `Moved ${plural(countOf(own(d, 'count')), 'logo')} into the media library`,
}));

/**
 * One sentence for an activity entry, without the person. names.template(id) may give the name
 * of a template; without one a template reads as deleted. Unknown actions give the action and
 * the target as they are.
 */
export function describeLog(entry, names) {
  const action = actionOf(entry);
  const t = text(own(entry, 'target'));
  const sentence = SENTENCES.get(action);
  if (sentence) return sentence(t, detailOf(entry), entry, names);
  return (action || 'Unknown action') + (t ? ` ${t}` : '');
}

const MAX_TARGET_BYTES = 200;

/**
 * The target of a page-made entry as text cut to at most 200 bytes of UTF-8, on a character
 * boundary: the native side refuses longer targets, and a cut by characters can still be too
 * long when they take several bytes each.
 */
export function logTarget(v) {
  const s = text(v);
  let bytes = 0;
  let end = 0;
  for (const ch of s) {
    const cp = ch.codePointAt(0);
    // A lone surrogate goes out as U+FFFD, three bytes.
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    if (bytes > MAX_TARGET_BYTES) break;
    end += ch.length;
  }
  return s.slice(0, end);
}
