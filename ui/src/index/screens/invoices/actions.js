// The invoice list's and the invoice editor's actions: starting, opening, editing, saving,
// marking paid, repeating and deleting invoices, the PDF and Send buttons, and the editor's
// input handling. The editor works on S.draft; a save writes a whole new record. Names: "inv-"
// acts on the invoice the button's data-id names, "invoice-" on the list or the open editor.
import { del, put, saveError } from '../../data/saving.js';
import { E } from '../../modules.js';
import { today } from '../../rules/helpers.js';
import {
  blankLine, checkDraft, clientIn, copyLines, draftFrom, draftInv, draftRecord, issuerIn, newDraft,
  setClient, setDate, setIssuer,
} from '../../rules/invoice-rules.js';
import { parkTab } from '../../rules/tab-rules.js';
import { onInput, registerActions } from '../../shell/actions.js';
import { $, ask, toast } from '../../shell/dom.js';
import { registerEditor } from '../../shell/editors.js';
import { keepCaret } from '../../shell/events.js';
import { hasOpener, openScreen, registerOpeners } from '../../shell/navigate.js';
import { may } from '../../shell/rights.js';
import { defaultIssuer } from '../../shell/scope.js';
import { go, render } from '../../shell/screen.js';
import { dropTab, issuerDirty, leaveTab, openEditor, showTab, tabOf } from '../../shell/tabs.js';
import { registerView } from '../../shell/views.js';
import { S } from '../../state.js';
import { formMsg, itemRows, refreshEditor, viewEdit } from './editor-view.js';
import { showMoreRows, viewInvoices } from './list-view.js';
import { downloadPdf, sendInvoice } from './pdf-send.js';

const { NO_NEED } = E;

const storedOf = (d) => (d?.id ? S.invoices.find((i) => i.id === d.id) ?? null : null);

/**
 * Opens a new invoice in a tab: the live invoice is parked and every parked new invoice without
 * changes is dropped, so an untouched new invoice is replaced rather than kept beside the new one.
 * opts: issuerId, clientId, from (an invoice to repeat; the new one then starts unsaved).
 */
export function startInvoice(opts = {}, message = '') {
  if (!S.issuers.length) {
    if (!may('admin')) {
      toast('No issuer has been shared with you yet. Ask an admin to give you access.');
      return;
    }
    openScreen('issuer', null, 'details');
    toast('First add who the invoice is from.');
    return;
  }
  parkTab(S, 'edit');
  const untouched = S.tabs.filter((t) => t.kind === 'edit' && t.park && !t.park.draft?.id && !t.park.dirty);
  for (const t of untouched) dropTab(S, t);
  const draft = newDraft(S, opts, { today: today(), defaultIssuer: defaultIssuer() });
  openEditor('edit', { draft, dirty: Boolean(opts.from) });
  if (message) toast(message);
}

/** Puts a new editor state in place of a draft, live or parked, when that draft is still open. */
function replaceDraft(old, fresh) {
  if (S.draft === old) {
    S.draft = fresh;
    S.dirty = false;
    return true;
  }
  const t = S.tabs.find((x) => x.kind === 'edit' && x.park?.draft === old);
  if (!t) return false;
  t.park = { draft: fresh, dirty: false };
  return true;
}

/**
 * Trims the draft's number and runs the checks of a save, showing the first problem in the
 * form's message line; true when there is none. A PDF of the draft passes the same checks: it
 * would otherwise replace the PDF of the invoice whose number it took, or print totals that
 * cannot be added up.
 */
function passesChecks(d) {
  d.number = String(d.number ?? '').trim();
  const numberField = $('f-number');
  if (numberField && numberField.value !== d.number) numberField.value = d.number;
  const problem = checkDraft(S, d);
  formMsg(problem);
  return !problem;
}

/** Checks the draft and saves it as a whole new record. */
export async function saveDraft() {
  const d = S.draft;
  if (!d || S.busy || !passesChecks(d)) return;
  const rec = draftRecord(S, d, { now: new Date().toISOString(), today: today() });
  // The id is chosen before the save: when the write fails the record stays in memory (the next
  // save writes it), and the draft must then save into that record, not add a second one.
  const id = d.id || E.uid();
  S.busy = true;
  try {
    await put('invoices', id, rec);
    const stored = S.invoices.find((i) => i.id === id);
    if (stored) replaceDraft(d, draftFrom(stored));
    toast(`Invoice ${rec.number} saved.`);
    render();
  } catch (e) {
    if (S.invoices.some((i) => i.id === id)) d.id = id;
    saveError(e);
  } finally {
    S.busy = false;
  }
}

async function markPaid(inv) {
  if (!inv) return;
  const rec = { ...inv, status: 'paid', paidOn: today(), updatedAt: new Date().toISOString() };
  try {
    await put('invoices', inv.id, rec, 'invoice.paid');
    toast(`Invoice ${inv.number} marked as paid.`);
  } catch (e) {
    saveError(e);
  }
  render();
}

async function deleteInvoice(inv, fromEditor) {
  if (!inv) return;
  const d = S.draft;
  const yes = await ask(`Delete invoice ${inv.number}?`, 'This removes it from your records for good.', 'Delete invoice', true);
  if (!yes || !S.invoices.includes(inv)) return;
  try {
    await del('invoices', inv.id);
  } catch (e) {
    saveError(e);
    return;
  }
  toast('Invoice deleted.');
  if (fromEditor && S.draft === d && S.view === 'edit') {
    leaveTab('edit', 'invoices');
    return;
  }
  const t = tabOf('edit', inv.id);
  if (t) dropTab(S, t);
  render();
}

function discardInvoice() {
  const d = S.draft;
  const saved = storedOf(d);
  if (!saved) {
    leaveTab('edit', 'invoices');
    return;
  }
  S.draft = draftFrom(saved);
  S.dirty = false;
  render();
}

function redrawLines(focusIndex) {
  const box = $('items');
  if (!box || !S.draft) return;
  box.innerHTML = String(itemRows(S.draft));
  if (focusIndex !== undefined) $(`li-desc-${focusIndex}`)?.focus();
  refreshEditor();
}

function changeDesign() {
  const d = S.draft;
  const iss = issuerIn(S, d?.issuerId);
  if (!iss) return;
  if (issuerDirty(iss.id)) {
    toast(`First save or discard your changes to ${iss.name} on the issuer page.`);
    return;
  }
  // The template studio registers "studio" once it is built; until then the issuer page's design tab.
  if (hasOpener('studio')) openScreen('studio', { issuerId: iss.id, templateId: designOf(d, iss) });
  else openScreen('issuer', iss, 'design');
}

// The design the invoice prints with: its frozen one, else its issuer's.
const designOf = (d, iss) => (d.issuerSnap?.template?.id ?? iss.template?.id ?? '');

async function newClientForDraft() {
  const d = S.draft;
  const id = await openScreen('client-form', null);
  if (id && S.draft === d) {
    setClient(S, d, id);
    S.dirty = true;
  }
  render();
}

async function editClientOfDraft() {
  const d = S.draft;
  const id = await openScreen('client-form', clientIn(S, d?.clientId));
  if (id && S.draft === d) {
    const before = JSON.stringify(d.client);
    setClient(S, d, id);
    if (JSON.stringify(d.client) !== before) S.dirty = true;
  }
  render();
}

registerEditor('edit', { from: draftFrom });
registerView('invoices', viewInvoices);
registerView('edit', viewEdit, () => refreshEditor(true));

// The editor's line, repeat and refresh acts need what changing the open invoice needs: any
// write access for a new invoice or a draft, the right to change issued ones once it is issued.
const editNeed = () => (S.view === 'edit' && S.draft ? E.invoiceNeed(storedOf(S.draft)) : 'write');

/** A saved invoice opens in its tab, or in a new one beside the others. */
function openInvoice(inv) {
  if (!inv) return;
  const t = tabOf('edit', inv.id);
  if (t) showTab(t);
  else openEditor('edit', { draft: draftFrom(inv), dirty: false });
}

registerOpeners({ 'new-invoice': startInvoice });

registerActions('invoices', {
  'invoice-new': { need: 'write', run: () => startInvoice({}, '') },
  'invoice-resume': { need: NO_NEED, run: () => S.draft && go('edit') },
  'invoice-discard': { need: NO_NEED, run: () => discardInvoice() },
  'invoice-filter': {
    need: NO_NEED,
    run: ({ v }) => {
      S.filter = v || 'all';
      render();
    },
  },
  'invoice-more': {
    need: NO_NEED,
    run: () => {
      showMoreRows();
      render();
    },
  },
  'inv-open': { need: NO_NEED, run: ({ inv }) => openInvoice(inv) },
  'inv-paid': { need: 'write', run: ({ inv }) => markPaid(inv) },
  'inv-dup': {
    need: 'write',
    run: ({ inv }) => inv && startInvoice({ from: inv }, `Copied from invoice ${inv.number}. Review and save.`),
  },
  'inv-del': { need: 'deleteInvoices', run: ({ inv }) => deleteInvoice(inv, false) },
  'inv-pdf': { need: NO_NEED, run: ({ inv }) => inv && downloadPdf(inv) },
  'inv-send': { need: 'sendInvoices', run: ({ inv }) => inv && sendInvoice(inv, render) },
  'invoice-dup': {
    need: 'write',
    run: () => {
      const saved = storedOf(S.draft);
      if (saved) startInvoice({ from: saved }, 'Copied into a new tab. Review and save.');
    },
  },
  'invoice-del': { need: 'deleteInvoices', run: () => deleteInvoice(storedOf(S.draft), true) },
  'invoice-save': { need: 'write', run: () => saveDraft() },
  'invoice-item-add': {
    need: editNeed,
    run: () => {
      if (!S.draft) return;
      S.draft.items.push(blankLine());
      S.dirty = true;
      redrawLines(S.draft.items.length - 1);
    },
  },
  'invoice-item-del': {
    need: editNeed,
    run: ({ v }) => {
      const d = S.draft;
      if (!d) return;
      d.items.splice(Number(v), 1);
      if (!d.items.length) d.items.push(blankLine());
      S.dirty = true;
      redrawLines();
    },
  },
  'invoice-repeat': {
    need: editNeed,
    run: ({ inv }) => {
      const d = S.draft;
      if (!d || !inv) return;
      if (!d.issuerTouched && issuerIn(S, inv.issuerId)) setIssuer(S, d, inv.issuerId);
      copyLines(d, inv, issuerIn(S, d.issuerId));
      S.dirty = true;
      toast(`Items copied from invoice ${inv.number}. Check the quantities.`);
      render();
    },
  },
  'invoice-issuer-refresh': {
    need: editNeed,
    run: () => {
      if (!S.draft) return;
      S.draft.issuerSnap = null;
      S.dirty = true;
      toast('Using the current details. Save to keep them on this invoice.');
      render();
    },
  },
  'invoice-client-refresh': {
    need: editNeed,
    run: () => {
      const d = S.draft;
      const rec = clientIn(S, d?.clientId);
      if (!rec) return;
      setClient(S, d, rec.id);
      S.dirty = true;
      toast('Using the current client details. Save to keep them on this invoice.');
      render();
    },
  },
  'invoice-client-edit': { need: 'manageClients', run: () => editClientOfDraft() },
  'invoice-design': { need: 'manageIssuers', run: () => changeDesign() },
  'invoice-pdf': { need: NO_NEED, run: () => S.draft && passesChecks(S.draft) && downloadPdf(draftInv(S.draft)) },
  'invoice-send': {
    need: 'sendInvoices',
    run: () => {
      if (S.dirty) {
        toast('Save the invoice first, then send it.');
        return;
      }
      const saved = storedOf(S.draft);
      if (saved) sendInvoice(saved, render);
    },
  },
});

// The list's search: the page is redrawn with the caret kept where it was.
onInput((el) => el.id === 'search', (el) => {
  S.q = el.value;
  keepCaret(el, render);
});

function lineInput(d, el) {
  const line = d.items[Number(el.dataset.i)];
  if (!line) return;
  line[el.dataset.k] = el.value;
}

/** A field of the editor's form: most store their text; some move the fields that follow them. */
function fieldInput(d, el) {
  const f = el.dataset.f;
  const v = el.value;
  switch (f) {
    case 'clientId':
      if (v === '__new') {
        el.value = d.clientId || (d.client?.name ? '__gone' : '');
        newClientForDraft();
        return false;
      }
      if (v === '__gone' || v === d.clientId) return false;
      setClient(S, d, v);
      S.dirty = true;
      render();
      return false;
    case 'issuerId':
      setIssuer(S, d, v);
      d.issuerTouched = true;
      S.dirty = true;
      render();
      return false;
    case 'date': {
      setDate(S, d, v);
      const due = $('f-due');
      const num = $('f-number');
      if (due && due.value !== d.due) due.value = d.due;
      if (num && num.value !== d.number) num.value = d.number;
      return true;
    }
    case 'number': d.numberTouched = true; break;
    case 'due': d.dueTouched = true; break;
    case 'currency': d.currencyTouched = true; break;
    case 'taxRate': d.taxTouched = true; break;
    case 'language':
      d.language = v || 'en';
      d.languageTouched = true;
      return true;
    case 'status': case 'notes': break;
    default: return false;
  }
  d[f] = v;
  return true;
}

onInput((el) => S.view === 'edit' && S.draft && (el.dataset.k || el.dataset.f), (el) => {
  const d = S.draft;
  if (el.dataset.k) lineInput(d, el);
  else if (!fieldInput(d, el)) return;
  S.dirty = true;
  refreshEditor();
});

