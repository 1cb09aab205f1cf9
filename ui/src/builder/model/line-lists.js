// A list of printed lines (address lines, tax numbers, contacts): one line each, or all of them on
// one line with a separator between them.
import { el, unbroken } from './markup.js';

/**
 * @param {string} list the list's placeholder, e.g. "issuer.addressLines"
 * @param {boolean} inline all on one line
 * @param {string} sep the separator on one line (its spaces do not break)
 */
export function lines(list, inline, sep) {
  if (!inline) return `{{#each ${list}}}${el('div', 'blk-line', '{{this}}')}{{/each}}`;
  const entry = `{{#unless @first}}${el('span', 'blk-sep', unbroken(sep))}{{/unless}}<span>{{this}}</span>`;
  return `{{#if ${list}}}${el('div', 'blk-line', `{{#each ${list}}}${entry}{{/each}}`)}{{/if}}`;
}
