// The Users page (the people who sign in to a protected folder) and the markup of its dialogs:
// the person form, its issuers-and-rights part, the new-password form and the password shown
// once. State -> markup only; actions.js beside it opens the dialogs and sends the commands.
import { attr, html } from '../../rules/html.js';
import { E } from '../../modules.js';
import { accessText, canText } from '../../rules/people-text.js';
import { who } from '../../shell/rights.js';
import { S } from '../../state.js';
import { icon, loadingCard, notes, pageHead } from '../../shell/view-parts.js';
import { dhead, dsec } from '../../shell/party-forms.js';

const roleLabel = (role) => (Object.hasOwn(E.ROLES, role) ? E.ROLES[role].label : String(role ?? ''));

function personRow(p, meId) {
  const self = p.id === meId;
  return html`<tr data-person="${p.id}">
    <td class="wrap"><b>${p.name}</b>${self && html` <span class="tag">you</span>`}${p.mustChange === true && html`<span class="hint">Has a temporary password, not changed yet</span>`}</td>
    <td>${roleLabel(p.role)}</td>
    <td class="wrap">${accessText(p.role, p.issuers)}</td>
    <td class="wrap">${canText(p.role, p.rights)}</td>
    <td class="r"><div class="acts">
      <button type="button" class="btn small" data-act="person-edit" data-id="${p.id}">${icon('pencil')}Edit</button>
      ${!self && html`<button type="button" class="btn small" data-act="person-reset" data-id="${p.id}">${icon('key-round')}New password</button>
      <button type="button" class="btn small danger" data-act="person-del" data-id="${p.id}">${icon('trash-2')}Remove</button>`}
    </div></td></tr>`;
}

const HINT = 'Each person signs in with their own password, sees only the issuers they are given and can do only what their role and rights allow.';

export function viewPeople() {
  const head = pageHead('Users', HINT, html`<button type="button" class="btn primary" data-act="person-new">${icon('plus')}Add user</button>`);
  if (!Array.isArray(S.people)) return html`${notes()}${head}${loadingCard()}`;
  const meId = who()?.id;
  return html`${notes()}${head}
    <div class="card"><div class="scroll"><table class="table people">
      <thead><tr><th>Person</th><th>Role</th><th>Issuers</th><th>Can</th><th><span class="sr">Actions</span></th></tr></thead>
      <tbody>${S.people.map((p) => personRow(p, meId))}</tbody></table></div></div>
    <div class="people-boxes">
      <section class="box"><h2>Roles</h2><dl class="kv">${Object.entries(E.ROLES).map(([, r]) => html`<dt>${r.label}</dt><dd>${r.about}</dd>`)}</dl></section>
      <section class="box"><h2>Recovery key</h2>
        <p>Opens everything when a password is forgotten. Make a new one if it was lost or someone else has seen it: the old one then stops working.</p>
        <div class="acts"><button type="button" class="btn" data-act="data-recovery">${icon('key-round')}New recovery key…</button></div></section>
    </div>`;
}

/** The issuers and rights part of the person form, drawn into #ps-more again when the role changes. */
export function personMore(d) {
  if (d.role === 'admin') return html`<p class="hint">Admins see every issuer and can do everything.</p>`;
  const viewer = d.role === 'viewer';
  const issuers = [...S.issuers].sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')));
  const rights = viewer ? E.VIEWER_RIGHTS : E.RIGHT_ORDER;
  return html`${dsec('', 'Issuers', '', html`<div class="seg ps-all">
        <label><input type="radio" name="ps-all" value="all"${attr('checked', d.all)}>All issuers, also ones added later</label>
        <label><input type="radio" name="ps-all" value="some"${attr('checked', !d.all)}>Only these</label></div>
      <div class="checks" id="ps-issuers"${attr('hidden', d.all)}>${issuers.map((i) => html`<label class="check"><input type="checkbox" data-ps-issuer="${i.id}"${attr('checked', d.issuers.includes(i.id))}>${i.name || 'Unnamed issuer'}</label>`)}</div>`)}
    ${dsec('', 'Can also', viewer ? "viewers can't change anything" : 'besides making invoices and changing drafts',
      html`<div class="checks">${rights.map((r) => html`<label class="check"><input type="checkbox" data-ps-right="${r}"${attr('checked', d.rights[r] === true)}>${E.RIGHT_LABEL[r]}</label>`)}</div>`)}`;
}

/** The person form for the draft d; name is the entry's name when editing. */
export function personForm(d, name, password) {
  const adding = !d.id;
  const roles = Object.entries(E.ROLES).map(([role, r]) => html`<label class="check role"><input type="radio" name="ps-role" value="${role}"${attr('checked', d.role === role)}${attr('disabled', d.self && role !== 'admin')}><span><b>${r.label}</b><span class="hint">${r.about}</span></span></label>`);
  return html`<form class="dform" data-submit="person" novalidate>
    ${dhead('user-cog', adding ? 'Add a person' : `Edit ${name}`, '')}
    <label for="ps-name">Name<input id="ps-name" type="text" value="${name}" autocomplete="off"></label>
    ${dsec('', 'Role', '', html`<div class="roles">${roles}</div>${d.self && html`<p class="hint">You can't take away your own admin role: another admin can.</p>`}`)}
    <div id="ps-more">${personMore(d)}</div>
    ${adding && dsec('', 'Temporary password', '', html`<label for="ps-pw">Give this to them<span class="hint">they choose their own when they first sign in</span><input id="ps-pw" type="text" value="${password}" autocomplete="off" spellcheck="false"></label>`)}
    <p class="msg" id="ps-msg"></p>
    <div class="dacts"><button type="button" class="btn" data-act="dlg-cancel">Cancel</button><button type="submit" class="btn primary" id="ps-go">${adding ? 'Add person' : 'Save'}</button></div>
  </form>`;
}

/** The new-password form for a person. */
export function resetForm(name, password) {
  return html`<form class="dform" data-submit="person-reset" novalidate>
    ${dhead('key-round', `New password for ${name}`, '')}
    <p>${name}'s current password stops working. They sign in with this temporary one and then choose their own.</p>
    <label for="rs-pw">Temporary password<input id="rs-pw" type="text" value="${password}" autocomplete="off" spellcheck="false"></label>
    <p class="msg" id="rs-msg"></p>
    <div class="dacts"><button type="button" class="btn" data-act="dlg-cancel">Cancel</button><button type="submit" class="btn primary" id="rs-go">Set password</button></div>
  </form>`;
}

/** The temporary password, shown once after adding a person or giving them a new one. */
export function passwordShownMarkup(name, password, added) {
  return html`<div class="dform pw-shown">
    ${dhead('key-round', added ? `${name} can sign in` : `New password for ${name}`, '')}
    <p>Give ${name} this temporary password, in person or by phone rather than by email. When they sign in with it, they choose their own.</p>
    <code class="rcode" id="pw-shown">${password}</code>
    <div class="acts"><button type="button" class="btn" data-act="pw-copy" data-v="${password}">${icon('copy')}Copy</button></div>
    <p class="hint">It isn't shown again. If it gets lost, give them a new one.</p>
    <div class="dacts"><button type="button" class="btn primary" data-act="dlg-close">Done</button></div>
  </div>`;
}
