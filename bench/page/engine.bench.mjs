// Medians of the engine's whole-workspace work: migrating (and so normalising) a workspace of
// 10,000 invoices with 10 lines each, and finding the next invoice number over it.
// Prints figures only; it never passes or fails. Run: node bench/page/engine.bench.mjs

import { dataFileText, issuerSnapshot, clientSnapshot, migrate, nextNumber } from '../../ui/src/engine/index.js';

const INVOICES = 10000;
const LINES = 10;
const RUNS = Number(process.env.RUNS || 15);

function workspace() {
  const issuers = Array.from({ length: 3 }, (_, i) => ({
    id: `iss-${i}`, name: `Issuer ${i}`, street: 'Main St 1\nFloor 2', city: 'Skopje', postalCode: '1000', country: 'MK',
    taxId: 'MK4030000000000', bank: { name: 'Bank', iban: 'MK07300000000042425', swift: 'KOBSMK2X' },
    currency: 'EUR', taxRate: 18, termsDays: 14, numberFormat: '{n}-{yyyy}', logo: 'media:' + '0123456789abcdef'.repeat(2),
    template: { id: 'builtin:modern', accent: '#2F8DE4', mark: true, custom: { 'builtin:modern': { footer: 'Thanks', size: 11 } } },
    i18n: { mk: { name: `Издавач ${i}`, city: 'Скопје' } },
  }));
  const clients = Array.from({ length: 200 }, (_, i) => ({
    id: `c-${i}`, name: `Client ${i}`, street: `Road ${i}`, city: 'London', email: `c${i}@example.com`, ids: [{ label: 'VAT', value: `GB${i}` }],
  }));
  const invoices = Array.from({ length: INVOICES }, (_, i) => {
    const iss = issuers[i % 3];
    const year = 2020 + (i % 7);
    const items = Array.from({ length: LINES }, (_, k) => ({ desc: `Work item ${k} of invoice ${i}`, qty: k + 1, rate: 12.5 * (k + 1), amount: 12.5 * (k + 1) * (k + 1) }));
    return {
      issuerId: iss.id, issuer: issuerSnapshot(iss), sentOn: '', number: `${i + 1}-${year}`, clientId: `c-${i % 200}`,
      client: clientSnapshot(clients[i % 200]), date: `${year}-0${1 + (i % 9)}-1${i % 10}`, due: `${year}-0${1 + (i % 9)}-2${i % 10}`,
      currency: 'EUR', items, taxRate: 18, notes: 'Thank you.', status: ['draft', 'issued', 'paid'][i % 3], paidOn: '',
      createdAt: '2026-01-01T10:00:00.000Z', updatedAt: '2026-01-02T10:00:00.000Z', subtotal: 4812.5, tax: 866.25, total: 5678.75, id: `inv-${i}`,
    };
  });
  return { version: 2, issuers, clients, invoices, documents: [], persons: [], languages: [] };
}

function median(fn) {
  const times = [];
  let result;
  for (let i = 0; i < RUNS; i++) {
    const t = process.hrtime.bigint();
    result = fn();
    times.push(Number(process.hrtime.bigint() - t) / 1e6);
  }
  times.sort((a, b) => a - b);
  return { ms: times[Math.floor(times.length / 2)], result };
}

const text = dataFileText(workspace());
const raw = JSON.parse(text);
console.log(`workspace: ${INVOICES} invoices x ${LINES} lines, ${(text.length / 1e6).toFixed(1)} MB of JSON, ${RUNS} runs`);

const parsed = median(() => migrate(JSON.parse(text)));
const migrated = median(() => migrate(raw));
// The page hands its fresh parse result over, so records already in normal form are kept.
const parsedOwned = median(() => migrate(JSON.parse(text), { owned: true }));
const parseOnly = median(() => JSON.parse(text));
const owned = median(() => migrate(parseOnly.result, { owned: true }));
console.log(`migrate (normalise every record):          median ${migrated.ms.toFixed(1)} ms (target under 300 ms)`);
console.log(`migrate of a handed-over current workspace: median ${owned.ms.toFixed(1)} ms`);
console.log(`JSON.parse of the file text:               median ${parseOnly.ms.toFixed(1)} ms`);
console.log(`parse + migrate from the file text:        median ${parsed.ms.toFixed(1)} ms`);
console.log(`parse + migrate, parse result handed over: median ${parsedOwned.ms.toFixed(1)} ms`);
const data = migrated.result;
const next = median(() => nextNumber(data.invoices, data.issuers[0], '2026-06-01'));
console.log(`nextNumber over 10,000 invoices:           median ${next.ms.toFixed(2)} ms (gives ${next.result})`);
const written = median(() => dataFileText(data));
console.log(`dataFileText of the migrated workspace:    median ${written.ms.toFixed(1)} ms`);
