// Customising a template for an issuer: the issuer fields a click on the page changes, the keys
// of the clickable spots, and merging the customisations into the issuer as it is saved now.
import { clone } from './helpers.js';

/** The issuer fields Customise changes; each template shows them. */
export const CZ_FIELDS = Object.freeze(['logo', 'name', 'thanks', 'tagline', 'wordmark', 'email', 'phone', 'website']);

const same = (a, b) => JSON.stringify(a ?? null) === JSON.stringify(b ?? null);

/**
 * The saved issuer with only what Customise changed put in: each field, the accent and each
 * setting of the template that differs between the working copy and the copy Customise started
 * from. Anything saved elsewhere meanwhile (other fields, other settings, the design) stays.
 * A working copy without values for the template (reset) removes that template's values.
 */
export function mergeCustomised(saved, base, work, tplId) {
  const out = clone(saved);
  for (const f of CZ_FIELDS) {
    if (!same(work[f], base[f])) out[f] = work[f];
  }
  out.template = { ...(out.template ?? {}) };
  const wt = work.template ?? {};
  const bt = base.template ?? {};
  if (!same(wt.accent, bt.accent)) out.template.accent = wt.accent;
  const was = bt.custom?.[tplId] ?? {};
  const now = wt.custom?.[tplId];
  const custom = { ...(out.template.custom ?? {}) };
  if (now === undefined) {
    if (bt.custom?.[tplId] !== undefined) delete custom[tplId];
  } else {
    const mine = { ...(custom[tplId] ?? {}) };
    for (const k of new Set([...Object.keys(was), ...Object.keys(now)])) {
      if (same(was[k], now[k])) continue;
      if (now[k] === undefined) delete mine[k];
      else mine[k] = now[k];
    }
    if (Object.keys(mine).length) custom[tplId] = mine;
    else delete custom[tplId];
  }
  if (Object.keys(custom).length) out.template.custom = custom;
  else delete out.template.custom;
  return out;
}

/** Keys of spots: ed|set|page|n, n counting the spots with the same first three parts from 1. */
export function spotKeys(spots) {
  const seen = new Map();
  return spots.map((s) => {
    const k = `${s.ed}|${s.set}|${s.page}`;
    const n = (seen.get(k) ?? 0) + 1;
    seen.set(k, n);
    return `${k}|${n}`;
  });
}

/** A spot's box in percent of its page; at least 10 points tall, centred on the spot. */
export function spotBox(s, page) {
  const pad = s.h < 10 ? (10 - s.h) / 2 : 0;
  return {
    left: (s.x / page.w) * 100, width: (s.w / page.w) * 100,
    top: ((s.y - pad) / page.h) * 100, height: ((s.h + 2 * pad) / page.h) * 100,
  };
}
