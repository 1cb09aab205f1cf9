// The People page's actions: adding, editing and deleting persons, and starting a document about
// one. The person form is a record form in the shared dialog; saving it answers the person's id.
import { del, put, saveError } from '../../data/saving.js';
import { ask, toast } from '../../shell/dom.js';
import { formDialog } from '../../shell/form-dialog.js';
import { clone } from '../../rules/helpers.js';
import { cleanPerson, deletePersonText, personDocs } from '../../rules/person-rules.js';
import { E } from '../../modules.js';
import { onInput, registerActions } from '../../shell/actions.js';
import { keepCaret } from '../../shell/events.js';
import { hasOpener, openScreen, registerOpeners } from '../../shell/navigate.js';
import { issuerOf, sortedIssuers } from '../../shell/scope.js';
import { render } from '../../shell/screen.js';
import { registerView } from '../../shell/views.js';
import { S } from '../../state.js';
import { personForm, viewPersons } from './view.js';

const NAME_NEEDED = 'Enter a name.';
const NO_ISSUER = 'Add an issuer first: people belong to an issuer.';

const personOf = (id) => S.persons.find((p) => p.id === id) ?? null;

/** The issuer a new person belongs to: the given one, else the scope's, else the first by name. */
function startIssuer(issuerId) {
  if (issuerOf(issuerId)) return issuerId;
  if (S.scope !== 'all' && issuerOf(S.scope)) return S.scope;
  return sortedIssuers()[0]?.id ?? '';
}

async function storePerson(draft) {
  const rec = cleanPerson(draft);
  if (!rec) return null;
  if (!issuerOf(rec.issuerId)) {
    toast(NO_ISSUER);
    return null;
  }
  try {
    const id = await put('persons', rec.id ?? null, rec);
    toast(`${rec.name} saved.`);
    return id;
  } catch (e) {
    saveError(e);
    return null;
  }
}

/**
 * Opens the person form on a person (null: a new one of issuerId's issuer). Resolves to the saved
 * person's id, or null.
 */
export function personEditDialog(person, issuerId) {
  const isNew = !person;
  const draft = E.normPerson(clone(person ?? E.blankPerson(startIssuer(issuerId))));
  if (isNew) draft.id = null;
  return formDialog({
    draft,
    isNew,
    what: isNew ? 'the new person' : person.name || 'the person',
    markup: (d) => personForm(d, isNew),
    problem: (d) => (cleanPerson(d) ? '' : NAME_NEEDED),
    msgId: 'cf-msg',
    focusId: 'cf-name',
    store: storePerson,
  });
}

/** Asks, then deletes the person; documents keep the details frozen in them. */
export async function deletePerson(id) {
  const p = personOf(id);
  if (!p) return;
  const n = personDocs(S.documents, id).length;
  const yes = await ask(`Delete ${p.name || 'this person'}?`, deletePersonText(p.name, n), 'Delete person', true);
  if (!yes || !S.persons.includes(p)) return;
  try {
    await del('persons', id);
    toast('Deleted.');
  } catch (e) {
    saveError(e);
  }
  render();
}

registerView('persons', viewPersons);
registerOpeners({ 'person-form': personEditDialog });

registerActions('persons', {
  'pers-new': { need: 'write', run: () => personEditDialog(null).then(() => render()) },
  'pers-edit': { need: 'manageClients', run: ({ id }) => personOf(id) && personEditDialog(personOf(id)).then(() => render()) },
  'pers-del': { need: 'manageClients', run: ({ id }) => deletePerson(id) },
  'pers-doc': {
    need: 'write',
    run: ({ id }) => {
      const p = personOf(id);
      if (p && hasOpener('person-document')) openScreen('person-document', p);
    },
  },
});

onInput((el) => el.id === 'pr-search', (el) => {
  S.prq = el.value;
  keepCaret(el, render);
});
