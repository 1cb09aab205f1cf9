// Customise mode: the shown template's pages for the chosen issuer with an outline over every
// part that can be changed; a click opens a popover with its fields and settings, the side panel
// offers the accent and every setting. Saved into the issuer, never into the template.
import { put, saveError } from '../../data/saving.js';
import { toast } from '../../shell/dom.js';
import { E, R, T } from '../../modules.js';
import { clone } from '../../rules/helpers.js';
import { html, raw } from '../../rules/html.js';
import { CZ_FIELDS, mergeCustomised, spotBox, spotKeys } from '../../rules/customise-rules.js';
import { showRender } from '../../shell/previews.js';
import { openScreen } from '../../shell/navigate.js';
import { issuerOf } from '../../shell/scope.js';
import { render, syncDirty } from '../../shell/screen.js';
import { S } from '../../state.js';
import { issuerDirty, issuerSaved } from '../../shell/tabs.js';
import { editorSample, pvAccents, pvIssuer, pvShown } from './studio-state.js';

/** The state of Customise for the chosen real issuer, made or refreshed; null for the example issuer. */
export function czEnsure() {
  const pv = S.pv;
  const iss = issuerOf(pv?.issuerId);
  if (!iss) return null;
  if (!pv.cz || pv.cz.issuerId !== iss.id || !pv.cz.dirty) {
    const copy = E.normIssuer(clone(iss));
    pv.cz = { issuerId: iss.id, iss: copy, base: clone(copy), dirty: false, open: pv.cz?.issuerId === iss.id ? pv.cz.open : null, hot: pv.cz?.hot ?? [] };
  }
  return pv.cz;
}

export const czDirty = () => Boolean(S.pv?.cz?.dirty);

/** The working copy's values for a template, made when `create`. */
export function czValues(id, create) {
  const t = S.pv.cz.iss.template;
  if (!t.custom?.[id]) {
    if (!create) return {};
    t.custom = { ...(t.custom ?? {}), [id]: {} };
  }
  return t.custom[id];
}

const LABEL = T.FIELD_LABELS;
const nameOr = (cz, fallback) => cz?.iss?.name || fallback;

function control(s, value, place) {
  const id = `cz-${place}-${s.id}`;
  const data = raw(`data-cz-set="${String(s.id).replace(/"/g, '')}"`);
  const label = s.label || s.id;
  switch (s.type) {
    case 'toggle':
      return html`<label class="check"><input type="checkbox" id="${id}" ${data}${value ? raw(' checked') : ''}>${label}</label>`;
    case 'choice':
      return html`<label class="cz-field" for="${id}"><span class="cz-lbl">${label}</span><select id="${id}" ${data}>${s.options.map((o) => html`<option value="${o.value}"${o.value === value ? raw(' selected') : ''}>${o.label ?? o.value}</option>`)}</select></label>`;
    case 'range':
      return html`<label class="cz-field" for="${id}"><span class="cz-lbl">${label}</span><span class="cz-range"><input type="range" id="${id}" ${data} min="${s.min}" max="${s.max}" step="${s.step ?? 1}" value="${value}"><span>${value}${s.unit ?? ''}</span></span></label>`;
    case 'color': {
      const shown = value === 'accent' ? E.template(S.pv.cz.iss).accent : value;
      return html`<div class="cz-field"><span class="cz-lbl">${label}</span><div class="sws">
        <button type="button" class="chip" data-act="cz-set" data-v="${s.id}|accent" aria-pressed="${value === 'accent' ? 'true' : 'false'}">Same as accent</button>
        ${pvAccents().map((a) => html`<button type="button" class="sw" data-act="cz-set" data-v="${s.id}|${a}" style="background:${a}" aria-label="${label} ${a}" aria-pressed="${a === value ? 'true' : 'false'}"></button>`)}
        <input type="color" id="${id}" ${data} value="${String(shown).toLowerCase()}" aria-label="${label}"></div></div>`;
    }
    case 'image':
      return html`<div class="cz-field"><span class="cz-lbl">${label}</span><span class="hint">${value ? 'Chosen from the media library' : 'None'}</span>
        <div class="row"><button type="button" class="btn small" data-act="cz-image" data-v="${s.id}">${value ? 'Change…' : 'Choose…'}</button>${value && html`<button type="button" class="btn small" data-act="cz-image-clear" data-v="${s.id}">Remove</button>`}</div>${s.hint && html`<p class="hint">${s.hint}</p>`}</div>`;
    default:
      return html`<label class="cz-field" for="${id}"><span class="cz-lbl">${label}</span><input id="${id}" ${data} maxlength="300" value="${value ?? ''}"></label>`;
  }
}

/** The settings of what the studio shows (its draft's when it has one). */
const czDefs = (entry) => pvShown(entry)?.meta?.settings ?? [];
const valueOf = (entry, s) => T.settingValue(s, czValues(entry.id, false)[s.id], false);

function czLogo() {
  const logo = S.pv.cz.iss.logo;
  return html`<div class="cz-field"><span class="cz-lbl">Logo</span>
    <div class="row"><button type="button" class="btn small" data-act="cz-logo">${logo ? 'Change…' : 'Choose logo…'}</button>${logo && html`<button type="button" class="btn small" data-act="cz-logo-clear">Remove</button>`}</div>
    <p class="hint">From the media library. SVG stays sharp in the PDF.</p></div>`;
}

export const customisePanel = {
  head() {
    const cz = czEnsure();
    if (!cz) return '';
    return html`<span class="dirty" id="dirty-flag" hidden><span class="dot"></span>Unsaved changes</span>
      <button type="button" class="btn small" id="dirty-discard" data-act="cz-discard" hidden>Discard changes</button>
      <button type="button" class="btn" data-act="cz-reset">Reset to template</button>
      <button type="button" class="btn primary" data-act="cz-save">Save for ${nameOr(cz, 'this issuer')}</button>`;
  },
  body(entry) {
    const cz = czEnsure();
    if (!cz) {
      return html`<div class="card empty"><span>Add an issuer first</span><p>Customising saves the logo, texts and settings for an issuer.</p>
        <button type="button" class="btn primary" data-act="issuer-new">Add issuer</button></div>`;
    }
    const name = nameOr(cz, '');
    const defs = czDefs(entry);
    const accent = E.template(cz.iss).accent;
    return html`<div class="cz"><div class="cz-stage" id="cz-stage"><div id="cz-pages"></div><div class="cz-pop" id="cz-pop" hidden></div></div>
      <aside class="cz-side"><h2>Customise for ${name || 'this issuer'}</h2>
      <p class="hint">Click anything outlined on the page. Saved for ${name || 'the issuer'}, not in the template, so a built-in template can be customised too.</p>
      ${czLogo()}
      <div class="cz-field"><span class="cz-lbl">Accent colour</span><div class="sws">${pvAccents().map((a) => html`<button type="button" class="sw" data-act="cz-accent" data-v="${a}" style="background:${a}" aria-label="Accent ${a}" aria-pressed="${a === accent ? 'true' : 'false'}"></button>`)}
        <input type="color" id="cz-color" value="${accent.toLowerCase()}" aria-label="Any accent colour"></div></div>
      <h3>This template offers</h3>
      ${defs.length ? defs.map((s) => control(s, valueOf(entry, s), 'side'))
        : html`<p class="hint">${entry.meta?.name || 'This template'} has no settings of its own. A template lists them under "settings" in template.json; see the guide.</p>`}
      <div id="cz-notes"></div></aside></div>`;
  },
};

/** The label of a spot: its issuer fields, then its settings, without repeats. */
function spotLabel(spot, entry) {
  const defs = czDefs(entry);
  const out = [];
  for (const p of spot.ed.split(/\s+/).filter(Boolean)) {
    const f = T.EDITABLE[p];
    if (f && !out.includes(LABEL[f])) out.push(LABEL[f]);
  }
  for (const id of spot.set.split(/\s+/).filter(Boolean)) {
    const s = defs.find((d) => d.id === id);
    if (s && !out.includes(s.label || s.id)) out.push(s.label || s.id);
  }
  return out.length ? out.join(', ') : 'this';
}

function czPages(r, label, entry) {
  const cz = S.pv.cz;
  const keys = spotKeys(r.hot ?? []);
  cz.hot = (r.hot ?? []).map((s, i) => ({ ...s, key: keys[i] }));
  return r.pages.map((page, i) => {
    const spots = cz.hot.filter((s) => s.page === i).map((s) => {
      const b = spotBox(s, page);
      const l = spotLabel(s, entry);
      return `<button type="button" class="hot${cz.open === s.key ? ' open' : ''}" data-act="cz-hot" data-v="${R.esc(s.key)}" data-label="${R.esc(l)}" aria-label="Change ${R.esc(l)}" style="left:${b.left}%;top:${b.top}%;width:${b.width}%;height:${b.height}%"></button>`;
    }).join('');
    return `<div class="cz-page">${R.toSvg(page, `${label}, page ${i + 1}`)}${spots}</div>`;
  }).join('');
}

/** Draws the pages for the working copy after `delay` ms (120 unless given). */
export function refreshCustomise(entry, delay) {
  const cz = czEnsure();
  if (!cz) return;
  const shown = pvShown(entry);
  const iss = pvIssuer(shown);
  showRender('cz-pages', editorSample(S.pv, iss), iss, `${shown.meta?.name || 'Template'} preview`, {
    tpl: shown, delay: delay ?? 120,
    html: (r, l) => czPages(r, l, entry),
    done: (r) => {
      const st = document.getElementById('pv-status');
      if (st) st.textContent = r.errors?.length ? 'Has errors' : `${r.pages.length} ${r.pages.length === 1 ? 'page' : 'pages'}`;
      const notes = document.getElementById('cz-notes');
      if (notes) notes.innerHTML = [...(r.errors ?? []), ...(r.warnings ?? [])].map((m) => `<p class="hint">${R.esc(m)}</p>`).join('');
      if (cz.open) czOpen(cz.open, false);
    },
  });
}

/** Opens the popover of a spot beside it. */
export function czOpen(key, focus = true) {
  const cz = S.pv.cz;
  const entry = S.templates.find((t) => t.id === S.pv.id);
  const [ed, set] = key.split('|');
  const spot = cz.hot.find((s) => s.key === key) ?? { ed, set, key };
  cz.open = key;
  const pop = document.getElementById('cz-pop');
  if (!pop || !entry) return;
  const fields = [...new Set(spot.ed.split(/\s+/).map((p) => T.EDITABLE[p]).filter(Boolean))];
  const defs = czDefs(entry);
  const sets = spot.set.split(/\s+/).map((id) => defs.find((d) => d.id === id)).filter(Boolean);
  const first = spotLabel(spot, entry).split(', ')[0];
  pop.innerHTML = String(html`<div class="cz-pop-head"><span>${first}</span><button type="button" class="btn small" data-act="cz-close" aria-label="Close">×</button></div>
    ${fields.map((f) => (f === 'logo' ? czLogo() : html`<label class="cz-field" for="cz-f-${f}"><span class="cz-lbl">${LABEL[f]}</span><input id="cz-f-${f}" data-cz-field="${f}" value="${cz.iss[f] ?? ''}"></label>`))}
    ${sets.map((s) => control(s, valueOf(entry, s), 'pop'))}
    ${fields.some((f) => f !== 'logo') && html`<p class="hint">Changes the issuer, so every template shows it.</p>`}`);
  pop.hidden = false;
  for (const b of document.querySelectorAll('.hot')) b.classList.toggle('open', b.dataset.v === key);
  czPlace();
  if (focus) pop.querySelector('input:not([type="color"]), select, .btn.primary')?.focus();
}

export function czClose() {
  const cz = S.pv?.cz;
  if (cz) cz.open = null;
  const pop = document.getElementById('cz-pop');
  if (pop) pop.hidden = true;
  for (const b of document.querySelectorAll('.hot.open')) b.classList.remove('open');
}

/** Places the popover: right of the spot, else left, else below it, inside the stage. */
export function czPlace() {
  const pop = document.getElementById('cz-pop');
  const stage = document.getElementById('cz-stage');
  const key = S.pv?.cz?.open;
  const btn = key && [...document.querySelectorAll('.hot')].find((b) => b.dataset.v === key);
  if (!pop || !stage || !btn) return;
  const sb = stage.getBoundingClientRect();
  const b = btn.getBoundingClientRect();
  const w = pop.offsetWidth || 280;
  let left = b.right - sb.left + 10;
  let top = b.top - sb.top;
  if (left + w > sb.width) {
    left = b.left - sb.left - 10 - w;
    if (left < 0) {
      left = Math.min(b.left - sb.left, sb.width - w);
      top = b.bottom - sb.top + 8;
    }
  }
  pop.style.left = `${Math.max(0, left)}px`;
  pop.style.top = `${Math.max(0, top)}px`;
}

/** Marks unsaved and draws again after `delay`. */
export function czChanged(delay) {
  S.pv.cz.dirty = true;
  syncDirty();
  refreshCustomise(S.templates.find((t) => t.id === S.pv.id), delay ?? 120);
}

/** Sets a setting of the shown template in the working copy. */
export function czSetting(id, value, delay) {
  const entry = S.templates.find((t) => t.id === S.pv.id);
  const s = czDefs(entry).find((d) => d.id === id);
  if (!s) return;
  czValues(entry.id, true)[id] = T.settingValue(s, value, false);
  czChanged(delay);
  for (const el of document.querySelectorAll(`[data-cz-set="${CSS.escape(id)}"]`)) {
    if (el === document.activeElement) continue;
    if (el.type === 'checkbox') el.checked = Boolean(value);
    else if (el.type !== 'color' || value !== 'accent') el.value = String(value);
  }
}

export function czAccent(hex) {
  const v = E.normHex(hex);
  if (!v) return;
  S.pv.cz.iss.template = { ...S.pv.cz.iss.template, accent: v };
  czChanged(0);
}

export function czField(field, value) {
  if (!CZ_FIELDS.includes(field)) return;
  S.pv.cz.iss[field] = value;
  czChanged(250);
}

/**
 * Runs the library picker for the issuer in Customise and gives the working copy to change, or null
 * when the pick was cancelled or Customise was left (another issuer, mode or page) meanwhile.
 */
async function czPick(title, current, what, hint) {
  const pv = S.pv;
  const issuerId = pv?.cz?.issuerId;
  if (!issuerId) return null;
  const ref = await openScreen('issuer-logo-pick', title, current, what, hint);
  const cz = S.pv?.cz;
  if (ref == null || S.view !== 'studio' || S.pv !== pv || pv.mode !== 'customise' || cz?.issuerId !== issuerId) return null;
  return { cz, ref };
}

/** Chooses the issuer's logo from the library into the working copy. */
export async function czPickLogo() {
  const cz = S.pv?.cz;
  if (!cz) return;
  const picked = await czPick(`Logo for ${nameOr(cz, 'this issuer')}`, cz.iss.logo, 'the logo', '');
  if (!picked) return;
  picked.cz.iss.logo = picked.ref;
  picked.cz.dirty = true;
  render();
  toast(picked.ref ? 'Logo changed. Save to keep it.' : 'Logo removed. Save to keep it.');
}

/** Chooses a library image for an image setting of the shown template. */
export async function czPickImage(id) {
  const cz = S.pv?.cz;
  const entry = S.templates.find((t) => t.id === S.pv?.id);
  const s = entry && czDefs(entry).find((d) => d.id === id && d.type === 'image');
  if (!cz || !s) return;
  const picked = await czPick(`${s.label || s.id} for ${nameOr(cz, 'this issuer')}`, valueOf(entry, s), 'the invoice design', s.hint ?? '');
  if (!picked || S.pv.id !== entry.id) return;
  czValues(entry.id, true)[id] = T.settingValue(s, picked.ref, false);
  picked.cz.dirty = true;
  render();
}

/** Removes the working copy's values for the shown template. */
export function czReset() {
  const entry = S.templates.find((t) => t.id === S.pv.id);
  const t = S.pv.cz.iss.template;
  if (t.custom?.[entry.id]) {
    const custom = { ...t.custom };
    delete custom[entry.id];
    t.custom = custom;
    S.pv.cz.dirty = true;
    render();
    toast("Back to the template's own settings. Save to keep it.");
  } else {
    toast(`Nothing to reset: ${entry.meta?.name || 'the template'} is shown with its own settings.`);
  }
}

/** Saves what Customise changed into the issuer as it is saved now. */
export async function czSave() {
  const cz = S.pv?.cz;
  const saved = issuerOf(cz?.issuerId);
  if (!cz || !saved) return;
  const name = saved.name || 'the issuer';
  if (issuerDirty(saved.id)) {
    toast(`First save or discard your changes to ${name} on the issuer page.`);
    return;
  }
  const data = mergeCustomised(saved, cz.base, cz.iss, S.pv.id);
  data.template = { ...data.template, ...E.template(data) };
  try {
    await put('issuers', saved.id, data, 'issuer.design');
  } catch (e) {
    saveError(e);
    return;
  }
  issuerSaved(issuerOf(saved.id));
  S.pv.cz = null;
  toast(`Saved for ${data.name || name}. Invoices already saved keep their look.`);
  render();
}
