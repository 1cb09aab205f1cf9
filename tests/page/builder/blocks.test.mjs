// The exact code each kind of block writes for its options.
import { test } from 'node:test';
import { DOC, expectBlock } from './expect.mjs';

const LOGO = '<img class="blk-logo" src="{{issuer.logo}}" alt="">';
const NAME = '{{#if issuer.name}}<div class="blk-name">{{issuer.name}}</div>{{/if}}';
const TAG = '{{#if issuer.tagline}}<div class="blk-tag">{{issuer.tagline}}</div>{{/if}}';
const each = (list) => `{{#each ${list}}}<div class="blk-line">{{this}}</div>{{/each}}`;
const oneLine = (list, sep) =>
  `{{#if ${list}}}<div class="blk-line">{{#each ${list}}}{{#unless @first}}<span class="blk-sep">${sep}</span>{{/unless}}<span>{{this}}</span>{{/each}}</div>{{/if}}`;
const DOT = '&nbsp;·&nbsp;';
const PAGES = '{{words.page}} <span data-page-number></span> {{words.of}} <span data-page-count></span>';
const row = (cls, label, value) => `<div class="row ${cls}"><span>${label}</span><span>${value}</span></div>`;
const SUB = row('sub', '{{words.subtotal}}', '{{totals.subtotalText}}');
const TAX = row('tax', '{{words.tax}} ({{totals.taxRateText}}%)', '{{totals.taxText}}');
const TOTAL = row('total', '{{words.totalDue}}', '{{totals.totalText}}');
const payRow = (cls, label, value) => `<div class="${cls}"><span class="blk-k">${label}</span> ${value}</div>`;
const PAY_IBAN = `{{#if issuer.bank.iban}}${payRow('r-iban', '{{words.iban}}:', '<b>{{issuer.bank.iban}}</b>')}{{/if}}`;
const PAY_SWIFT = `{{#if issuer.bank.swift}}${payRow('r-swift', '{{words.swift}}:', '<b>{{issuer.bank.swift}}</b>')}{{/if}}`;
const PAY_REF = payRow('r-ref', '{{words.reference}}:', '<b>{{invoice.number}}</b>');
const DESC = '<td class="d">{{#each descLines}}<div>{{this}}</div>{{/each}}</td>';
const fact = (label, value, cls = 'blk-fact') =>
  `<div class="${cls}">${label === null ? '' : `<span class="blk-label">${label}</span>`}<span class="blk-value">${value}</span></div>`;

// [name, kind, options, code, document type]
const BLOCKS = [
  ['a title that is a printed word in capitals', 'title', {}, '<div class="blk-title">{{upper.invoice}}</div>'],
  ['a title word with a colon keeps the colon after the code', 'title', { title: 'Invoice:' }, '<div class="blk-title">{{words.invoice}}:</div>'],
  ['a title in another language is written as typed', 'title', { title: 'Rechnung' }, '<div class="blk-title">Rechnung</div>'],
  ['a lower-case word and its spaces', 'title', { title: ' invoice ' }, '<div class="blk-title"> {{lower.invoice}} </div>'],
  // A label typed with braces opened a block that was never closed, and the template could not be drawn.
  ['typed braces and markup print as typed', 'title', { title: '{{#if a}} <b>' },
    '<div class="blk-title">&#123;&#123;#if a&#125;&#125; &lt;b&gt;</div>'],

  ['a logo at its defaults', 'logo', {}, `{{#if issuer.hasLogo}}${LOGO}{{/if}}`],
  ['a logo with a size: a plain number is points', 'logo', { w: '120', h: ' 40MM ' },
    '{{#if issuer.hasLogo}}<img class="blk-logo" src="{{issuer.logo}}" alt="" style="width:120pt;height:40mm">{{/if}}'],
  ['a logo size that is not a size is left out', 'logo', { w: '12 pt', h: 'auto' }, `{{#if issuer.hasLogo}}${LOGO}{{/if}}`],
  ['a logo for a coloured band: the own logo on a plate, else the mark', 'logo', { plate: true },
    `{{#if issuer.ownLogo}}<span class="blk-plate">${LOGO}</span>{{/if}}` +
    '{{#if issuer.showMark}}<img class="blk-logo" src="{{issuer.markOnAccent}}" alt="">{{/if}}'],

  ['the issuer name with its tagline', 'name', {}, NAME + TAG],
  ['the wordmark holds its tagline inside', 'name', { show: 'wordmark' },
    `{{#if issuer.wordmark}}<div class="blk-name">{{issuer.wordmark}}</div>${TAG}{{/if}}`],
  ['the last word of the name without a tagline', 'name', { show: 'lastName', tag: false },
    '{{#if issuer.lastName}}<div class="blk-name">{{issuer.lastName}}</div>{{/if}}'],
  ['an unknown choice counts as the default', 'name', { show: 'constructor' }, NAME + TAG],

  ['from at its defaults', 'from', {},
    '<div class="blk-label">{{words.from}}</div><div class="blk-strong">{{issuer.name}}</div>' +
    each('issuer.addressLines') + each('issuer.idLines') + each('issuer.contacts')],
  ['from on one line each, no label, no numbers', 'from', { label: '', ids: false, inline: true },
    '<div class="blk-strong">{{issuer.name}}</div>' + oneLine('issuer.addressLines', DOT) + oneLine('issuer.contacts', DOT)],
  ['a typed separator is escaped and does not break', 'from', { label: '  ', showName: false, ids: false, contacts: false, inline: true, sep: ' & ' },
    oneLine('issuer.addressLines', '&nbsp;&amp;&nbsp;')],

  ['bill to at its defaults', 'to', {},
    '<div class="blk-label">{{words.billTo}}</div><div class="blk-strong">{{client.name}}</div>' +
    '{{#if client.contact}}<div class="blk-line">{{words.attn}} {{client.contact}}</div>{{/if}}' +
    each('client.addressLines') + each('client.idLines')],
  ['bill to in capitals without contact and numbers', 'to', { label: 'BILL TO', attn: false, ids: false },
    '<div class="blk-label">{{upper.billTo}}</div><div class="blk-strong">{{client.name}}</div>' + each('client.addressLines')],

  ['a fact at its defaults: the number with its own label', 'fact', {}, fact('{{words.invoiceNumber}}', '{{invoice.number}}')],
  ['a fact takes the chosen fact\'s own label', 'fact', { what: 'total' }, fact('{{words.amountDue}}', '{{totals.totalText}}')],
  ['a fact with an empty label and the label beside', 'fact', { what: 'due', label: '', inline: true },
    fact(null, '{{invoice.dueText}}', 'blk-fact inline')],
  ['an unknown fact counts as the number', 'fact', { what: 'secret', label: 'No' }, fact('No', '{{invoice.number}}')],

  ['contact lines on one line', 'lines', {}, oneLine('issuer.contacts', DOT)],
  ['the address one per line', 'lines', { which: 'address', inline: false }, each('issuer.addressLines')],

  ['a page number hidden on one page', 'pageno', {}, `<div class="blk-pageno" data-hide-single-page>${PAGES}</div>`],
  ['a page number of my own form', 'pageno', { text: '{n}/{N}', hide: false },
    '<div class="blk-pageno"><span data-page-number></span>/<span data-page-count></span></div>'],

  ['items at their defaults', 'items', {},
    '<table class="blk-items"><thead><tr><th class="d">{{words.description}}</th><th class="n">{{words.qty}}</th>' +
    '<th class="n">{{words.rate}}</th><th class="n">{{words.amount}}</th></tr></thead><tbody>{{#each items}}<tr>' +
    `${DESC}<td class="n">{{qtyText}}</td><td class="n">{{rateText}}</td><td class="n">{{amountText}}</td></tr>{{/each}}</tbody></table>`],
  ['items with row numbers, only the amount, no head', 'items', { num: true, showQty: false, showRate: false, head: false },
    `<table class="blk-items"><tbody>{{#each items}}<tr><td class="i">{{@number}}</td>${DESC}<td class="n">{{amountText}}</td></tr>{{/each}}</tbody></table>`],
  ['item titles of my own', 'items', { num: true, numLabel: 'No.', desc: 'Work', showRate: false, showAmount: false },
    '<table class="blk-items"><thead><tr><th class="i">{{words.no}}</th><th class="d">Work</th><th class="n">{{words.qty}}</th></tr></thead>' +
    `<tbody>{{#each items}}<tr><td class="i">{{@number}}</td>${DESC}<td class="n">{{qtyText}}</td></tr>{{/each}}</tbody></table>`],

  ['totals at their defaults', 'totals', {}, `<div class="blk-totals">${SUB}{{#if totals.hasTax}}${TAX}{{/if}}${TOTAL}</div>`],
  ['totals with the tax line always and without the rate or subtotal', 'totals', { sub: false, taxAlways: true, rate: false, label: 'Total' },
    `<div class="blk-totals">${row('tax', '{{words.tax}}', '{{totals.taxText}}')}${row('total', '{{words.total}}', '{{totals.totalText}}')}</div>`],

  ['payment at its defaults', 'payment', {},
    '{{#if issuer.hasBank}}<div class="blk-pay"><div class="blk-label">Payment</div>' +
    `{{#if issuer.bank.name}}${payRow('r-name', '{{words.bank}}:', '<b>{{issuer.bank.name}}</b>')}{{/if}}` +
    '{{#if issuer.bank.address}}<div class="r-address">{{issuer.bank.address}}</div>{{/if}}' +
    `${PAY_IBAN}${PAY_SWIFT}${PAY_REF}</div>{{/if}}`],
  ['payment joined: the address follows the name and has no row', 'payment', { joined: true, ref: false, title: '' },
    '{{#if issuer.hasBank}}<div class="blk-pay">{{#if issuer.bank.name}}' +
    payRow('r-name', '{{words.bank}}:', '<b>{{issuer.bank.name}}{{#if issuer.bank.address}}, {{issuer.bank.address}}{{/if}}</b>') +
    `{{/if}}${PAY_IBAN}${PAY_SWIFT}</div>{{/if}}`],
  ['payment as a table without colons, values wrapped', 'payment', { table: true, colon: false, addrLabel: 'Bank address', before: '[', after: ']' },
    '{{#if issuer.hasBank}}<div class="blk-pay"><div class="blk-label">Payment</div><table class="blk-paytable">' +
    '{{#if issuer.bank.name}}<tr class="r-name"><th class="blk-k">{{words.bank}}</th><td>[<b>{{issuer.bank.name}}</b>]</td></tr>{{/if}}' +
    '{{#if issuer.bank.address}}<tr class="r-address"><th class="blk-k">{{words.bankAddress}}</th><td>[{{issuer.bank.address}}]</td></tr>{{/if}}' +
    '{{#if issuer.bank.iban}}<tr class="r-iban"><th class="blk-k">{{words.iban}}</th><td>[<b>{{issuer.bank.iban}}</b>]</td></tr>{{/if}}' +
    '{{#if issuer.bank.swift}}<tr class="r-swift"><th class="blk-k">{{words.swift}}</th><td>[<b>{{issuer.bank.swift}}</b>]</td></tr>{{/if}}' +
    '<tr class="r-ref"><th class="blk-k">{{words.reference}}</th><td>[<b>{{invoice.number}}</b>]</td></tr></table></div>{{/if}}'],

  ['notes', 'notes', {},
    '{{#if invoice.notesLines}}<div class="blk-notes"><div class="blk-label">{{words.notes}}</div>{{#each invoice.notesLines}}<div>{{this}}</div>{{/each}}</div>{{/if}}'],

  ['a signature: the image, else a line, with the name under it', 'signature', {},
    '<div class="blk-sign" data-setting="signatureImage">{{#if settings.signatureImage}}' +
    '<img class="blk-sig" src="{{settings.signatureImage}}" alt=""><div class="blk-signame">{{issuer.name}}</div>{{else}}' +
    '<div class="blk-sigline"></div><div class="blk-signame">{{issuer.name}}</div>{{/if}}</div>'],
  ['a signature with a label and nothing without the image', 'signature', { label: 'Director', empty: false },
    '<div class="blk-sign" data-setting="signatureImage">{{#if settings.signatureImage}}' +
    '<img class="blk-sig" src="{{settings.signatureImage}}" alt=""><div class="blk-signame">Director</div>{{/if}}</div>'],

  ['a closing line', 'thanks', {}, '{{#if issuer.thanks}}<div class="blk-thanks">{{issuer.thanks}}</div>{{/if}}'],
  ['a closing line with the name instead, wrapped', 'thanks', { before: '— ', after: ' —', orName: true },
    '{{#if issuer.thanks}}<div class="blk-thanks">— {{issuer.thanks}} —</div>{{else}}<div class="blk-thanks">— {{issuer.name}} —</div>{{/if}}'],

  ['a stamp', 'stamp', {},
    '<div class="blk-stampbox" data-setting="stamp">{{#if settings.stamp}}<img class="blk-stamp" src="{{settings.stamp}}" alt="">{{/if}}</div>'],

  ['the title and number of a document', 'doctitle', {},
    '{{#if document.title}}<div class="blk-title">{{document.title}}</div>{{/if}}' +
    '{{#if document.number}}<div class="blk-docno">{{words.no}} {{document.number}}</div>{{/if}}'],
  ['a document title without the number', 'doctitle', { number: false }, '{{#if document.title}}<div class="blk-title">{{document.title}}</div>{{/if}}'],
  ['the body text is HTML', 'docbody', {}, '<div class="blk-body">{{{document.body}}}</div>'],

  ['a field of a type without fields', 'field', {}, '<div class="blk-fieldv">(no field)</div>', { fields: [] }],
  ['a field defaults to the first: a person\'s name', 'field', {},
    '{{#if fields.employee.has}}<div class="blk-fieldv">{{fields.employee.name}}</div>{{/if}}', DOC],
  ['a person\'s name and address with the label', 'field', { field: 'employee', part: 'nameAddress', label: true },
    '{{#if fields.employee.has}}<span class="blk-label">{{labels.employee}}:</span> <div class="blk-strong">{{fields.employee.name}}</div>' +
    `${each('fields.employee.addressLines')}{{/if}}`, DOC],
  ['a person\'s position after its label without a colon', 'field', { field: 'employee', part: 'position', label: true, colon: false },
    '{{#if fields.employee.has}}<div class="blk-fieldv"><span class="blk-label">{{labels.employee}}</span> {{fields.employee.position}}</div>{{/if}}', DOC],
  ['a client has no position: its name', 'field', { field: 'client', part: 'position' },
    '{{#if fields.client.has}}<div class="blk-fieldv">{{fields.client.name}}</div>{{/if}}', DOC],
  ['a client\'s numbers', 'field', { field: 'client', part: 'ids' }, `{{#if fields.client.has}}${each('fields.client.idLines')}{{/if}}`, DOC],
  ['a date field', 'field', { field: 'since', label: true },
    '{{#if fields.since}}<div class="blk-fieldv"><span class="blk-label">{{labels.since}}:</span> {{fields.since}}</div>{{/if}}', DOC],
  ['a longer text keeps its line ends', 'field', { field: 'notes' },
    '{{#if fields.notes}}<div class="blk-fieldv blk-pre">{{fields.notes}}</div>{{/if}}', DOC],
  ['a field the type no longer has shows the first', 'field', { field: 'gone' },
    '{{#if fields.employee.has}}<div class="blk-fieldv">{{fields.employee.name}}</div>{{/if}}', DOC],

  ['date and place', 'when', {},
    '<div class="blk-when"><div>{{words.date}}: {{document.dateText}}</div>{{#if document.place}}<div>{{words.place}}: {{document.place}}</div>{{/if}}</div>'],
  ['the date alone on one line', 'when', { place: false, inline: true }, '<div class="blk-when inline"><div>{{words.date}}: {{document.dateText}}</div></div>'],

  ['the issuer signs with its images', 'docsign', {},
    '<div class="blk-dsign"><div class="blk-art" data-setting="signatureImage stamp">' +
    '{{#if settings.stamp}}<img class="blk-dstamp" src="{{settings.stamp}}" alt="">{{/if}}' +
    '{{#if settings.signatureImage}}<img class="blk-dsig" src="{{settings.signatureImage}}" alt="">{{/if}}</div>' +
    '<div class="blk-sline">({{words.sign}})</div></div>', DOC],
  ['the issuer signs with the for line, role and name from fields', 'docsign', { forLine: true, role: 'signerRole', person: 'employee', images: false, under: 'signOnly' },
    '<div class="blk-dsign"><div class="blk-for">{{words.for}} {{issuer.name}}</div><div class="blk-role">{{fields.signerRole}}</div>' +
    '<div class="blk-sname">{{fields.employee.name}}</div><div class="blk-art"></div><div class="blk-sline">({{words.signOnly}})</div></div>', DOC],
  ['a client field signs: no issuer images, nothing under the line', 'docsign', { who: 'client', forLine: true, role: 'gone', under: '' },
    '<div class="blk-dsign"><div class="blk-for">{{words.for}} {{fields.client.name}}</div><div class="blk-art"></div><div class="blk-sline"></div></div>', DOC],

  ['the kept header', 'header', {},
    `<div class="blk-head">{{#if issuer.hasLogo}}${LOGO}{{/if}}<div class="blk-who">${NAME}${TAG}</div><div class="blk-title">{{upper.invoice}}</div></div>`],
  ['the kept parties without the issuer', 'parties', { showFrom: false, to: 'To' },
    '<div class="blk-parties"><div class="blk-side"><div class="blk-label">{{words.to}}</div><div class="blk-strong">{{client.name}}</div>' +
    '{{#if client.contact}}<div class="blk-line">{{words.attn}} {{client.contact}}</div>{{/if}}' +
    `${each('client.addressLines')}${each('client.idLines')}</div></div>`],
  ['the kept details', 'details', {},
    `<div class="blk-details">${fact('{{words.invoiceNumber}}', '{{invoice.number}}')}${fact('{{words.date}}', '{{invoice.dateText}}')}` +
    `${fact('{{words.due}}', '{{invoice.dueText}}')}</div>`],
  ['the kept footer', 'footer', {},
    '<div class="blk-foot"><span class="blk-foot-name">{{issuer.name}}</span><span class="blk-foot-contacts">' +
    '{{#each issuer.contacts}}{{#unless @first}} · {{/unless}}{{this}}{{/each}}</span>' +
    `<span class="blk-foot-pages" data-hide-single-page>${PAGES}</span></div>`],
  ['a kind that is not in the catalogue writes nothing', 'toString', {}, ''],
];

for (const [name, kind, options, code, doc] of BLOCKS) test(`block code: ${name}`, () => expectBlock(kind, options, code, doc));
