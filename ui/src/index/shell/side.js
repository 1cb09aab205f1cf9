// Putting the sidebar and the tab bar into the page. Both are redrawn after every click, so
// their markup is replaced only where it changed (an open issuer switcher stays open).
import { invoke } from '../data/bridge.js';
import { $, setHtml } from './dom.js';
import { E } from '../modules.js';
import { esc } from '../rules/html.js';
import { applyRights } from './rights.js';
import { issuerOf, multi, sortedIssuers } from './scope.js';
import { S } from '../state.js';
import { KEYS, keepSetting, loadSetting } from '../data/store.js';
import { syncTabs } from '../rules/tab-rules.js';
import { currentTheme } from './theme.js';
import { footMarkup, navMarkup, scopeOptions } from './side-view.js';
import { tabsMarkup } from './tabs-view.js';

let compact = loadSetting(KEYS.sidebar) === 'icons';
export const isCompact = () => compact;

/** Collapses or expands the sidebar and remembers it. */
export function toggleSide() {
  compact = !compact;
  keepSetting(KEYS.sidebar, compact ? 'icons' : 'labels');
}

/** The issuer the brand names: the scoped one, else the only one. */
function brandIssuer() {
  if (S.scope !== 'all' && issuerOf(S.scope)) return issuerOf(S.scope);
  return S.issuers.length === 1 ? S.issuers[0] : null;
}

export function renderSide(nav) {
  document.body.classList.toggle('compact', compact);
  const brand = brandIssuer();
  setHtml($('brand-co'), esc(brand?.name ?? ''));
  setHtml($('brand-mark'), E.markSvg(24, brand ? E.template(brand).accent : undefined));
  const wrap = $('scope-wrap');
  wrap.hidden = !multi();
  if (multi()) setHtml($('scope'), scopeOptions(sortedIssuers()));
  setHtml($('nav'), navMarkup(nav, Boolean(invoke())).join(''));
  setHtml($('side-foot'), footMarkup(currentTheme(), compact));
  applyRights($('side'));
  renderTabs();
}

export function renderTabs() {
  syncTabs(S);
  const bar = $('tabs');
  const show = S.loaded && S.tabs.length > 0;
  bar.hidden = !show;
  document.body.classList.toggle('has-tabs', show);
  setHtml(bar, show ? tabsMarkup() : '');
}
