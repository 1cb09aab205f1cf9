// The clients page's actions and the client form (a record form in the shared dialog, editing
// S.cdraft): closing it with the save button stores the client and answers its id, any other
// close answers null. A form without a name stays open and says so.
import { del, put, saveError } from '../../data/saving.js';
import { $, ask, toast } from '../../shell/dom.js';
import { formDialog } from '../../shell/form-dialog.js';
import { byNewest, clone } from '../../rules/helpers.js';
import { E } from '../../modules.js';
import { onInput, registerActions } from '../../shell/actions.js';
import { openScreen, registerOpeners } from '../../shell/navigate.js';
import { cleanClient } from '../../rules/party-rules.js';
import { setPath } from '../../rules/paths.js';
import { inScope } from '../../shell/scope.js';
import { render } from '../../shell/screen.js';
import { S } from '../../state.js';
import { bindClient, clientForm, viewClients } from './view.js';
import { registerView } from '../../shell/views.js';
import { idRows } from '../../shell/party-forms.js';

const NAME_NEEDED = 'Enter a name.';

/** Stores a client with a name; resolves to its id, or null when it has none or the save failed. */
async function storeClient(draft) {
  const rec = cleanClient(draft);
  if (!rec) return null;
  try {
    const id = await put('clients', rec.id ?? null, rec);
    toast(`${rec.name} saved.`);
    return id;
  } catch (e) {
    saveError(e);
    return null;
  }
}

/** Opens the client form on a client (none: a new one). Resolves to the saved client's id, or null. */
export function clientDialog(client) {
  const isNew = !client;
  const draft = E.normClient(clone(client ?? E.blankClient()));
  if (isNew) draft.id = null;
  return formDialog({
    draft,
    isNew,
    what: isNew ? 'the new client' : client.name || 'the client',
    markup: (d) => clientForm(d, isNew),
    problem: (d) => (cleanClient(d) ? '' : NAME_NEEDED),
    msgId: 'cf-msg',
    focusId: 'cf-name',
    store: storeClient,
  });
}

function redrawIds(focusLast) {
  const box = $('cf-ids');
  if (!box || !S.cdraft) return;
  box.innerHTML = String(idRows('cf-', S.cdraft, bindClient, 'cid'));
  if (focusLast) box.querySelector('.idrow:last-child input')?.focus();
}

const clientOf = (id) => S.clients.find((c) => c.id === id) ?? null;

/** The client's newest invoice in scope that is not a draft. */
const newestInvoiceOf = (id) =>
  inScope(S.invoices).filter((i) => i.clientId === id && i.status !== 'draft').sort(byNewest)[0] ?? null;

async function deleteClient(c) {
  if (!c) return;
  const yes = await ask(`Delete ${c.name || 'this client'}?`, 'Invoices already issued to this client are kept.', 'Delete client', true);
  if (!yes) return;
  try {
    await del('clients', c.id);
    toast('Client deleted.');
  } catch (e) {
    saveError(e);
  }
  render();
}

registerView('clients', viewClients);

const { NO_NEED } = E;

registerOpeners({ 'client-form': clientDialog });

registerActions('clients', {
  'client-new': { need: 'write', run: () => clientDialog(null).then(() => render()) },
  'client-edit': { need: 'manageClients', run: ({ id }) => clientDialog(clientOf(id)).then(() => render()) },
  'client-invoice': { need: 'write', run: ({ id }) => openScreen('new-invoice', { clientId: id }, '') },
  'client-repeat': {
    need: 'write',
    run: ({ id }) => {
      const inv = newestInvoiceOf(id);
      if (inv) openScreen('new-invoice', { from: inv }, `Copied from invoice ${inv.number}. Check the quantities and save.`);
    },
  },
  'client-del': { need: 'manageClients', run: ({ id }) => deleteClient(clientOf(id)) },
  'cid-add': {
    need: NO_NEED,
    run: () => {
      if (!S.cdraft) return;
      S.cdraft.ids = [...(S.cdraft.ids ?? []), { label: '', value: '' }];
      redrawIds(true);
    },
  },
  'cid-del': {
    need: NO_NEED,
    run: ({ el }) => {
      if (!S.cdraft) return;
      S.cdraft.ids.splice(Number(el.dataset.i), 1);
      redrawIds(false);
    },
  },
});

onInput((el) => S.cdraft && el.dataset.cf, (el) => {
  setPath(S.cdraft, el.dataset.cf, el.type === 'checkbox' ? el.checked : el.value);
});
