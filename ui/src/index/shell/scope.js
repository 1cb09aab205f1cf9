// The issuer scope (whose records the lists show) and the issuer look-ups every screen uses.
import { byCreated, byNewest } from '../rules/helpers.js';
import { E } from '../modules.js';
import { S } from '../state.js';
import { KEYS, keepSetting, loadSetting } from '../data/store.js';

export const issuerOf = (id) => S.issuers.find((i) => i.id === id) ?? null;

/** The record's issuer, else the first issuer, else a blank one. */
export const issuerFor = (record) => issuerOf(record?.issuerId) ?? S.issuers[0] ?? E.blankIssuer();

export const sortedIssuers = () =>
  [...S.issuers].sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')));

export const multi = () => S.issuers.length > 1;

/** The records of the scoped issuer, or all. */
export const inScope = (list) => (S.scope === 'all' ? list : list.filter((x) => x.issuerId === S.scope));

/** Keeps "all" or the id of an existing issuer, else "all"; remembers the choice. */
export function setScope(v) {
  S.scope = v === 'all' || issuerOf(v) ? v : 'all';
  keepSetting(KEYS.scope, S.scope);
  return S.scope;
}

/** The scope stored by the last session (checked against the issuers once they are loaded). */
export const storedScope = () => loadSetting(KEYS.scope) || 'all';

export const scopeCurrency = () =>
  (S.scope !== 'all' && issuerOf(S.scope)?.currency) || S.issuers[0]?.currency || 'EUR';

/** The issuer of a new invoice: the scoped one, else that of the newest invoice, else the first by name. */
export function defaultIssuer() {
  if (S.scope !== 'all' && issuerOf(S.scope)) return issuerOf(S.scope);
  const recent = [...S.invoices].sort(byCreated).find((inv) => issuerOf(inv.issuerId));
  if (recent) return issuerOf(recent.issuerId);
  return sortedIssuers()[0] ?? null;
}

/** The newest invoice of a client that is not a draft. */
export const lastInvoiceFor = (clientId, list = S.invoices) =>
  list.filter((inv) => inv.clientId === clientId && inv.status !== 'draft').sort(byNewest)[0] ?? null;
