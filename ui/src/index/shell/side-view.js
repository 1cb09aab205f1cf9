// The sidebar's markup: the sections in their groups with counts, and the foot with the account,
// lock, theme and collapse buttons. side.js puts it into the page.
import { html } from '../rules/html.js';
import { isDocTpl } from './previews.js';
import { adminNow, who } from './rights.js';
import { inScope } from './scope.js';
import { ADMIN_VIEWS, S } from '../state.js';
import { THEME_LABEL, nextTheme } from './theme.js';
import { icon } from './view-parts.js';

/** The sidebar's groups: [group name, [[section, label], ...]]. */
export const GROUPS = Object.freeze([
  ['Work', [['invoices', 'Invoices'], ['documents', 'Documents']]],
  ['Contacts', [['clients', 'Clients'], ['persons', 'People']]],
  ['Design', [['templates', 'Invoice designs'], ['doctypes', 'Document types'], ['media', 'Media']]],
  ['Setup', [['issuers', 'Your companies'], ['languages', 'Languages'], ['people', 'Users'], ['activity', 'Activity']]],
]);

/** The count beside a section, or null when it has none to show. */
export function countOf(section) {
  if (!S.loaded) return null;
  switch (section) {
    case 'invoices': return inScope(S.invoices).length;
    case 'documents': return inScope(S.documents).length;
    case 'persons': return inScope(S.persons).length;
    case 'clients': return S.clients.length;
    case 'issuers': return S.issuers.length;
    case 'templates': return S.templates.filter((t) => !isDocTpl(t)).length;
    case 'doctypes': return S.templates.filter(isDocTpl).length;
    case 'media': return Array.isArray(S.media?.images) && !S.media.off ? S.media.images.length : null;
    case 'languages': return S.languages.length + 1;
    case 'people': return Array.isArray(S.people) ? S.people.length : null;
    default: return null;
  }
}

/** The navigation: `nav` is the section the view lies in, `inApp` whether the framework is there. */
export function navMarkup(nav, inApp) {
  const admin = adminNow();
  return GROUPS.map(([group, sections], gi) => {
    const shown = sections.filter(([s]) => admin || !ADMIN_VIEWS.includes(s));
    const last = gi === GROUPS.length - 1;
    return html`<div role="group" aria-label="${group}"><h2>${group}</h2>${shown.map(([s, label]) => {
      const count = countOf(s);
      const here = S.view === s;
      return html`<a href="#${s}" title="${label}"${here ? html` aria-current="page"` : ''}${!here && nav === s ? html` class="in"` : ''}>${icon(s)}<span>${label}</span>${count !== null && html`<span class="count">${count}</span>`}</a>`;
    })}${last && inApp && html`<button type="button" data-act="data-open" title="The data folder, its protection, export and import">${icon('folder')}<span>Data</span></button>`}</div>`;
  });
}

/** The foot: account and lock when signed in, theme, collapse. */
export function footMarkup(theme, compact) {
  const me = who();
  const next = nextTheme(theme);
  return html`${me && html`<button type="button" data-act="data-open" title="Signed in as ${me.name}: your password, the data folder and its protection">${icon('user')}<span>${me.name}</span></button>
    <button type="button" data-act="lock-now" title="Lock: sign in again to continue">${icon('lock')}<span>Lock</span></button>`}
    <button type="button" data-act="side-theme" title="Theme: ${THEME_LABEL[theme]}. Click for ${THEME_LABEL[next]}.">${icon(theme)}<span>${THEME_LABEL[theme]}</span></button>
    <button type="button" data-act="side-toggle" aria-pressed="${compact ? 'true' : 'false'}" title="${compact ? 'Show labels' : 'Collapse the sidebar'}">${icon(compact ? 'expand' : 'collapse')}<span>Collapse</span></button>`;
}

/** The issuer switcher's options. */
export function scopeOptions(issuers) {
  return html`<option value="all"${S.scope === 'all' ? html` selected` : ''}>All issuers</option>${issuers.map((i) => html`<option value="${i.id}"${S.scope === i.id ? html` selected` : ''}>${i.name || 'Unnamed issuer'}</option>`)}`;
}
