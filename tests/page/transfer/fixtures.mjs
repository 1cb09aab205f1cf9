// Small import files made in memory: readable exports, workspaces and template packages.
import { strToU8, zipSync } from 'fflate';

export const u8 = (v) => (typeof v === 'string' ? strToU8(v) : v);
export const zipOf = (files) => zipSync(Object.fromEntries(Object.entries(files).map(([k, v]) => [k, u8(v)])));

/** A template package that reads without errors. */
export const templateZip = (name) => zipOf({
  'template.json': JSON.stringify({ name, entry: 'invoice.html', styles: ['style.css'] }),
  'invoice.html': '<p>{{invoice.number}}</p>',
  'style.css': 'p{}',
});

export const PDF = strToU8('%PDF-1.4\n% a tiny stand-in\n%%EOF\n');
export const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13]);

/** Workspace data as the current version writes it. */
export const DATA = {
  version: 2,
  issuers: [{ id: 'iss-1', name: 'Harbour Works' }],
  clients: [{ id: 'cl-1', name: 'Quay Traders' }, { id: 'cl-2', name: 'Dock Supplies' }],
  invoices: [{ id: 'inv-1', issuerId: 'iss-1', number: '1-2026', clientId: 'cl-1', items: [] }],
  documents: [],
  persons: [],
  languages: [{ format: 'tarnwick-language', code: 'mk', name: 'Македонски', words: {} }],
};

/** The data file of the first version: one company and no issuer ids. */
export const OLD_DATA = {
  company: { name: 'Old Mill', street: '1 Mill Lane' },
  clients: [{ id: 'c-old', name: 'Baker' }],
  invoices: [{ id: 'v-old', number: '7-2019', client: { name: 'Baker' }, items: [] }],
};
