// When a document type is copied (in the builder), the copy takes over what belongs to the
// original outside its package: the language packs' texts for it and, for a person who may
// change issuers, each issuer's Customise values and number format for it.
import { persist, put, saveError } from '../../data/saving.js';
import { carryIssuer, carryPacks } from '../../rules/doc-rules.js';
import { E } from '../../modules.js';
import { may } from '../../shell/rights.js';
import { issuerDirty, issuerSaved } from '../../shell/tabs.js';
import { S } from '../../state.js';

/** Copies the packs' texts and the issuers' settings of type oldId to type newId. */
export async function carryType(oldId, newId) {
  const packs = carryPacks(S.languages, oldId, newId, (code, id) => {
    const p = S.languages.find((x) => x.code === code);
    return p?.templates?.[id] ?? (id.startsWith('builtin:') ? p?.templates?.[id.slice(8)] : null) ?? null;
  });
  if (packs) {
    S.languages = packs;
    E.setPacks(packs);
    try {
      await persist();
    } catch (e) {
      saveError(e);
    }
  }
  if (!may('manageIssuers')) return;
  for (const iss of [...S.issuers]) {
    if (issuerDirty(iss.id)) continue;
    const next = carryIssuer(iss, oldId, newId);
    if (!next) continue;
    try {
      await put('issuers', iss.id, next, 'issuer.template');
      issuerSaved(next);
    } catch (e) {
      saveError(e);
    }
  }
}
