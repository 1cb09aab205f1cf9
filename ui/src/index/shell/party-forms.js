// Form pieces for parties (issuers, clients, and the People and document forms): labelled fields
// with their icons, the address and identifier blocks, the per-language details, the dialog
// form's heading, sections and buttons, and the printed block of a party.
import { attr, esc, html, raw } from '../rules/html.js';
import { E } from '../modules.js';
import { getPath } from '../rules/paths.js';
import { icon } from './view-parts.js';

/** The icon of a field, by the last part of its path. */
export const FIELD_ICON = Object.freeze({
  name: 'user', contact: 'user-round', position: 'briefcase', idNo: 'id-card', street: 'map-pin',
  postalCode: 'mailbox', city: 'building-2', region: 'map', country: 'globe', taxId: 'receipt',
  regNo: 'landmark', duns: 'hash', email: 'mail', phone: 'phone', website: 'link', notes: 'sticky-note',
  issuerId: 'building-2', bankName: 'landmark', bankAddress: 'map-pin',
});

/** A binding maker: the attribute that ties a field to its path (data-co on the issuer page, data-cf in the client form). */
export const binder = (name) => (path) => raw(` ${name}="${esc(path)}"`);

const idOf = (pfx, path) => pfx + String(path).replace(/\./g, '-');
const lastStep = (path) => String(path).split('.').pop();
const shown = (v) => (v === undefined || v === null ? '' : String(v));

/**
 * A maker of labelled text fields for one record: (path, label, opts) with opts type,
 * placeholder, hint, rows (a text area), required, inputmode, value (instead of the record's)
 * and icon (instead of the one its path gives).
 */
export function fieldFor(pfx, record, bind) {
  return (path, label, opts = {}) => {
    const id = idOf(pfx, path);
    const ico = opts.icon ?? FIELD_ICON[lastStep(path)];
    const value = 'value' in opts ? opts.value : shown(getPath(record, path));
    const common = html`id="${id}"${bind(path)}${attr('placeholder', opts.placeholder)}${attr('aria-required', opts.required ? 'true' : null)}${attr('inputmode', opts.inputmode)}${attr('maxlength', opts.maxlength)}`;
    const control = opts.rows
      ? html`<textarea ${common} rows="${opts.rows}">${value}</textarea>`
      : html`<input ${common} type="${opts.type ?? 'text'}" value="${value}">`;
    const hint = opts.hint && html`<span class="hint">${opts.hint}</span>`;
    const star = opts.required && html`<span class="req" aria-hidden="true">*</span>`;
    if (!ico) return html`<label for="${id}">${label}${star}${hint}${control}</label>`;
    return html`<label for="${id}">${label}${star}${hint}<span class="fi${opts.rows ? ' top' : ''}">${icon(ico)}${control}</span></label>`;
  };
}

/** Street (two rows), postal code and city side by side, region (optional) and country. */
export function addressFields(pfx, record, bind) {
  const f = fieldFor(pfx, record, bind);
  return html`${f('street', 'Street address', { rows: 2, placeholder: 'Street and number, building, floor' })}
    <div class="grid2">${f('postalCode', 'Postal code')}${f('city', 'City')}</div>
    ${f('region', 'Region / state', { hint: 'optional' })}
    ${f('country', 'Country')}`;
}

/** The custom identifier rows of a record (redrawn in place when rows are added or removed). */
export function idRows(pfx, record, bind, act) {
  const ids = Array.isArray(record.ids) ? record.ids : [];
  return html`${ids.map((e, i) => html`<div class="idrow">
      <input id="${pfx}ids-${i}-label"${bind(`ids.${i}.label`)} value="${shown(e?.label)}" placeholder="Name, e.g. EORI" aria-label="Identifier name">
      <input id="${pfx}ids-${i}-value"${bind(`ids.${i}.value`)} value="${shown(e?.value)}" placeholder="Value" aria-label="Identifier value">
      <button type="button" class="ibtn danger" data-act="${act}-del" data-i="${i}" aria-label="Remove identifier" title="Remove identifier">${icon('x')}</button>
    </div>`)}`;
}

/** Tax / VAT ID, registration number and DUNS in one row, the custom identifiers, and "Add identifier". */
export function idFields(pfx, record, bind, act) {
  const f = fieldFor(pfx, record, bind);
  return html`<div class="grid3">${f('taxId', 'Tax / VAT ID')}${f('regNo', 'Company reg. no.')}${f('duns', 'DUNS')}</div>
    <div class="idrows" id="${pfx}ids">${idRows(pfx, record, bind, act)}</div>
    <div class="row"><button type="button" class="btn small" data-act="${act}-add">${icon('plus')}Add identifier</button>
      <span class="hint">Any other number to print, e.g. EORI, PO number, supplier no.</span></div>`;
}

/** The start-language choices: English (empty value), the added packs, and the record's own code when its pack is gone. */
export function languageOptions(current) {
  const packs = E.packs();
  const own = current && current !== 'en' && !packs.some((p) => p.code === current) ? current : null;
  return html`<option value=""${attr('selected', !current || current === 'en')}>English</option>
    ${packs.map((p) => html`<option value="${p.code}"${attr('selected', p.code === current)}>${p.name}</option>`)}
    ${own && html`<option value="${own}" selected>${own} (not added)</option>`}`;
}

/**
 * The languages section: the start language and, per added pack, the details printed in that
 * language (empty ones fall back to the usual ones, shown as placeholders). Shown only when a
 * pack is added or the record has a language. wrap(title, hint, body) gives the section.
 */
export function langSection(pfx, record, bind, bank, startHint, wrap) {
  const packs = E.packs();
  if (!packs.length && !record.language) return '';
  const firstLine = (s) => shown(s).split('\n')[0];
  const perPack = packs.map((p) => {
    const base = `i18n.${p.code}.`;
    const f = fieldFor(pfx, record, bind);
    const field = (key, label, placeholder, rows) => f(base + key, label, { placeholder, rows });
    return html`<div class="lang-block"><h4>In ${p.name}</h4>
      ${field('name', 'Name', record.name)}
      <div class="grid2">${field('city', 'City', record.city)}${field('country', 'Country', record.country)}</div>
      ${field('street', 'Street address', firstLine(record.street), 2)}
      ${field('region', 'Region', record.region)}
      ${bank && html`<div class="grid2">${field('bankName', 'Bank', record.bank?.name)}${field('bankAddress', 'Bank address', record.bank?.address)}</div>
        <div class="grid2">${field('tagline', 'Tagline', record.tagline)}${field('thanks', 'Closing line', record.thanks)}</div>`}
    </div>`;
  });
  const id = `${pfx}language`;
  const body = html`<label for="${id}">Language<span class="hint">${startHint}</span>
      <select id="${id}"${bind('language')}>${languageOptions(record.language)}</select></label>${perPack}`;
  return wrap('Languages', 'for invoices and documents in other languages; empty fields use the details above', body);
}

/** A dialog form section: a soft panel with an uppercase title. */
export const dsec = (ico, title, hint, body) =>
  html`<section class="dsec"><h3>${ico && icon(ico)}${title}${hint && html`<span class="hint">${hint}</span>`}</h3>${body}</section>`;

/** A dialog form heading with its icon badge. */
export const dhead = (ico, title, subtitle) =>
  html`<div class="dhead"><span class="dbadge">${icon(ico)}</span><div><h2>${title}</h2>${subtitle && html`<p class="hint">${subtitle}</p>`}</div></div>`;

/** The dialog form's buttons: Cancel, and the primary save button that closes it with "ok". */
export const dacts = (save, cancel = 'Cancel') =>
  html`<div class="dacts"><button type="button" class="btn" data-act="dlg-cancel">${cancel}</button><button type="submit" class="btn primary" value="ok">${save}</button></div>`;

/** The printed block of a party: name, "Attn:" contact, address lines, identifier lines. */
export function partyCard(party) {
  const p = party ?? {};
  return html`<div class="party"><span>${p.name}</span>
    ${p.contact && html`<span>Attn: ${p.contact}</span>`}
    ${E.addressLines(p).map((l) => html`<span>${l}</span>`)}
    ${E.idLines(p).map((l) => html`<span class="hint">${l}</span>`)}</div>`;
}
