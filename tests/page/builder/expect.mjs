// Compact assertions for the builder's model: the code a block or a page writes, and that the code
// is template code the placeholder language reads and fills without complaint.
import './setup.mjs';
import assert from 'node:assert/strict';
import * as B from '../../../ui/src/builder/index.js';

export const T = globalThis.TarnwickTemplates;
const STYLES_HEAD = '/* Styles chosen in the Style tab. */\n';

/** A block of this kind with these options writes exactly this code. */
export function expectBlock(kind, options, code, doc) {
  assert.equal(B.blockCode(kind, options, doc), code);
}

/** The Style tab's rules in style.css, one a line, without the empty line that closes the file. */
export const styleRules = (css) => css.slice(css.indexOf(STYLES_HEAD) + STYLES_HEAD.length).replace(/\n?\n$/, '');

/**
 * A page of these component definitions generates exactly this page code and, when given, these
 * style rules (one a line).
 */
export function expectGenerated(components, html, rules, options = {}) {
  const { styles, ...rest } = options;
  const r = B.generate({ project: B.projectOf(components, styles), ...rest });
  assert.equal(r.html, html);
  if (rules !== undefined) assert.equal(styleRules(r.css), rules);
  return r;
}

// Every path of the tree leads, name by name, to a property of the data. The placeholder language
// only warns about an unknown first name, so a misspelt later name would otherwise print nothing
// without a word. Loops are followed into their first entry (the sample data fills every list).
function expectKnownPaths(nodes, scopes) {
  const own = (o, k) => o !== null && typeof o === 'object' && Object.prototype.hasOwnProperty.call(o, k);
  const resolve = (path) => {
    if (path === 'this' || path === '.' || path.startsWith('@')) return scopes[0];
    const names = path.split('.');
    const scope = scopes.find((s) => own(s, names[0]));
    assert.ok(scope, `unknown placeholder ${path}`);
    return names.reduce((v, name) => {
      assert.ok(own(v, name), `placeholder ${path} has no ${name}`);
      return v[name];
    }, scope);
  };
  for (const node of nodes) {
    if (node.type === 'text') continue;
    const value = resolve(node.path);
    if (node.type === 'each') {
      if (Array.isArray(value) && value.length) expectKnownPaths(node.body, [value[0], ...scopes]);
    } else if (node.body) {
      expectKnownPaths(node.body, scopes);
    }
    if (node.alt) expectKnownPaths(node.alt, scopes);
  }
}

/**
 * The code parses without errors, names only paths the data has, and fills this data without
 * warnings; gives the filled html.
 */
export function expectFills(code, data) {
  const tree = T.parse(code);
  assert.deepEqual(tree.errors, [], 'parse errors');
  expectKnownPaths(tree.ast, [data]);
  const r = T.fill(code, data);
  assert.deepEqual(r.errors, [], 'fill errors');
  assert.deepEqual(r.warnings, [], 'unknown placeholders');
  return r.html;
}

export const ISSUER = {
  id: 'iss1', name: 'Northwind Trading', tagline: 'Fine goods', wordmark: 'NORTHWIND', thanks: 'Thank you.',
  street: '12 Harbour Road', postalCode: 'LS1 4AB', city: 'Leeds', country: 'United Kingdom', taxId: 'GB123',
  phone: '+44 113 496 0000', email: 'billing@northwind.example',
  bank: { name: 'First Bank', address: '1 Bank St', iban: 'GB33BUKB20201555555555', swift: 'BUKBGB22' },
  template: { id: 'tpl-b', accent: '#2F8DE4', mark: true },
};

export const INVOICE = {
  number: '12-2026', date: '2026-09-28', due: '2026-10-12', currency: 'EUR', taxRate: 20, notes: 'Pay by transfer.',
  client: { name: 'Ada Lovelace', contact: 'Charles', street: '5 Mill Lane', city: 'York', taxId: 'GB999' },
  items: [{ desc: 'Design\nDraft', qty: 2, rate: 100 }, { desc: 'Hosting', qty: 1, rate: 50 }],
};

/** The context of the sample invoice, with changes to the issuer and the invoice. */
export const invoiceData = (issuer = {}, invoice = {}, meta = null) =>
  T.context({ ...INVOICE, ...invoice }, { ...ISSUER, ...issuer }, meta);

/** A document type with a field of every kind the blocks treat apart. */
export const DOC = {
  type: 'Confirmation', title: 'CONFIRMATION', fields: [
    { id: 'employee', type: 'person', label: 'Employee' },
    { id: 'client', type: 'client', label: 'Client' },
    { id: 'since', type: 'date', label: 'Employed since' },
    { id: 'notes', type: 'longtext', label: 'Notes' },
    { id: 'signerRole', type: 'text', label: 'Role' },
  ],
};

const party = (name) => ({ name, has: true, addressLines: ['1 Road', 'Leeds'], idLines: ['Tax ID: 9'], address: '1 Road, Leeds', position: 'Lead', idNo: '77' });

/** What a document of DOC sees (the parts the blocks use). */
export function documentData() {
  const inv = invoiceData();
  return {
    document: { title: 'CONFIRMATION', number: 'C-1/2026', date: '2026-05-01', dateText: '1 May 2026', place: 'Leeds', body: '<p>Body</p>' },
    fields: { employee: party('Ada'), client: party('Acme'), since: '1 May 2020', notes: 'One\nTwo', signerRole: 'Director' },
    labels: { employee: 'Employee', client: 'Client', since: 'Employed since', notes: 'Notes', signerRole: 'Role' },
    issuer: inv.issuer, words: inv.words, upper: inv.upper, lower: inv.lower, colors: inv.colors,
    settings: { signatureImage: 'blob:sig', stamp: '' },
  };
}
