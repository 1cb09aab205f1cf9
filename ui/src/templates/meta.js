// template.json (format 1): its normaliser and the form in which it is written.
import { E } from './engine-ref.js';
import { normDocMeta } from './doc-meta.js';
import { normPath } from './paths.js';
import { normSettings } from './settings.js';
import { asText, cut, isPlainObject } from './text.js';

const PAGE_SIZES = ['A4', 'Letter'];
const CATEGORY = /^[a-z][a-z-]{0,30}$/i;

function normPage(page) {
  const p = isPlainObject(page) ? page : {};
  return {
    size: PAGE_SIZES.includes(p.size) ? p.size : 'A4',
    margin: asText(p.margin) || '15mm',
  };
}

function normStyles(styles) {
  if (!Array.isArray(styles)) return ['style.css'];
  return styles.map(normPath).filter((p) => p !== null);
}

/**
 * The description of a template with every field present; a value that is not an object (or is
 * a list) counts as {}. Never throws.
 * @returns {object} TemplateMeta
 */
export function normMeta(value) {
  const x = isPlainObject(value) ? value : {};
  const meta = {
    format: 1,
    name: cut(asText(x.name) || 'Untitled template', 120),
    version: cut(asText(x.version) || '1.0', 40),
    author: asText(x.author),
    description: asText(x.description),
    page: normPage(x.page),
    entry: normPath(x.entry) ?? 'invoice.html',
    styles: normStyles(x.styles),
  };
  const category = asText(x.category).trim();
  if (CATEGORY.test(category)) meta.category = category.toLowerCase();
  if (isPlainObject(x.forkedFrom)) {
    const f = x.forkedFrom;
    meta.forkedFrom = { id: asText(f.id), name: asText(f.name), version: asText(f.version) };
  }
  const settings = normSettings(x.settings);
  if (settings.length) meta.settings = settings;
  if (x.kind === 'document') {
    meta.kind = 'document';
    meta.document = normDocMeta(x.document);
  }
  const words = E().normWords(x.words);
  if (isPlainObject(words) && Object.keys(words).length) meta.words = words;
  return meta;
}

/** template.json as written: two-space indentation and a final line feed. */
export const metaJson = (meta) => JSON.stringify(meta, null, 2) + '\n';
