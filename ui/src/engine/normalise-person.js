// Persons of the People list: the people documents are about, each belonging to one issuer.

import { normParty, withI18n } from './normalise-party.js';
import { text } from './text.js';
import { uid } from './uid.js';

const PERSON_TEXT_KEYS = ['position', 'idNo', 'email', 'phone', 'notes', 'issuerId'];

/** A person from any value: party fields without contact, texts filled, a new id when none. */
export function normPerson(x) {
  const p = normParty(x);
  for (const key of PERSON_TEXT_KEYS) {
    if (typeof p[key] !== 'string') p[key] = text(p[key]);
  }
  delete p.contact;
  p.id = text(p.id) || uid();
  return withI18n(p, x);
}

/** A new person of an issuer, with a new id. */
export const blankPerson = (issuerId) => normPerson({ issuerId: text(issuerId), id: '' });
