// The studio's state and what it shows: the template (its code draft when there is one), the
// invoice, the issuer and the colour every mode draws with.
import { E } from '../../modules.js';
import { clone, today } from '../../rules/helpers.js';
import { sampleFor } from '../../rules/samples.js';
import { previewDocOf } from '../../shell/doc-types.js';
import { isDocTpl } from '../../shell/previews.js';
import { issuerOf } from '../../shell/scope.js';
import { liveTab } from '../../rules/tab-rules.js';
import { ACCENTS, S } from '../../state.js';
import { demoIssuer, withTemplate } from './common.js';

/** A new studio state for a template (else the issuer's design) and an issuer (else the example one). */
export function newStudio(id, issuerId) {
  const iss = issuerOf(issuerId) ?? demoIssuer();
  return {
    id: id || E.template(iss).id, mode: 'preview', compare: false, sample: 'sample',
    issuerId: iss.id, accent: '', from: null,
  };
}

/** The template shown: the one with the studio's id, else the first in the library, else null. */
export const pvTemplate = () => S.templates.find((t) => t.id === S.pv?.id) ?? S.templates[0] ?? null;

/** An entry as the studio shows it: its code draft when there is one. */
export const pvShown = (entry) => (entry && S.tdraft?.tpl?.id === entry.id ? S.tdraft.tpl : entry);

/** The issuer the studio draws with: Customise's working copy, the chosen issuer, or the example one. */
export function pvBase() {
  const pv = S.pv;
  if (pv?.cz?.iss && pv.cz.issuerId === pv.issuerId) return pv.cz.iss;
  return issuerOf(pv?.issuerId) ?? demoIssuer();
}

/** A copy of the base issuer drawing with the entry, in the studio colour (not in Customise). */
export function pvIssuer(entry) {
  const base = pvBase();
  const accent = S.pv?.mode === 'customise' ? '' : S.pv?.accent;
  return withTemplate(base, entry.id, accent);
}

/** Each issuer's accent, then the page accents, normalised, without repeats. */
export function pvAccents() {
  const out = [];
  for (const a of [...S.issuers.map((i) => E.template(i).accent), ...ACCENTS]) {
    const n = E.normHex(a);
    if (n && !out.includes(n)) out.push(n);
  }
  return out;
}

const LONG_NOTES = 'Payment within 14 days.\nPlease quote the invoice number with your payment.';

/** The long sample: 36 items, every fifth with a long description, so pages break between rows of two heights. */
export function longItems() {
  return Array.from({ length: 36 }, (_, i) => {
    const qty = 1 + (i % 7);
    const rate = 85 + 10 * (i % 3);
    const desc = i % 5 === 0
      ? `Development and maintenance, sprint ${i + 1}, including code review, testing on all supported platforms and release notes`
      : `Development work, sprint ${i + 1}`;
    return { desc, qty, rate, amount: qty * rate };
  });
}

/** The invoice tab the studio was opened from, when it is still open. */
export const fromInvoice = () => {
  const from = S.pv?.from;
  if (from?.kind !== 'edit') return null;
  return S.tabs.find((t) => t.kind === 'edit' && String(t.n) === String(from.n)) ?? null;
};

/** The invoice the studio shows for an issuer. */
export function editorSample(pv, iss) {
  if (pv.sample?.startsWith('inv:')) {
    const inv = S.invoices.find((i) => `inv:${i.id}` === pv.sample);
    if (inv) return inv;
  }
  if (pv.sample === 'tab') {
    const t = fromInvoice();
    const d = t && (t.park?.draft ?? (liveTab(S, 'edit') === t ? S.draft : null));
    if (d) {
      const inv = clone(d);
      delete inv.issuer;
      return inv;
    }
  }
  // A document type is shown with a made-up document of its own.
  const type = S.templates.find((t) => t.id === pv.id);
  if (isDocTpl(type)) return previewDocOf(type, iss);
  const inv = sampleFor(S, iss, true, today());
  if (pv.sample === 'long') return { ...inv, notes: LONG_NOTES, items: longItems() };
  return inv;
}

/** The templates of the shown template's kind: invoice designs or document types. */
export const pvKind = () => {
  const doc = isDocTpl(pvTemplate());
  return S.templates.filter((t) => isDocTpl(t) === doc);
};
