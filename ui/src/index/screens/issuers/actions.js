// The issuers page's and the issuer page's actions: opening an issuer in its tab, the page tabs,
// the design choices, the logo and identifier rows, saving and deleting. The issuer page edits
// S.idraft; a save stores a cleaned copy and the page then shows what was stored.
import { del, persist, put, saveError } from '../../data/saving.js';
import { $, ask, toast } from '../../shell/dom.js';
import { clone } from '../../rules/helpers.js';
import { E } from '../../modules.js';
import { onInput, registerActions } from '../../shell/actions.js';
import { fillMedia } from '../../data/media.js';
import { hasOpener, openScreen, registerOpeners } from '../../shell/navigate.js';
import { cleanIssuer, issuerKeptReason } from '../../rules/party-rules.js';
import { setPath } from '../../rules/paths.js';
import { issuerOf, setScope } from '../../shell/scope.js';
import { go, render } from '../../shell/screen.js';
import { ACCENTS, S } from '../../state.js';
import { dropTab, leaveTab, openEditor, showTab, tabOf } from '../../shell/tabs.js';
import {
  ISSUER_TABS, LOGO_PICK, drawIssuerThumbs, logoRow, redrawIssuerIds, refreshIssuer, viewIssuer, viewIssuers,
} from './view.js';
import { registerView } from '../../shell/views.js';

/** A new issuer's draft: every default, no id yet, and the next accent of the row. */
export function newIssuerDraft() {
  const d = E.blankIssuer();
  d.id = null;
  d.template = { ...d.template, accent: ACCENTS[S.issuers.length % ACCENTS.length] };
  return d;
}

/**
 * Opens an issuer (null: a new one) in its own editor tab, on the page tab itab. An issuer that
 * is open already is shown as it was left, on itab when one is given.
 */
export function openIssuer(iss, itab) {
  const open = iss ? tabOf('issuer', iss.id) : null;
  if (open) {
    if (itab) Object.assign(open.park ?? S, { itab });
    showTab(open);
    return;
  }
  openEditor('issuer', { idraft: iss ? E.normIssuer(clone(iss)) : newIssuerDraft(), idirty: false, itab: itab ?? 'details' });
}

const coMsg = (text) => {
  const el = $('co-msg');
  if (el) el.textContent = text;
};

/** Puts the stored issuer into the draft's place, live or parked, when that draft is still open. */
function replaceIssuerDraft(old, fresh) {
  if (S.idraft === old) {
    S.idraft = fresh;
    S.idirty = false;
    return;
  }
  const t = S.tabs.find((x) => x.kind === 'issuer' && x.park?.idraft === old);
  if (t) Object.assign(t.park, { idraft: fresh, idirty: false });
}

// Whether a draft's save makes the first issuer, decided at its first attempt: a failed attempt
// leaves the issuer in memory, so a retry would no longer see an empty list.
const firstIssuer = new WeakMap();

/** Checks and stores the issuer being edited. */
export async function saveIssuer() {
  const d = S.idraft;
  if (!d || S.busy) return;
  const { issuer, error } = cleanIssuer(d);
  coMsg(error ?? '');
  if (error) return;
  // As for invoices: a failed write keeps the record in memory, and a second try must save into it.
  const id = d.id || E.uid();
  if (!firstIssuer.has(d)) firstIssuer.set(d, !d.id && S.issuers.length === 0);
  const first = firstIssuer.get(d);
  S.busy = true;
  try {
    await put('issuers', id, issuer);
    // Invoices of the first data version carry no issuer: the first issuer takes them all.
    if (first && S.invoices.some((i) => !i.issuerId)) {
      S.invoices = S.invoices.map((i) => (i.issuerId ? i : { ...i, issuerId: id }));
      await persist();
    }
    const stored = issuerOf(id);
    replaceIssuerDraft(d, E.normIssuer(clone(stored)));
    toast(`${stored.name} saved.`);
    render();
  } catch (e) {
    if (issuerOf(id)) d.id = id;
    saveError(e);
  } finally {
    S.busy = false;
  }
}

/** Deletes an issuer that no record needs, after asking. */
async function deleteIssuer(iss) {
  if (!iss) return;
  const kept = issuerKeptReason(S, iss);
  if (kept) {
    toast(kept);
    return;
  }
  const yes = await ask(`Delete ${iss.name || 'this issuer'}?`, 'Its details and invoice design are removed. Clients are kept.', 'Delete issuer', true);
  if (!yes || !issuerOf(iss.id)) return;
  try {
    await del('issuers', iss.id);
  } catch (e) {
    saveError(e);
    return;
  }
  if (S.scope === iss.id) setScope('all');
  const t = tabOf('issuer', iss.id);
  if (t) dropTab(S, t);
  toast('Issuer deleted.');
  go('issuers');
}

function discardIssuer() {
  const d = S.idraft;
  const saved = d?.id ? issuerOf(d.id) : null;
  if (!saved) {
    leaveTab('issuer', 'issuers');
    return;
  }
  S.idraft = E.normIssuer(clone(saved));
  S.idirty = false;
  render();
}

function showPageTab(v) {
  if (!ISSUER_TABS.some(([k]) => k === v)) return;
  S.itab = v;
  for (const el of document.querySelectorAll('#app fieldset[data-tab]')) el.hidden = el.dataset.tab !== v;
  for (const el of document.querySelectorAll('#app [data-act="issuer-tab"]')) el.setAttribute('aria-selected', String(el.dataset.v === v));
}

/** Presses the swatch of the accent, if one of the row matches it. */
function pressSwatch(accent) {
  const want = E.normHex(accent);
  for (const el of document.querySelectorAll('#app [data-act="issuer-accent"]')) el.setAttribute('aria-pressed', String(E.normHex(el.dataset.v) === want));
}

function redrawLogo() {
  const row = $('co-logo-row');
  if (row && S.idraft) {
    row.innerHTML = String(logoRow(S.idraft));
    fillMedia(row);
  }
}

async function pickLogo() {
  const d = S.idraft;
  if (!d || !hasOpener(LOGO_PICK)) return;
  const ref = await openScreen(LOGO_PICK, `Logo for ${d.name || 'this issuer'}`, d.logo);
  if (ref === null || ref === undefined || S.idraft !== d) return;
  d.logo = ref || '';
  S.idirty = true;
  toast(ref ? 'Logo chosen. Save the issuer to keep it.' : 'Logo removed. Save the issuer to keep it.');
  redrawLogo();
  refreshIssuer(false, true);
}

registerView('issuers', viewIssuers, drawIssuerThumbs);
registerView('issuer', viewIssuer, () => refreshIssuer(true, true));

const { NO_NEED } = E;

registerOpeners({ issuer: openIssuer });

registerActions('issuers', {
  'issuer-new': { need: 'admin', run: () => openIssuer(null, 'details') },
  'issuer-edit': {
    need: NO_NEED,
    run: ({ id }) => {
      const iss = issuerOf(id);
      if (iss) openIssuer(iss);
    },
  },
  'issuer-invoice': { need: 'write', run: ({ id }) => openScreen('new-invoice', { issuerId: id }, '') },
  'issuer-del': { need: 'admin', run: ({ id }) => deleteIssuer(issuerOf(id)) },
  'issuer-save': { need: 'manageIssuers', run: () => saveIssuer() },
  'issuer-tab': { need: NO_NEED, run: ({ v }) => showPageTab(v) },
  'issuer-resume': { need: NO_NEED, run: () => S.idraft && go('issuer') },
  'issuer-discard': { need: NO_NEED, run: () => discardIssuer() },
  'issuer-template': {
    need: 'manageIssuers',
    run: ({ v }) => {
      const d = S.idraft;
      if (!d) return;
      d.template = { ...E.template(d), id: v };
      S.idirty = true;
      for (const el of document.querySelectorAll('#app [data-act="issuer-template"]')) el.setAttribute('aria-pressed', String(el.dataset.v === v));
      refreshIssuer(false, false);
    },
  },
  'issuer-accent': {
    need: 'manageIssuers',
    run: ({ v }) => {
      const d = S.idraft;
      if (!d) return;
      d.template = { ...E.template(d), accent: v };
      S.idirty = true;
      const field = $('co-template-accent');
      if (field) field.value = String(v).toLowerCase();
      pressSwatch(v);
      refreshIssuer(false, true);
    },
  },
  'issuer-logo': { need: 'manageIssuers', run: () => pickLogo() },
  'issuer-logo-clear': {
    need: 'manageIssuers',
    run: () => {
      if (!S.idraft) return;
      S.idraft.logo = '';
      S.idirty = true;
      redrawLogo();
      refreshIssuer(false, true);
    },
  },
  'iid-add': {
    need: 'manageIssuers',
    run: () => {
      if (!S.idraft) return;
      S.idraft.ids = [...(S.idraft.ids ?? []), { label: '', value: '' }];
      S.idirty = true;
      redrawIssuerIds()?.querySelector('.idrow:last-child input')?.focus();
    },
  },
  'iid-del': {
    need: 'manageIssuers',
    run: ({ el }) => {
      if (!S.idraft) return;
      S.idraft.ids.splice(Number(el.dataset.i), 1);
      S.idirty = true;
      redrawIssuerIds();
      refreshIssuer(false, true);
    },
  },
  'issuer-scope': {
    need: NO_NEED,
    run: ({ id }) => {
      setScope(id);
      go('invoices');
    },
  },
});

// Fields whose change shows in the design thumbnails (the template, name, address, identifiers, logo).
const THUMB_FIELDS = /^(template\.|name$|street$|city$|postalCode$|region$|country$|taxId$|regNo$|duns$|ids\.|logo$)/;

onInput((el) => S.view === 'issuer' && S.idraft && el.dataset.co, (el) => {
  const path = el.dataset.co;
  setPath(S.idraft, path, el.type === 'checkbox' ? el.checked : el.value);
  S.idirty = true;
  if (path === 'template.accent') pressSwatch(el.value);
  refreshIssuer(false, THUMB_FIELDS.test(path));
});
