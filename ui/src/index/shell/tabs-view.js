// The markup of the editor tab bar: one tab per open editor, the shown one marked.
import { EDITORS, studioDirty } from './editors.js';
import { html } from '../rules/html.js';
import { E } from '../modules.js';
import { issuerOf, multi } from './scope.js';
import { S } from '../state.js';
import { shownTab, tabDirty, tabState } from '../rules/tab-rules.js';
import { icon } from './view-parts.js';

/** Label, second line and mark of a tab. */
export function tabLabel(t) {
  const st = tabState(S, t);
  if (t.kind === 'edit') {
    const d = st.draft ?? {};
    const iss = issuerOf(d.issuerId);
    const second = [];
    if (!d.id && d.number) second.push(`No. ${d.number}`);
    if (multi() && iss) second.push(iss.name);
    const accent = E.template(iss ?? {}).accent;
    return { label: d.id ? `No. ${d.number ?? ''}` : 'New invoice', second: second.join(' · '),
      mark: html`<span class="wtab-mark" style="background:${accent}"></span>` };
  }
  if (t.kind === 'doc') {
    const d = st.ddraft ?? {};
    const second = [];
    if (!d.id) second.push('new');
    if (d.number) second.push(`No. ${d.number}`);
    if (multi() && issuerOf(d.issuerId)) second.push(issuerOf(d.issuerId).name);
    const ops = EDITORS.doc;
    const label = d.id ? ops.docLabel(d) : (ops.typeName?.(d) ?? 'New document');
    return { label, second: second.join(' · '), mark: html`<span class="wtab-mark">${icon('documents')}</span>` };
  }
  if (t.kind === 'issuer') {
    const d = st.idraft ?? {};
    const label = d.id ? (issuerOf(d.id)?.name || d.name || 'Issuer') : 'New issuer';
    return { label, second: '', mark: html`<span class="wtab-mark">${icon('issuers')}</span>` };
  }
  const label = EDITORS.studio.label?.(S) || 'Template studio';
  return { label, second: '', mark: html`<span class="wtab-mark">${icon('templates')}</span>` };
}

export function tabsMarkup() {
  const shown = shownTab(S);
  return html`${S.tabs.map((t) => {
    const { label, second, mark } = tabLabel(t);
    const dirty = tabDirty(S, t, () => studioDirty(S));
    const on = t === shown;
    const title = label + (second ? ` · ${second}` : '') + (dirty ? ' (unsaved changes)' : '');
    return html`<div class="wtab${on ? ' on' : ''}">
      <button type="button" class="wtab-go" role="tab" aria-selected="${on ? 'true' : 'false'}" data-act="tab-go" data-v="${t.n}" title="${title}">${mark}<span>${label}${second && html`<small>${second}</small>`}</span>${dirty && html`<span class="dot" title="Unsaved changes"></span>`}</button>
      <button type="button" class="wtab-x" data-act="tab-close" data-v="${t.n}" aria-label="Close ${label}" title="Close (Ctrl+W)">×</button>
    </div>`;
  })}`;
}
