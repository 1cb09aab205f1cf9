// One image's details: the dialog to rename, tag, make private or share it, deleting it (never
// while something uses it), and moving logos kept inside issuers into the library.
import { attr, html } from '../../rules/html.js';
import { clone, errText, iso, today } from '../../rules/helpers.js';
import { countText, dataUrlToBytes, mediaFacts, parseTags, useText } from '../../rules/media-rules.js';
import { E } from '../../modules.js';
import {
  canPrivate, dropLoaded, fillMedia, loadMedia, mediaAddBytes, mediaMay, mediaOf, mediaUses,
} from '../../data/media.js';
import { logEvent, put } from '../../data/saving.js';
import { ask, closeDialog, openDialog, toast } from '../../shell/dom.js';
import { lockedError } from '../../shell/lock.js';
import { may, who } from '../../shell/rights.js';
import { render } from '../../shell/screen.js';
import { issuerDirty, issuerSaved } from '../../shell/tabs.js';
import { S } from '../../state.js';
import { inlineLogoIssuers, mediaImg } from './view.js';

const NAME_MAX = 120;

/** Who may use the private box of an image, and the hint when they may not. */
function privateState(m, uses) {
  const me = who();
  const mine = !m.by?.id || m.by.id === me?.id;
  const shown = canPrivate() && (m.private || mine);
  let enabled = mediaMay(m);
  let hint = '';
  if (m.private && !may('manageMedia')) {
    enabled = false;
    hint = 'Sharing it needs the right to change shared images.';
  } else if (!m.private && (!mine || uses.any)) {
    enabled = false;
    if (uses.any) hint = 'In use, so it stays shared.';
  }
  return { shown, enabled, hint };
}

/** The details dialog's markup. */
export function mediaDialogMarkup(m) {
  const uses = mediaUses(m.id);
  const can = mediaMay(m);
  const priv = privateState(m, uses);
  const changeable = can || priv.enabled;
  const by = m.by?.name ? ` · added by ${m.by.name}` : '';
  const on = m.added ? ` · on ${E.fmtDate(iso(new Date(m.added * 1000)))}` : '';
  return html`<form class="dform" data-submit="media" novalidate>
    <h2>${m.name}</h2>
    <div class="mdetail"><div class="mbig checker">${mediaImg(m.id, m.name, false)}</div>
      <div class="mfields">
        <label for="md-name">Name<input id="md-name" type="text" maxlength="${NAME_MAX}" value="${m.name}"${attr('disabled', !can)}></label>
        <label for="md-tags">Tags<span class="hint">Separated by commas. The search finds them.</span><input id="md-tags" type="text" placeholder="logo, signature, stamp" value="${(m.tags ?? []).join(', ')}"${attr('disabled', !can)}></label>
        ${priv.shown && html`<label class="check"><input type="checkbox" id="md-private"${attr('checked', Boolean(m.private))}${attr('disabled', !priv.enabled)}>Private: only I see it</label>${priv.hint && html`<p class="hint">${priv.hint}</p>`}`}
        <p class="hint">${mediaFacts(m)}${by}${on}</p>
        <p class="hint" id="md-uses">${useText(uses)}${uses.any ? ". An image in use can't be deleted." : ''}</p>
      </div></div>
    <p class="msg" id="md-msg"></p>
    <div class="dacts">
      ${can && !uses.any && html`<button type="button" class="btn danger" data-act="media-del" data-v="${m.id}">Delete</button>`}
      ${may('write') && html`<button type="button" class="btn" data-act="media-open-editor" data-v="${m.id}">Edit a copy…</button>`}
      <button type="button" class="btn" data-act="dlg-cancel">${changeable ? 'Cancel' : 'Close'}</button>
      ${changeable && html`<button type="submit" class="btn primary" id="md-go">Save</button>`}
    </div>
  </form>`;
}

/** Opens the details of an image. */
export function mediaDialog(id) {
  const m = mediaOf(id);
  if (!m) return;
  S.mopen = id;
  const d = openDialog(mediaDialogMarkup(m), { wide: true, onClose: () => { S.mopen = null; } });
  fillMedia(d);
}

/** Saves the details dialog: name and tags first, then private or shared. */
export async function mediaSave() {
  const m = mediaOf(S.mopen);
  const msg = document.getElementById('md-msg');
  if (!m || !msg) return;
  const name = document.getElementById('md-name').value.trim();
  if (!name) {
    msg.textContent = 'Give the image a name.';
    return;
  }
  const tags = parseTags(document.getElementById('md-tags').value);
  const box = document.getElementById('md-private');
  const patch = {};
  if (name !== m.name) patch.name = name;
  if (JSON.stringify(tags) !== JSON.stringify(m.tags ?? [])) patch.tags = tags;
  const moving = box && !box.disabled && box.checked !== Boolean(m.private);
  const go = document.getElementById('md-go');
  if (go) go.disabled = true;
  try {
    let id = m.id;
    if (Object.keys(patch).length) id = (await S.local('media_update', { id, patch, day: today() })).id;
    if (moving) await S.local('media_update', { id, patch: { private: box.checked }, day: today() });
    closeDialog();
    await loadMedia();
    render();
    toast(moving ? (box.checked ? `${name} is private now: only you see it.` : `${name} is shared now.`) : 'Saved.');
  } catch (e) {
    if (go) go.disabled = false;
    if (!lockedError(e)) msg.textContent = `Could not save: ${errText(e)}`;
  }
}

/** Deletes an image after asking; an image in use is refused. */
export async function mediaDelete(id) {
  const m = mediaOf(id);
  if (!m) return;
  if (mediaUses(id).any) {
    toast(`${m.name} is in use, so it can't be deleted.`);
    return;
  }
  if (!(await ask(`Delete ${m.name}?`, 'It is removed from the library. A copy stays in the backups folder.', 'Delete image', true))) return;
  try {
    await S.local('media_delete', { id, day: today() });
    dropLoaded(id);
    await loadMedia();
    render();
    toast(`${m.name} deleted.`);
  } catch (e) {
    if (!lockedError(e)) toast(`Could not delete: ${errText(e)}`);
  }
}

/** Moves the logos kept inside issuers into the shared library and points the issuers at them. */
export async function moveLogos() {
  const list = inlineLogoIssuers();
  const dirty = list.find((i) => issuerDirty(i.id));
  if (dirty) {
    toast(`First save or discard your changes to ${dirty.name || 'the issuer'}.`);
    return;
  }
  let moved = 0;
  const problems = [];
  for (const iss of list) {
    const bytes = dataUrlToBytes(iss.logo);
    if (!bytes) continue;
    try {
      const rec = await mediaAddBytes(bytes, { name: `Logo of ${iss.name || 'issuer'}`, private: false, tags: ['logo'] });
      const next = { ...clone(iss), logo: E.mediaRef(rec.id) };
      await put('issuers', iss.id, next);
      issuerSaved(next);
      moved += 1;
    } catch (e) {
      if (lockedError(e)) break;
      problems.push(`Could not move the logo of ${iss.name || 'the issuer'}: ${errText(e)}`);
    }
  }
  await loadMedia();
  if (moved) {
    logEvent('media.logos', '', { count: moved });
    toast([...problems, `${countText(moved, 'logo')} moved into the library.`].join(' '));
  } else if (problems.length) toast(problems.join(' '));
  render();
}
