// Issuers: the blank issuer with its defaults, the normaliser, and the resolution of an
// issuer's template choice (design id, accent colour, mark, per-template settings).

import { LANG_RE } from './language.js';
import { normHex, normParty, PARTY_TEXT_KEYS, withI18n } from './normalise-party.js';
import { copyOver, firstKeys, isObj, isUnsafeKey, own, text } from './text.js';
import { uid } from './uid.js';

/** The accent colour of a template that names none. */
export const DEFAULT_ACCENT = '#2F8DE4';

/** Older layout names and the built-in designs they became. */
export const BUILTIN = Object.freeze({
  classic: 'builtin:classic',
  modern: 'builtin:modern',
  minimal: 'builtin:minimal',
});

export const DEFAULT_NUMBER_FORMAT = '{n}-{yyyy}';
export const DEFAULT_EMAIL_SUBJECT = 'Invoice {number} from {issuer}';
export const DEFAULT_EMAIL_BODY =
  'Hello,\n\nPlease find attached invoice {number} for {total}, due on {due}.\n\nKind regards,\n{issuer}';

const MAX_CUSTOM_TEMPLATES = 100;
const MAX_CUSTOM_SETTINGS = 60;
const MAX_CUSTOM_TEXT = 300;

const isCustomValue = (v) =>
  typeof v === 'boolean' ||
  (typeof v === 'number' && Number.isFinite(v)) ||
  (typeof v === 'string' && v.length <= MAX_CUSTOM_TEXT);

/**
 * Per-template settings: the first 100 template ids and the first 60 settings of each; values
 * kept when a boolean, a finite number or text of at most 300 characters (longer text is
 * dropped, not cut); templates left empty are dropped.
 */
export function normCustom(custom) {
  const out = {};
  if (!isObj(custom)) return out;
  for (const id of firstKeys(custom, MAX_CUSTOM_TEMPLATES)) {
    const settings = custom[id];
    if (isUnsafeKey(id) || !isObj(settings)) continue;
    const kept = {};
    for (const key of firstKeys(settings, MAX_CUSTOM_SETTINGS)) {
      if (!isUnsafeKey(key) && isCustomValue(settings[key])) kept[key] = settings[key];
    }
    if (Object.keys(kept).length) out[id] = kept;
  }
  return out;
}

/** The resolved template choice of an issuer (or a frozen issuer): {id, accent, mark, custom?}. */
export function template(owner) {
  const t = isObj(own(owner, 'template')) ? owner.template : {};
  const layout = own(t, 'layout');
  const out = {
    id: text(own(t, 'id')) || own(BUILTIN, layout) || BUILTIN.classic,
    accent: normHex(own(t, 'accent')) || DEFAULT_ACCENT,
    mark: own(t, 'mark') !== false,
  };
  const custom = normCustom(own(t, 'custom'));
  if (Object.keys(custom).length) out.custom = custom;
  return out;
}

/** Every default of an issuer except its id. */
function issuerDefaults() {
  const iss = {};
  for (const key of PARTY_TEXT_KEYS) iss[key] = '';
  Object.assign(iss, {
    ids: [],
    bank: { name: '', address: '', iban: '', swift: '' },
    phone: '',
    email: '',
    website: '',
    wordmark: '',
    tagline: '',
    thanks: 'Thank you for the business!',
    currency: 'EUR',
    taxRate: 0,
    termsDays: 14,
    numberFormat: DEFAULT_NUMBER_FORMAT,
    logo: '',
    template: { id: 'builtin:modern', accent: DEFAULT_ACCENT, mark: false },
    emailSubject: DEFAULT_EMAIL_SUBJECT,
    emailBody: DEFAULT_EMAIL_BODY,
    id: '',
  });
  return iss;
}

/** A new issuer with every default and a new id. */
export function blankIssuer() {
  const iss = issuerDefaults();
  iss.id = uid();
  return iss;
}

/**
 * An issuer from any value. Every key of x stays, also one holding null. `legacy` is the mark
 * of a template that does not say: true only for the issuer made from a version-1 company.
 */
export function normIssuer(x, legacy = false) {
  const iss = Object.assign(issuerDefaults(), normParty(x));
  iss.bank = copyOver({ name: '', address: '', iban: '', swift: '' }, own(x, 'bank'));
  const t = isObj(own(x, 'template')) ? x.template : {};
  const mark = own(t, 'mark');
  iss.template = template({
    template: {
      id: own(t, 'id'),
      layout: own(t, 'layout'),
      accent: own(t, 'accent'),
      mark: mark == null ? legacy === true : mark,
      custom: own(t, 'custom'),
    },
  });
  iss.id = text(iss.id) || uid();
  if (!(typeof iss.language === 'string' && LANG_RE.test(iss.language))) delete iss.language;
  return withI18n(iss, x);
}
