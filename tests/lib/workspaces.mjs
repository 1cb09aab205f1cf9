// Workspaces for end-to-end tests, written the way the page writes them.
import fs from 'node:fs';
import path from 'node:path';

const FIXTURES = path.resolve('tests/fixtures/invoicing');
const pad = (n) => String(n).padStart(2, '0');

/** A workspace of n invoices of one issuer (four statuses, twelve months), as JSON text. */
export function bigWorkspace(n) {
  const ws = JSON.parse(fs.readFileSync(path.join(FIXTURES, 'one-issuer-one-invoice.json'), 'utf8'));
  const proto = ws.invoices[0];
  const statuses = ['issued', 'paid', 'draft', 'issued'];
  ws.invoices = Array.from({ length: n }, (_, i) => ({
    ...proto, id: `big${i}`, number: `${i + 1}-2026`, date: `2026-${pad(1 + (i % 12))}-${pad(1 + (i % 28))}`,
    status: statuses[i % 4], due: i % 8 === 3 ? '2026-01-01' : '2099-01-01', notes: `Invoice ${i + 1} with a note of some length.`,
  }));
  return JSON.stringify(ws, null, 2);
}
