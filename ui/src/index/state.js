// The page's whole state: the one object S, its start values and the fixed tables that routing
// and the editors share. Views read S; only actions, loading and the editors' operations change
// it, and every change is followed by an explicit render or go.
import { E } from './modules.js';

export const CURRENCIES = E.CURRENCIES;

/** Every view the page can show, as the location hash names it. */
export const VIEWS = Object.freeze([
  'invoices', 'documents', 'doc', 'clients', 'persons', 'issuers', 'issuer', 'edit', 'templates',
  'doctypes', 'studio', 'media', 'languages', 'language', 'people', 'activity',
]);

/** The views only an admin of a protected folder sees (Users and Activity). */
export const ADMIN_VIEWS = Object.freeze(['people', 'activity']);

/** The sidebar section of views that are not sections themselves. */
export const NAV_OF = Object.freeze({
  edit: 'invoices', doc: 'documents', issuer: 'issuers', studio: 'templates', language: 'languages',
});

/** Issuer accents; a new issuer takes ACCENTS[number of issuers mod 6]. */
export const ACCENTS = Object.freeze(['#2F8DE4', '#0F766E', '#6D28D9', '#C2410C', '#BE123C', '#334155']);

/** The view of each editor tab kind. */
export const TAB_VIEW = Object.freeze({ edit: 'edit', doc: 'doc', issuer: 'issuer', studio: 'studio' });

/** The state fields of each editor kind that a parked tab keeps (the studio is never parked). */
export const TAB_FIELDS = Object.freeze({
  edit: Object.freeze(['draft', 'dirty']),
  doc: Object.freeze(['ddraft', 'ddirty']),
  issuer: Object.freeze(['idraft', 'idirty', 'itab']),
  studio: Object.freeze([]),
});

/** The field that holds the live editor of each kind. */
export const LIVE_FIELD = Object.freeze({ edit: 'draft', doc: 'ddraft', issuer: 'idraft', studio: 'pv' });

/** PageState: a fresh state with every start value. */
export function newState() {
  return {
    local: null, // the command function once the data was read; null means nothing is saved
    dataPath: '',
    loadError: '',
    dl: null, // the PDF saver
    loaded: false,
    memory: false,
    heldBy: null, // {host, pid, since} of another running copy that writes to the data folder
    fonts: null,
    templates: [],
    templateProblems: [],
    issuers: [],
    clients: [],
    invoices: [],
    documents: [],
    persons: [],
    languages: [],
    readyPacks: [],
    scope: 'all',
    view: 'invoices',
    filter: 'all',
    q: '',
    tabs: [],
    tabSeq: 0, // the last tab's sequence number; numbers are never reused while the page runs
    draft: null,
    dirty: false,
    idraft: null,
    idirty: false,
    tdraft: null,
    tdirty: false,
    pv: null,
    itab: 'details',
    tfilter: 'all',
    tq: '',
    media: null,
    mq: '',
    mfilter: 'all',
    mprivate: false,
    mopen: null,
    cdraft: null,
    people: null,
    pdraft: null,
    log: null,
    logf: { who: '', kind: 'all', from: '', to: '', q: '' },
    logN: 200,
    busy: false,
    // Fields of the protection, extras, documents, People, languages, templates and import screens.
    vault: null,
    extras: null,
    ddraft: null,
    ddirty: false,
    dfilter: 'all',
    dq: '',
    prq: '',
    ldraft: null,
    ldirty: false,
    lpick: '',
    ltab: '',
    tkind: 'all',
    imp: null,
    preset: null,
  };
}

/** The page's state. */
export const S = newState();
