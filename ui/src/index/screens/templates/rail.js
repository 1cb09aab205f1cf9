// The studio's rail of templates: searching it without drawing the page again, stepping through
// the matching ones, and keeping its scroll position across redraws.
import { searchWords, tplMatches } from '../../rules/template-library.js';
import { S } from '../../state.js';
import { usersOf } from './common.js';
import { pvKind, pvShown, pvTemplate } from './studio-state.js';

/** The templates of the rail that match its search. */
export function railMatches() {
  const words = searchWords(S.pv?.q);
  return pvKind().filter((t) => tplMatches(pvShown(t), words, usersOf));
}

/** Hides what does not match, and sets the count and the stepping buttons. */
export function filterRail() {
  const rail = document.getElementById('pv-rail');
  if (!rail) return;
  const matches = railMatches();
  const ids = new Set(matches.map((t) => t.id));
  for (const b of rail.querySelectorAll('.pv-pick')) b.hidden = !ids.has(b.dataset.id);
  document.getElementById('pv-none').hidden = matches.length > 0;
  const shown = pvTemplate();
  const at = matches.findIndex((t) => t.id === shown?.id);
  const count = document.getElementById('pv-count');
  if (count) count.textContent = `${at >= 0 ? at + 1 : '–'} of ${matches.length}`;
  const can = matches.length >= 2 || (matches.length === 1 && at < 0);
  for (const id of ['pv-prev', 'pv-next']) {
    const b = document.getElementById(id);
    if (b) b.disabled = !can;
  }
}

/** The template `by` (±1) steps from the shown one to, over the matching ones; null for none. */
export function stepTarget(by) {
  const matches = railMatches();
  const at = matches.findIndex((t) => t.id === S.pv?.id);
  if (at < 0) return matches.length ? (by > 0 ? matches[0] : matches[matches.length - 1]) : null;
  if (matches.length < 2) return null;
  return matches[(at + by + matches.length) % matches.length];
}

let railScroll = 0;

/** Remembers the rail's scroll position before a redraw. */
export function stashRail() {
  const rail = document.getElementById('pv-rail');
  if (rail) railScroll = rail.scrollTop;
}

/** After a redraw: the old scroll position, the filter, and the pressed entry in view. */
export function keepRail() {
  const rail = document.getElementById('pv-rail');
  if (!rail) return;
  rail.scrollTop = railScroll;
  filterRail();
  const on = rail.querySelector('[aria-pressed="true"]');
  if (!on || on.hidden) return;
  const r = on.getBoundingClientRect();
  const box = rail.getBoundingClientRect();
  const bottom = Math.min(box.bottom, window.innerHeight);
  if (r.top < box.top || r.bottom > bottom) on.scrollIntoView({ block: 'nearest', inline: 'nearest' });
}
