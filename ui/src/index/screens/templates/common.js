// What the library and the studio share: the example issuer that thumbnails and the studio start
// with, and the issuers that use a template.
import { E } from '../../modules.js';
import { showRender } from '../../shell/previews.js';
import { issuerOf, sortedIssuers } from '../../shell/scope.js';
import { S } from '../../state.js';

const DEMO = Object.freeze({
  name: 'Northwind Studio', street: '4 Harbour Lane', city: 'Portsmouth', postalCode: 'PO1 3AX', country: 'United Kingdom',
  taxId: 'GB 123 4567 89', phone: '+44 20 7946 0000', email: 'hello@northwind.example', website: 'northwind.example',
  bank: { name: 'Example Bank', address: '1 Bank Street, London', iban: 'GB33 BUKB 2020 1555 5555 55', swift: 'BUKBGB22' },
});

/** The issuer in scope, else the first by name, else a made-up company with the id "demo". */
export function demoIssuer() {
  const inScope = S.scope !== 'all' ? issuerOf(S.scope) : null;
  const first = inScope ?? sortedIssuers()[0];
  if (first) return first;
  const iss = E.normIssuer({ ...E.blankIssuer(), ...DEMO, bank: { ...DEMO.bank } });
  iss.id = 'demo';
  iss.template = { ...E.template(iss), mark: true };
  return iss;
}

/** The issuers whose design is the template. */
export const usersOf = (t) => S.issuers.filter((i) => E.template(i).id === t.id);

/** A copy of an issuer that draws with the template (its mark and custom values kept). */
export const withTemplate = (iss, id, accent) => {
  const t = E.template(iss);
  return { ...iss, template: { ...t, id, accent: accent || t.accent } };
};

/**
 * Draws first pages one after another, so the renderer's queue never holds more than one of
 * them: what is asked for next is not kept waiting behind a page of thumbnails, and once `live`
 * says no (the page was drawn again or left) the rest are not drawn.
 * @param {{el: Element, inv, iss, label, tpl, done?}[]} jobs
 */
export async function drawInTurn(jobs, live) {
  for (const job of jobs) {
    if (!live() || !job.el?.isConnected) continue;
    await showRender(job.el, job.inv, job.iss, job.label, { tpl: job.tpl, first: true, delay: 0, done: job.done });
  }
}
