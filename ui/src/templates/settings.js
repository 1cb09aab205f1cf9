// The per-template settings an issuer can choose (template.json "settings"): checking them, the
// value an issuer's choice resolves to, and the CSS variables they set. Values that reach CSS are
// limited to colours, numbers and choice values without ; { } < > \, so a setting can never break
// out of its declaration.
import { E } from './engine-ref.js';
import { colors } from './colors.js';
import { asText, cut, isPlainObject, numberOf } from './text.js';

export const SETTING_TYPES = ['color', 'choice', 'toggle', 'range', 'text', 'image'];
const SETTING_ID = /^[A-Za-z][\w-]{0,40}$/;
const CSS_NAME = /^--[\w-]{1,60}$/;
const UNITS = ['pt', 'px', 'mm', '%', 'em'];
const UNSAFE_IN_CSS = /[;{}<>\\]/;
const MEDIA_REF = /^media:[0-9a-f]{32}$/;

function normOptions(list) {
  if (!Array.isArray(list)) return [];
  const options = [];
  for (const entry of list) {
    let value;
    let label;
    if (Array.isArray(entry)) [value, label] = entry;
    else if (isPlainObject(entry)) ({ value, label } = entry);
    else value = entry;
    value = asText(value);
    if (!value || UNSAFE_IN_CSS.test(value)) continue;
    options.push({ value, label: asText(label) || value });
    if (options.length === 20) break;
  }
  return options;
}

function normSetting(x, used) {
  const id = asText(x.id).trim();
  const type = x.type;
  if (!SETTING_ID.test(id) || used.has(id) || !SETTING_TYPES.includes(type)) return null;
  const s = { id, type, label: cut(asText(x.label) || id, 80) };
  if (typeof x.css === 'string' && CSS_NAME.test(x.css) && type !== 'text' && type !== 'image') s.css = x.css;
  if (type === 'image' && typeof x.hint === 'string') s.hint = cut(x.hint, 160);
  if (type === 'range') {
    s.min = numberOf(x.min, 0);
    s.max = Math.max(s.min, numberOf(x.max, 100));
    const step = numberOf(x.step, 0);
    s.step = step > 0 ? step : 1;
    s.unit = UNITS.includes(x.unit) ? x.unit : '';
  }
  if (type === 'choice') {
    s.options = normOptions(x.options);
    if (!s.options.length) return null;
  }
  s.default = settingValue(s, x.default, true);
  return s;
}

/**
 * Checks template.json "settings": the first 40 entries, each with a unique id and one of the six
 * types; anything malformed is dropped. Never throws.
 * @returns {object[]} TemplateSetting list
 */
export function normSettings(list) {
  if (!Array.isArray(list)) return [];
  const used = new Set();
  const out = [];
  for (const x of list.slice(0, 40)) {
    if (!isPlainObject(x)) continue;
    const s = normSetting(x, used);
    if (s) {
      used.add(s.id);
      out.push(s);
    }
  }
  return out;
}

/**
 * The value a setting takes for v. When v does not fit, a default (isDefault) falls back to the
 * type's own default, an issuer's choice to the setting's default.
 */
export function settingValue(setting, v, isDefault) {
  const fallback = isDefault ? undefined : setting.default;
  switch (setting.type) {
    case 'color': {
      if (v === 'accent') return 'accent';
      const hex = typeof v === 'string' ? E().normHex(v) : '';
      return hex || (isDefault ? 'accent' : fallback);
    }
    case 'toggle':
      if (typeof v === 'boolean') return v;
      return isDefault ? true : fallback;
    case 'range': {
      const readable = (typeof v === 'number' || (typeof v === 'string' && v.trim() !== '')) && Number.isFinite(Number(v));
      if (readable) return Math.min(setting.max, Math.max(setting.min, Number(v)));
      return isDefault ? setting.min : fallback;
    }
    case 'choice': {
      const text = typeof v === 'number' ? String(v) : v;
      const hit = setting.options.find((o) => o.value === text);
      if (hit) return hit.value;
      return isDefault ? setting.options[0].value : fallback;
    }
    case 'image':
      if (v === '' || (typeof v === 'string' && MEDIA_REF.test(v))) return v;
      return isDefault ? '' : fallback;
    case 'text':
      if (typeof v === 'string') return cut(v, 300);
      return isDefault ? '' : fallback;
    default:
      return fallback;
  }
}

/**
 * The settings values one issuer draws a template with: its own choices for that template, a
 * language pack's default for text settings it has not set, else the template's defaults.
 * @param {object|null} meta TemplateMeta
 * @param {object} issuer the issuer, already in the drawing language
 * @param {(ref: string) => string} [media] "media:" reference -> loadable URL
 * @param {string} [lang]
 * @returns {Object<string, unknown>}
 */
export function settingsFor(meta, issuer, media, lang) {
  const tp = E().template(issuer);
  const mine = isPlainObject(tp.custom?.[tp.id]) ? tp.custom[tp.id] : {};
  const set = colors(tp.accent);
  const packText = lang ? E().packTemplate(lang, tp.id) : null;
  const tr = isPlainObject(packText?.settings) ? packText.settings : {};
  const values = {};
  for (const s of Array.isArray(meta?.settings) ? meta.settings : []) {
    const own = Object.prototype.hasOwnProperty.call(mine, s.id) ? mine[s.id] : undefined;
    const packDefault = Object.prototype.hasOwnProperty.call(tr, s.id) ? tr[s.id]?.default : undefined;
    let v =
      s.type === 'text' && own === undefined && typeof packDefault === 'string'
        ? packDefault
        : settingValue(s, own, false);
    if (s.type === 'color' && v === 'accent') v = set.accent;
    else if (s.type === 'image') v = v && typeof media === 'function' ? media(v) || '' : '';
    values[s.id] = v;
  }
  return values;
}

/**
 * ":root{...}" with the CSS variable of every setting that names one, or empty text.
 * A range value carries its unit; a toggle gives 1 or 0.
 */
export function settingsCss(meta, values) {
  const decls = [];
  for (const s of Array.isArray(meta?.settings) ? meta.settings : []) {
    if (!s.css) continue;
    const v = values?.[s.id];
    let text;
    if (s.type === 'toggle') text = v ? '1' : '0';
    else if (s.type === 'range') text = typeof v === 'number' && Number.isFinite(v) ? `${v}${s.unit}` : '';
    else text = asText(v);
    if (text === '' || UNSAFE_IN_CSS.test(text)) continue;
    decls.push(`${s.css}:${text}`);
  }
  return decls.length ? `:root{${decls.join(';')}}` : '';
}
