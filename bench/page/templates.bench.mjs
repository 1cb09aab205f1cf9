// Parse-and-fill time of a 200-line template over an invoice with 500 lines (goal: under 20 ms),
// plus the time to build the template context and to unpack a package. Prints medians only.
import { performance } from 'node:perf_hooks';
import { randomBytes } from 'node:crypto';
import { strToU8, zipSync } from 'fflate';

globalThis.TarnwickEngine ??= await import('../../ui/src/engine/index.js');
const T = await import('../../ui/src/templates/index.js');

const RUNS = 60;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
function time(fn) {
  for (let i = 0; i < 5; i++) fn();
  const ms = [];
  for (let i = 0; i < RUNS; i++) {
    const t0 = performance.now();
    fn();
    ms.push(performance.now() - t0);
  }
  return median(ms);
}

const issuer = {
  id: 'iss1', name: 'Northwind Studio Ltd', street: '12 Harbour Road\nUnit 4', city: 'Leeds', postalCode: 'LS1 4AB',
  country: 'United Kingdom', taxId: 'GB123456789', phone: '+44 113 496 0000', email: 'billing@northwind.example',
  bank: { name: 'First Bank', iban: 'GB33BUKB20201555555555', swift: 'BUKBGB22' },
  template: { id: 'builtin:modern', accent: '#0F766E', mark: true },
};
const items = Array.from({ length: 500 }, (_, i) => ({
  desc: `Consulting block ${i + 1}\nOn-site work & travel`, qty: (i % 7) + 1, rate: 85.5 + (i % 13),
}));
const invoice = {
  number: '42-2026', date: '2026-09-28', due: '2026-10-12', currency: 'EUR', taxRate: 20, items,
  notes: 'Thank you.\nPayment within 14 days.', client: { name: 'Ada Lovelace', street: '1 Analytical St', city: 'London' },
};

const head = [
  '<header data-page="header"><h1>{{upper.invoice}} {{invoice.number}}</h1></header>',
  '{{#if issuer.hasLogo}}<img src="{{{issuer.logo}}}" alt="">{{/if}}',
  '<section class="from">{{#each issuer.addressLines}}<div>{{this}}</div>{{/each}}</section>',
  '<section class="to">{{client.name}}{{#each client.addressLines}}<div>{{this}}</div>{{/each}}</section>',
  '<table><thead><tr><th>{{words.description}}</th><th>{{words.qty}}</th><th>{{words.rate}}</th><th>{{words.amount}}</th></tr></thead><tbody>',
  '{{#each items}}<tr class="{{#if @first}}first{{/if}}{{#if @last}} last{{/if}}"><td>{{@number}}. {{#each descLines}}<div>{{this}}</div>{{/each}}</td>',
  '<td>{{qtyText}}</td><td>{{rateText}}</td><td>{{amountText}}</td><td>{{../invoice.currency}}</td></tr>{{/each}}</tbody></table>',
  '<p>{{words.subtotal}} {{totals.subtotalText}} {{#if totals.hasTax}}{{words.tax}} {{totals.taxRateText}}% {{totals.taxText}}{{/if}}</p>',
  '<p class="total">{{words.total}} {{totals.totalText}}</p>',
  '{{#if issuer.hasBank}}<p>{{issuer.bank.name}} {{issuer.bank.iban}} {{issuer.bank.swift}}</p>{{/if}}',
];
const filler = Array.from({ length: 190 }, (_, i) =>
  `<p class="l${i}">{{words.notes}} {{invoice.dateText}} {{issuer.name}} {{#unless invoice.status}}draft{{/unless}}</p>`);
const template = [...head, ...filler].join('\n');

const ctx = T.context(invoice, issuer, null, () => '');
const fillMs = time(() => T.fill(template, ctx));
const contextMs = time(() => T.context(invoice, issuer, null, () => ''));
const out = T.fill(template, ctx);
if (out.errors.length || out.warnings.length) throw new Error(`The bench template is broken: ${[...out.errors, ...out.warnings][0]}`);

const pkg = zipSync({
  'template.json': strToU8(JSON.stringify({ name: 'Bench' })),
  'invoice.html': strToU8(template),
  'style.css': strToU8('p{margin:0}\n'.repeat(2000)),
  // Noise that does not compress, as image and font files mostly do not.
  'assets/logo.png': new Uint8Array(randomBytes(200 * 1024)),
});
const unpackMs = time(() => T.unpack(pkg));

console.log(`template: ${template.split('\n').length} lines, invoice: ${items.length} lines, html: ${out.html.length} chars`);
console.log(`parse and fill: median ${fillMs.toFixed(2)} ms over ${RUNS} runs (goal under 20 ms)`);
console.log(`context:        median ${contextMs.toFixed(2)} ms`);
console.log(`unpack ${(pkg.length / 1024).toFixed(0)} KB package: median ${unpackMs.toFixed(2)} ms`);
