// The code of the pieces that are no longer offered but still open in older templates: each is a
// few of today's blocks at their defaults inside one box.
import { INVOICE_BLOCKS as B } from './invoice-blocks.js';
import { optionsOf } from './kinds.js';
import { el } from './markup.js';
import { PAGE_COUNT, PAGE_NUMBER, wd } from './words.js';

const at = (kind, changes = {}) => B[kind]({ ...optionsOf(kind, {}), ...changes });

const header = (o) =>
  el('div', 'blk-head', (o.showLogo ? at('logo') : '') + el('div', 'blk-who', at('name')) + el('div', 'blk-title', wd(o.title)));

const parties = (o) =>
  el('div', 'blk-parties',
    (o.showFrom ? el('div', 'blk-side', at('from', { label: o.from })) : '') + el('div', 'blk-side', at('to', { label: o.to })));

const details = (o) =>
  el('div', 'blk-details',
    at('fact', { what: 'number', label: 'Invoice number' }) + at('fact', { what: 'date', label: 'Date' }) +
    (o.showDue ? at('fact', { what: 'due', label: 'Due' }) : ''));

const CONTACTS = '{{#each issuer.contacts}}{{#unless @first}} · {{/unless}}{{this}}{{/each}}';
const PAGES = `{{words.page}} ${PAGE_NUMBER} {{words.of}} ${PAGE_COUNT}`;

const footer = (o) =>
  el('div', 'blk-foot',
    el('span', 'blk-foot-name', '{{issuer.name}}') + el('span', 'blk-foot-contacts', CONTACTS) +
    (o.pages ? el('span', 'blk-foot-pages', PAGES, [['data-hide-single-page', true]]) : ''));

/** Code writers of the kept kinds. */
export const KEPT_BLOCKS = Object.freeze({ header, parties, details, footer });
