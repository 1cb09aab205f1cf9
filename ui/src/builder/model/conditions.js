// The conditions under which a part of the page is shown (Options › Shown): placeholders that are
// true or false for an invoice or document, with the words the editor shows for them.
import { fieldsOf, isParty } from './kinds.js';
import { asText, isPlainObject } from './markup.js';

/** Conditions of every invoice template: [placeholder, words]. */
export const CONDITIONS = Object.freeze([
  ['issuer.hasBank', 'the issuer has bank details'],
  ['invoice.notesLines', 'the invoice has notes'],
  ['totals.hasTax', 'the invoice has tax'],
  ['invoice.dueText', 'the invoice has a due date'],
  ['issuer.hasLogo', 'the issuer has a logo'],
  ['issuer.ownLogo', 'the issuer uploaded a logo'],
  ['issuer.tagline', 'the issuer has a tagline'],
  ['issuer.wordmark', 'the issuer has a wordmark'],
  ['issuer.thanks', 'the issuer has a closing line'],
  ['issuer.contacts', 'the issuer has a phone, email or website'],
  ['issuer.idLines', 'the issuer has tax or company numbers'],
  ['issuer.city', 'the issuer has a city'],
  ['client.contact', 'the client has a contact person'],
  ['client.idLines', 'the client has tax or company numbers'],
  ['settings.signatureImage', 'a signature image is chosen'],
  ['settings.stamp', 'a stamp is chosen'],
].map(Object.freeze));

const SETTING_ID = /^[A-Za-z_]\w*$/;
const SETTING_SUFFIX = { text: ' is filled in', toggle: ' is on', image: ' is chosen' };
const quoted = (label) => `“${label}”`;
const withoutBrackets = (label) => asText(label).replace(/\s*\([^()]*\)\s*$/, '');

/**
 * The conditions of an invoice template: the fixed ones, then one per text, toggle or image
 * setting of the template's own (marked with a third entry, true).
 * @param {object[]} [settings] the template's TemplateSetting list
 * @returns {Array<[string, string] | [string, string, true]>}
 */
export function conditionsFor(settings) {
  const list = [...CONDITIONS];
  const listed = new Set(list.map(([p]) => p));
  for (const s of Array.isArray(settings) ? settings : []) {
    if (!isPlainObject(s) || !SETTING_ID.test(asText(s.id)) || !Object.hasOwn(SETTING_SUFFIX, s.type)) continue;
    const placeholder = `settings.${s.id}`;
    if (listed.has(placeholder)) continue;
    listed.add(placeholder);
    list.push([placeholder, quoted(withoutBrackets(s.label || s.id)) + SETTING_SUFFIX[s.type], true]);
  }
  return list;
}

/**
 * The conditions of a document type: its number and place, each of its fields, then the issuer's
 * and the settings' conditions of `conditionsFor`.
 * @param {object} doc DocumentTypeMeta
 * @param {object[]} [settings] the template's TemplateSetting list
 */
export function docConditions(doc, settings) {
  const list = [
    ['document.number', 'the document has a number'],
    ['document.place', 'the document has a place'],
  ];
  for (const f of fieldsOf(doc)) {
    const label = quoted(f.label || f.id);
    list.push(isParty(f) ? [`fields.${f.id}.has`, `${label} is chosen`] : [`fields.${f.id}`, `${label} is filled in`]);
  }
  return list.concat(conditionsFor(settings).filter(([p]) => /^(issuer|settings)\./.test(p)));
}

/**
 * The conditions as the Condition list shows them: [group label, conditions]; one group without a
 * label when the template has no conditions of its own.
 */
export function conditionGroups(list, mode = 'invoice') {
  const own = list.filter((c) => c[2] === true);
  if (!own.length) return [['', list]];
  return [[mode === 'document' ? 'The document' : 'The invoice', list.filter((c) => c[2] !== true)], ["This template's settings", own]];
}
