// Snapshots: the printed details of an issuer, client or person frozen into a record when it is
// saved, so that a saved invoice prints the same years later; and how parties are printed
// (address and identifier lines, details in another language).

import { WORDS } from './english-words.js';
import { mediaId } from './media-refs.js';
import { I18N_KEYS, normIds, withI18n } from './normalise-party.js';
import { template } from './normalise-issuer.js';
import { copyOver, hasOwn, hasText, isObj, own, text } from './text.js';

const ISSUER_SNAPSHOT_TEXT = [
  'name', 'street', 'city', 'postalCode', 'region', 'country', 'taxId', 'regNo', 'duns',
  'phone', 'email', 'website', 'wordmark', 'tagline', 'thanks',
];
const CLIENT_SNAPSHOT_TEXT = [
  'name', 'contact', 'street', 'city', 'postalCode', 'region', 'country', 'taxId', 'regNo', 'duns',
];
const PERSON_SNAPSHOT_TEXT = [
  'name', 'position', 'idNo', 'street', 'city', 'postalCode', 'region', 'country', 'taxId',
  'regNo', 'duns',
];

/** The street of a party, falling back to the older free-text address when street is absent. */
function streetOf(p) {
  const street = own(p, 'street');
  return street === undefined ? own(p, 'address') : street;
}

function textFields(src, keys) {
  const out = {};
  for (const key of keys) out[key] = text(key === 'street' ? streetOf(src) : own(src, key));
  return out;
}

/** The issuer's printed details, frozen into an invoice or document when it is saved. */
export function issuerSnapshot(issuer) {
  const src = isObj(issuer) ? issuer : {};
  const snap = textFields(src, ISSUER_SNAPSHOT_TEXT);
  snap.ids = normIds(own(src, 'ids'));
  snap.bank = copyOver({ name: '', address: '', iban: '', swift: '' }, own(src, 'bank'));
  // A logo kept inside the issuer (an older data URL) is not frozen; only library images are.
  if (mediaId(own(src, 'logo'))) snap.logo = src.logo;
  snap.template = template(src);
  return withI18n(snap, src);
}

/** The client's printed details, frozen when the client is chosen. */
export function clientSnapshot(client) {
  const src = isObj(client) ? client : {};
  const snap = textFields(src, CLIENT_SNAPSHOT_TEXT);
  snap.ids = normIds(own(src, 'ids'));
  return withI18n(snap, src);
}

/** The person's printed details, frozen into a document when it is saved. */
export function personSnapshot(person) {
  const src = isObj(person) ? person : {};
  const snap = textFields(src, PERSON_SNAPSHOT_TEXT);
  snap.ids = normIds(own(src, 'ids'));
  return withI18n(snap, src);
}

/**
 * The issuer to draw a saved record with: the current issuer's fields with the frozen ones
 * over them. The logo is the frozen one when the snapshot has a logo key, else the current one.
 */
export function effectiveIssuer(record, current) {
  const frozen = isObj(record) ? own(record, 'issuer') : undefined;
  if (!isObj(frozen)) return isObj(current) ? current : {};
  const out = copyOver(copyOver({}, current), frozen);
  out.logo = hasOwn(frozen, 'logo') ? out.logo : text(own(current, 'logo'));
  return out;
}

/**
 * Whether a frozen snapshot still equals one built now from the current record. A snapshot
 * from before logos were frozen has no logo key; the current logo is then left out.
 */
export function sameSnapshot(a, b) {
  let other = b;
  if (isObj(a) && isObj(b) && !hasOwn(a, 'logo') && hasOwn(b, 'logo')) {
    other = { ...b };
    delete other.logo;
  }
  return JSON.stringify(a) === JSON.stringify(other);
}

/** The address of a party as printed lines. */
export function addressLines(party) {
  const p = isObj(party) ? party : {};
  const lines = text(streetOf(p))
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean);
  const postalCode = text(p.postalCode).trim();
  const city = text(p.city).trim();
  if (postalCode || city) lines.push([postalCode, city].filter(Boolean).join(' '));
  const region = text(p.region).trim();
  if (region && region.toLowerCase() !== city.toLowerCase()) lines.push(region);
  const country = text(p.country).trim();
  if (country) lines.push(country);
  return lines;
}

/** The identifiers of a party as printed lines ("Tax ID: 123"); words default to English. */
export function idLines(party, words) {
  const p = isObj(party) ? party : {};
  const w = isObj(words) ? words : {};
  const lines = [];
  for (const key of ['taxId', 'regNo', 'duns']) {
    const value = text(own(p, key)).trim();
    const label = hasText(own(w, key)) ? w[key].trim() : WORDS[key];
    if (value) lines.push(label + ': ' + value);
  }
  for (const e of normIds(own(p, 'ids'))) {
    const label = e.label.trim();
    const value = e.value.trim();
    if (value) lines.push(label ? label + ': ' + value : value);
  }
  return lines;
}

/** The party with its details in a language over the usual ones; unchanged without any. */
export function inLang(party, language) {
  if (!isObj(party) || typeof language !== 'string') return party;
  const i18n = own(party, 'i18n');
  const details = isObj(i18n) ? own(i18n, language) : undefined;
  if (!isObj(details)) return party;
  const keys = I18N_KEYS.filter((k) => hasText(own(details, k)));
  if (!keys.length) return party;
  const out = { ...party };
  for (const key of keys) {
    if (key === 'bankName' || key === 'bankAddress') {
      out.bank = { ...(isObj(out.bank) ? out.bank : {}) };
      out.bank[key === 'bankName' ? 'name' : 'address'] = details[key];
    } else {
      out[key] = details[key];
    }
  }
  return out;
}
