// The code the ready-made blocks of invoice templates write, from their options (kinds.js). Every
// text the user typed goes through `wd` or `typed`, so it prints as typed or as a printed word.
import { lengthOf } from './lengths.js';
import { lines } from './line-lists.js';
import { el, ifBlock, open, typed } from './markup.js';
import { FACTS } from './kinds.js';
import { pageText, wd } from './words.js';

const hasText = (s) => typeof s === 'string' && s.trim() !== '';
const label = (text) => (hasText(text) ? el('div', 'blk-label', wd(text)) : '');

function logo(o) {
  const style = [['width', lengthOf(o.w)], ['height', lengthOf(o.h)]].filter(([, v]) => v).map(([k, v]) => `${k}:${v}`).join(';');
  const img = (src) => open('img', 'blk-logo', [['src', src], ['alt', ''], ...(style ? [['style', style]] : [])]);
  if (!o.plate) return ifBlock('issuer.hasLogo', img('{{issuer.logo}}'));
  return ifBlock('issuer.ownLogo', el('span', 'blk-plate', img('{{issuer.logo}}'))) + ifBlock('issuer.showMark', img('{{issuer.markOnAccent}}'));
}

function name(o) {
  const value = `issuer.${o.show}`;
  const tag = o.tag ? ifBlock('issuer.tagline', el('div', 'blk-tag', '{{issuer.tagline}}')) : '';
  const nameDiv = el('div', 'blk-name', `{{${value}}}`);
  return o.show === 'wordmark' ? ifBlock(value, nameDiv + tag) : ifBlock(value, nameDiv) + tag;
}

const title = (o) => el('div', 'blk-title', wd(o.title));

function from(o) {
  let code = label(o.label);
  if (o.showName) code += el('div', 'blk-strong', '{{issuer.name}}');
  if (o.address) code += lines('issuer.addressLines', o.inline, o.sep);
  if (o.ids) code += lines('issuer.idLines', o.inline, o.sep);
  if (o.contacts) code += lines('issuer.contacts', o.inline, o.sep);
  return code;
}

function to(o) {
  let code = label(o.label) + el('div', 'blk-strong', '{{client.name}}');
  if (o.attn) code += ifBlock('client.contact', el('div', 'blk-line', '{{words.attn}} {{client.contact}}'));
  code += lines('client.addressLines', o.inline, o.sep);
  if (o.ids) code += lines('client.idLines', o.inline, o.sep);
  return code;
}

function fact(o) {
  const [, , placeholder] = FACTS.find(([what]) => what === o.what) ?? FACTS[0];
  const lbl = hasText(o.label) ? el('span', 'blk-label', wd(o.label)) : '';
  return el('div', o.inline ? 'blk-fact inline' : 'blk-fact', lbl + el('span', 'blk-value', `{{${placeholder}}}`));
}

const LINE_LISTS = { contacts: 'issuer.contacts', address: 'issuer.addressLines', ids: 'issuer.idLines' };
const lineList = (o) => lines(LINE_LISTS[o.which], o.inline, o.sep);

const pageno = (o) => el('div', 'blk-pageno', pageText(o.text), o.hide ? [['data-hide-single-page', true]] : []);

// [shown, class, title option, the item's value]
const COLUMNS = [
  ['num', 'i', 'numLabel', '{{@number}}'],
  [true, 'd', 'desc', '{{#each descLines}}<div>{{this}}</div>{{/each}}'],
  ['showQty', 'n', 'qtyLabel', '{{qtyText}}'],
  ['showRate', 'n', 'rateLabel', '{{rateText}}'],
  ['showAmount', 'n', 'amountLabel', '{{amountText}}'],
];

function items(o) {
  const cols = COLUMNS.filter(([shown]) => shown === true || o[shown]);
  const head = o.head ? `<thead><tr>${cols.map(([, c, t]) => el('th', c, wd(o[t]))).join('')}</tr></thead>` : '';
  const row = `<tr>${cols.map(([, c, , v]) => el('td', c, v)).join('')}</tr>`;
  return el('table', 'blk-items', `${head}<tbody>{{#each items}}${row}{{/each}}</tbody>`);
}

function totals(o) {
  const row = (cls, lbl, value) => el('div', `row ${cls}`, `<span>${lbl}</span><span>${value}</span>`);
  const sub = o.sub ? row('sub', wd(o.subLabel), '{{totals.subtotalText}}') : '';
  const tax = row('tax', wd(o.taxLabel) + (o.rate ? ' ({{totals.taxRateText}}%)' : ''), '{{totals.taxText}}');
  return el('div', 'blk-totals', sub + (o.taxAlways ? tax : ifBlock('totals.hasTax', tax)) + row('total', wd(o.label), '{{totals.totalText}}'));
}

function payment(o) {
  const value = (code, bold) => typed(o.before) + (bold ? `<b>${code}</b>` : code) + typed(o.after);
  const key = (text) => (hasText(text) ? wd(text) + (o.colon ? ':' : '') : '');
  const row = (cls, lbl, code) => {
    const k = key(lbl);
    if (o.table) return el('tr', cls, el('th', 'blk-k', k) + el('td', '', code));
    return el('div', cls, (k ? el('span', 'blk-k', k) + ' ' : '') + code);
  };
  const name = o.joined
    ? '{{issuer.bank.name}}{{#if issuer.bank.address}}, {{issuer.bank.address}}{{/if}}'
    : '{{issuer.bank.name}}';
  let rows = ifBlock('issuer.bank.name', row('r-name', o.bankLabel, value(name, true)));
  if (!o.joined) rows += ifBlock('issuer.bank.address', row('r-address', o.addrLabel, value('{{issuer.bank.address}}', false)));
  rows += ifBlock('issuer.bank.iban', row('r-iban', o.ibanLabel, value('{{issuer.bank.iban}}', true)));
  rows += ifBlock('issuer.bank.swift', row('r-swift', o.swiftLabel, value('{{issuer.bank.swift}}', true)));
  if (o.ref) rows += row('r-ref', o.refLabel, value('{{invoice.number}}', true));
  const body = o.table ? el('table', 'blk-paytable', rows) : rows;
  return ifBlock('issuer.hasBank', el('div', 'blk-pay', label(o.title) + body));
}

const notes = (o) =>
  ifBlock('invoice.notesLines', el('div', 'blk-notes', label(o.title) + '{{#each invoice.notesLines}}<div>{{this}}</div>{{/each}}'));

function signature(o) {
  const nameLine = el('div', 'blk-signame', hasText(o.label) ? wd(o.label) : '{{issuer.name}}');
  const image = open('img', 'blk-sig', [['src', '{{settings.signatureImage}}'], ['alt', '']]) + nameLine;
  const otherwise = o.empty ? el('div', 'blk-sigline', '') + nameLine : undefined;
  return el('div', 'blk-sign', ifBlock('settings.signatureImage', image, otherwise), [['data-setting', 'signatureImage']]);
}

function thanks(o) {
  const line = (value) => el('div', 'blk-thanks', typed(o.before) + value + typed(o.after));
  return ifBlock('issuer.thanks', line('{{issuer.thanks}}'), o.orName ? line('{{issuer.name}}') : undefined);
}

const stamp = () =>
  el('div', 'blk-stampbox', ifBlock('settings.stamp', open('img', 'blk-stamp', [['src', '{{settings.stamp}}'], ['alt', '']])), [['data-setting', 'stamp']]);

/** Code writers of the kinds offered in invoice templates: options -> template code. */
export const INVOICE_BLOCKS = Object.freeze({
  logo, name, title, from, to, fact, lines: lineList, pageno, items, totals, payment, notes, signature, thanks, stamp,
});
