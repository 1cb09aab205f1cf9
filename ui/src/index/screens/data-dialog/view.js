// The markup of the protection dialogs: the Data dialog (account, location, moving and backing
// up, protection and its lock time, extras), "Protect with passwords", the recovery key and
// "Change my password". State -> markup only; actions.js beside it opens them and acts.
import { html } from '../../rules/html.js';
import { newPwFields } from '../../shell/lock.js';
import { accessText, canText } from '../../rules/people-text.js';
import { LOCK_CHOICES, ROLE_LABEL, lockLabel, offeredName, recoveryLines } from '../../rules/protection-rules.js';
import { may } from '../../shell/rights.js';
import { S } from '../../state.js';
import { icon } from '../../shell/view-parts.js';

/** The folder of the data file's path. */
export const folderOf = (path) => String(path).replace(/[\\/][^\\/]*$/, '');

const countText = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

/**
 * What the Data dialog says about the installed extras; the extras screens may replace it.
 * text(): one sentence naming the package and what it adds.
 */
export const DATA_HOOKS = {
  extrasText() {
    const m = S.extras?.manifest ?? {};
    const parts = [];
    if (m.background?.model) parts.push(S.extras?.ai === true ? 'AI background removal' : 'AI background removal (not for this system)');
    if (Array.isArray(m.samples) && m.samples.length) parts.push(countText(m.samples.length, 'sample image'));
    if (Array.isArray(m.templates) && m.templates.length) parts.push(countText(m.templates.length, 'extra template'));
    const name = typeof m.name === 'string' && m.name ? m.name : 'Extras';
    return `${name}${parts.length ? `: ${parts.join(', ')}` : ''}.`;
  },
};

/**
 * Said before protection is switched on: what stays readable. PDFs are written to be sent, and an
 * export is made to be carried elsewhere.
 */
export const NOT_ENCRYPTED = 'Saved PDFs and exported files are not encrypted: anyone who can open them can read them.';

const section = (title, body) => html`<section class="dsec"><h3>${title}</h3>${body}</section>`;

function youSection(me) {
  const issuers = accessText(me.role, me.allIssuers ? 'all' : me.issuers);
  return section('You', html`<dl class="kv">
      <dt>Name</dt><dd>${me.name}</dd>
      <dt>Role</dt><dd>${ROLE_LABEL[me.role] ?? me.role}</dd>
      <dt>Issuers</dt><dd>${issuers}</dd>
      <dt>Can</dt><dd>${canText(me.role, me.rights)}</dd>
    </dl>
    ${me.id !== 'recovery' && html`<div class="acts"><button type="button" class="btn" data-act="data-password">${icon('key-round')}Change my password…</button></div>`}`);
}

function moveSection() {
  return section('Move and back up', html`<p class="hint">Export a copy to move the app to another computer or to keep it somewhere else. Import adds or replaces data from such a copy.</p>
    <div class="acts"><button type="button" class="btn" data-act="data-export">${icon('download')}Export…</button>
      <button type="button" class="btn" data-act="data-import">${icon('upload')}Import…</button>
      <input type="file" id="data-import" accept=".zip,.json" hidden></div>`);
}

function lockChoice(v, admin) {
  if (!admin) return html`<p>${lockLabel(v)}</p>`;
  const current = Number(v);
  const choices = LOCK_CHOICES.includes(current) ? LOCK_CHOICES : [...LOCK_CHOICES, current];
  return html`<select id="lock-minutes" aria-label="Lock">${choices.map((n) => html`<option value="${n}"${n === current ? html` selected` : ''}>${lockLabel(n)}</option>`)}</select>`;
}

function protectionSection(v, admin) {
  if (!v?.protected) {
    return section('Protection', html`<p class="prot off">${icon('shield')}Not protected</p>
      <p>Anyone who can open this folder can read and change your invoices, clients and bank details: from a synced folder, a copied backup or a lost laptop.</p>
      <p class="hint">${NOT_ENCRYPTED}</p>
      <div class="acts"><button type="button" class="btn primary" data-act="data-protect">${icon('lock')}Protect with passwords…</button></div>`);
  }
  return section('Protection', html`<p class="prot on">${icon('shield-check')}Protected</p>
    <p>Invoices, clients, issuers, templates, backups and the activity log are encrypted. Saved PDFs are normal files, ready to send.</p>
    ${v.plainLeftovers === true && html`<p class="note">An unencrypted invoices.json is still in this folder. The app doesn't use it: delete it once you have checked your data.</p>`}
    <div class="lock-row"><span class="label">Lock</span>${lockChoice(v.lockMinutes, admin)}</div>
    <div class="acts">${admin && html`<button type="button" class="btn" data-act="data-recovery">${icon('key-round')}New recovery key…</button>`}
      <button type="button" class="btn" data-act="lock-now">${icon('lock')}Lock now</button></div>`);
}

function extrasSection(admin) {
  const x = S.extras;
  const body = x?.installed
    ? html`<p>${DATA_HOOKS.extrasText()}</p><p class="path">${x.dir ?? ''}</p>`
    : html`<p class="hint">The full package of Tarnwick adds an AI model that removes backgrounds from photos and scans, sample images and more templates. Install it from its zip, or put its extras folder beside the app.</p>`;
  return section('Extras', html`${body}${admin && html`<div class="acts"><button type="button" class="btn" data-act="extras-install">${icon('upload')}${x?.installed ? 'Replace from a zip…' : 'Install from a zip…'}</button>
      <input type="file" id="extras-file" accept=".zip" hidden></div>`}`);
}

/**
 * The Data dialog. me: the signed-in profile in a protected folder, else null; inApp: whether the
 * framework is there (export, import and extras need it).
 */
export function dataDialogMarkup({ me, inApp }) {
  const v = S.vault;
  const admin = may('admin');
  return html`<div class="dhead"><span class="dbadge">${icon('database')}</span><div><h2>${me ? 'Account and data' : 'Data'}</h2><p class="hint">Where this app keeps your invoices, and who can read them.</p></div></div>
    ${me && youSection(me)}
    ${section('Location', html`<p class="path">${folderOf(S.dataPath) || 'Unknown'}</p>
      <div class="acts"><button type="button" class="btn" data-act="data-folder">${icon('folder')}Open folder</button></div>`)}
    ${inApp && (may('exportData') || admin) && moveSection()}
    ${protectionSection(v, admin)}
    ${inApp && extrasSection(admin)}
    <div class="dacts"><button type="button" class="btn primary" data-act="dlg-close">Close</button></div>`;
}

/** "Protect with passwords": the name and the password of the first admin. */
export function protectMarkup() {
  return html`<form class="dform prot-form" data-submit="protect">
    <div class="dhead"><span class="dbadge">${icon('shield')}</span><h2>Protect with passwords</h2></div>
    <p>Your invoices, clients, issuers, templates, images, backups and the activity log get encrypted, and the app asks for your password when it starts. You become its admin: later you can add people with their own passwords and give each of them only some issuers.</p>
    <p class="note">${NOT_ENCRYPTED}</p>
    <p class="note">First make a copy of the data folder and keep it somewhere safe.</p>
    <label>Your name<input id="pr-name" value="${offeredName(S.issuers)}" autocomplete="name"></label>
    ${newPwFields('pr', 'Password')}
    <p class="msg" id="pr-msg" role="alert"></p>
    <div class="dacts"><button type="button" class="btn" data-act="dlg-cancel">Cancel</button>
      <button type="submit" class="btn primary" id="pr-go">Protect</button></div></form>`;
}

/** The recovery key, shown once, with the check that it was kept. */
export function recoveryMarkup(code, first) {
  const [head, tail] = recoveryLines(code);
  return html`<form class="dform rc-form" data-submit="recovery-ok">
    <h2>${first ? 'Protected. Now keep your recovery key' : 'Your new recovery key'}</h2>
    <p>If a password is forgotten, this key is the only way back in: without it the data can't be recovered by anyone. Print it or keep it in a password manager, not in the data folder.</p>
    <div class="rcode" id="rc-code"><span>${head}</span><br><span>${tail}</span></div>
    <div class="acts"><button type="button" class="btn" data-act="rc-copy">${icon('copy')}Copy</button></div>
    <label>To confirm you kept it, type its last four characters<input id="rc-check" maxlength="4" autocomplete="off" spellcheck="false"></label>
    <p class="msg" id="rc-msg" role="alert"></p>
    <div class="dacts"><button type="submit" class="btn primary" id="rc-go">Done</button></div></form>`;
}

/** "Change my password". */
export function passwordMarkup() {
  return html`<form class="dform" data-submit="my-password">
    <h2>Change my password</h2>
    <label>Current password<input type="password" id="mp-cur" autocomplete="current-password"></label>
    ${newPwFields('mp')}
    <p class="msg" id="mp-msg" role="alert"></p>
    <div class="dacts"><button type="button" class="btn" data-act="data-open">Back</button>
      <button type="submit" class="btn primary" id="mp-go">Change password</button></div></form>`;
}
