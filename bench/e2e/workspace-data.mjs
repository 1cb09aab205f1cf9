// The large workspace the side-by-side benchmarks load, save and start with: three issuers, 200
// clients and invoices of five lines with their snapshots, as the page itself writes them.
import { dataFileText, migrate } from '../../ui/src/engine/index.js';

export const INVOICES = 10000;

/** The data of a workspace of `n` invoices, before the page's load has normalised it. */
export function workspaceData(n = INVOICES) {
  const issuers = [0, 1, 2].map((i) => ({
    id: `iss${i}`, name: `Issuer ${i} Studio`, street: `${i + 1} Harbour Road`, postalCode: '1000', city: 'Bristol',
    country: 'United Kingdom', email: `hello${i}@example.com`, currency: 'EUR', taxRate: 20, termsDays: 14,
    numberFormat: '{n}-{yyyy}', template: { id: 'builtin:classic', accent: '#0F766E', mark: true },
  }));
  const clients = Array.from({ length: 200 }, (_, i) => ({
    id: `cl${i}`, name: `Client ${i} Ltd`, street: `${i} Market Street`, city: 'Leeds', country: 'United Kingdom', email: `c${i}@example.com`,
  }));
  const invoices = Array.from({ length: n }, (_, i) => {
    const iss = issuers[i % 3];
    const cl = clients[i % 200];
    const items = Array.from({ length: 5 }, (_, k) => ({ desc: `Consulting and development, part ${k + 1} of work order ${i}`, qty: k + 1, rate: 85, amount: 85 * (k + 1) }));
    const month = String((i % 12) + 1).padStart(2, '0');
    return {
      issuerId: iss.id, issuer: { name: iss.name, street: iss.street, postalCode: iss.postalCode, city: iss.city, country: iss.country, email: iss.email },
      number: `${Math.floor(i / 3) + 1}-2026`, clientId: cl.id, client: { name: cl.name, street: cl.street, city: cl.city, country: cl.country },
      date: `2026-${month}-10`, due: `2026-${month}-24`, currency: 'EUR', items, taxRate: 20, notes: 'Thank you for your order.',
      status: i % 4 ? 'issued' : 'paid', paidOn: i % 4 ? '' : `2026-${month}-20`, createdAt: `2026-${month}-10T09:00:00.000Z`,
      updatedAt: `2026-${month}-10T09:00:00.000Z`, subtotal: 1275, tax: 255, total: 1530, id: `inv${i}`,
    };
  });
  return { version: 2, issuers, clients, invoices, documents: [], persons: [], languages: [] };
}

/** The data file text of that workspace as the page writes it after its first save. */
export function workspaceText(n = INVOICES) {
  return dataFileText(migrate(workspaceData(n)));
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
