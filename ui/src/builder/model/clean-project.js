// Cleaning the builder's project data before the canvas loads it. Project data comes from template
// packages, which arrive from imports, extras and other people: nothing in it may run script in the
// app or make the canvas load anything from the network. What is left is what the builder itself
// makes: components with their fields, classes, attributes and styles, and style rules.
import { boxFields } from './boxes.js';
import { REMOTE_MESSAGE } from './css-text.js';
import { parseHtml } from './html-parse.js';
import { KINDS } from './kinds.js';
import { isPlainObject } from './markup.js';
import { CLASS_NAME } from './parts.js';
import { DANGEROUS_TYPES, MAX_DEPTH, checkAttr, checkDecl, checkUrl, isAssetPath, isSafeSelector, isSafeTag } from './safety.js';

const MAX_TEXT = 100000;
const NAME = /^[\w-]{1,40}$/;
const PATH = /^[A-Za-z_@][\w@-]*(\.[A-Za-z_@][\w@-]*)*$/;
const FLAGS = ['draggable', 'droppable', 'removable', 'copyable', 'selectable', 'hoverable', 'layerable', 'editable', 'highlightable', 'resizable', 'stylable'];

/** A label shown by the editor: plain text, without markup characters. */
const plain = (v, n = 120) => (typeof v === 'string' ? v.replace(/[<>]/g, '').slice(0, n) : undefined);

function cleanStyle(style, found) {
  const out = {};
  if (!isPlainObject(style)) return out;
  for (const [prop, value] of Object.entries(style)) {
    const r = checkDecl(prop, value);
    if (r.remote) found.remote = true;
    if (r.ok) out[prop] = String(value);
  }
  return out;
}

function cleanAttributes(attrs, tag, found) {
  const out = {};
  if (!isPlainObject(attrs)) return out;
  for (const [name, value] of Object.entries(attrs)) {
    const r = checkAttr(tag, name, value);
    if (r.remote) found.remote = true;
    if (r.ok) out[name] = typeof value === 'boolean' ? value : String(value);
  }
  return out;
}

function cleanClasses(list) {
  if (!Array.isArray(list)) return [];
  const names = list.map((x) => (isPlainObject(x) ? x.name : x)).filter((n) => typeof n === 'string' && CLASS_NAME.test(n));
  return [...new Set(names)];
}

// The fields of the builder's own component types, each of the type it must have.
function ownFields(c, out) {
  const text = (v) => (typeof v === 'string' ? v.slice(0, 2000) : undefined);
  if (c.type === 'inv-block' && Object.hasOwn(KINDS, c.kind)) {
    out.kind = c.kind;
    if (typeof c.variant === 'string' && NAME.test(c.variant)) out.variant = c.variant;
    if (isAssetPath(c.bgAsset)) out.bgAsset = c.bgAsset;
    if (plain(c.bgName) !== undefined) out.bgName = plain(c.bgName);
    for (const opt of KINDS[c.kind].opts) {
      const v = c[opt.name];
      if (opt.type === 'check' ? typeof v === 'boolean' : typeof v === 'string') out[opt.name] = opt.type === 'check' ? v : text(v);
    }
  } else if (c.type === 'inv-box') {
    Object.assign(out, boxFields(c));
    out.name = plain(out.name);
  } else if (c.type === 'inv-image') {
    if (isAssetPath(c.asset)) out.asset = c.asset;
    for (const key of ['iw', 'ih']) if (typeof c[key] === 'string') out[key] = c[key].slice(0, 40);
    if (c.fit === 'contain' || c.fit === 'cover') out.fit = c.fit;
  }
}

function cleanComponent(c, depth, found) {
  if (!isPlainObject(c) || depth > MAX_DEPTH) return null;
  const type = typeof c.type === 'string' && NAME.test(c.type) ? c.type : undefined;
  if (type && DANGEROUS_TYPES.has(type)) return null;
  if (c.tagName !== undefined && !isSafeTag(c.tagName)) return null;
  const out = {};
  if (type) out.type = type;
  if (type === 'textnode') {
    out.content = typeof c.content === 'string' ? c.content.slice(0, MAX_TEXT) : '';
    return out;
  }
  if (c.tagName !== undefined) out.tagName = c.tagName.toLowerCase();
  ownFields(c, out);
  if (plain(c.name) !== undefined && out.name === undefined) out.name = plain(c.name);
  for (const flag of FLAGS) if (typeof c[flag] === 'boolean') out[flag] = c[flag];
  if (typeof c.showIf === 'string' && PATH.test(c.showIf)) out.showIf = c.showIf;
  if (c.showNot === true || c.showNot === 'yes') out.showNot = true;
  const attributes = cleanAttributes(c.attributes, out.tagName ?? type, found);
  if (Object.keys(attributes).length) out.attributes = attributes;
  const classes = cleanClasses(c.classes);
  if (classes.length) out.classes = classes;
  const style = cleanStyle(c.style, found);
  if (Object.keys(style).length) out.style = style;
  // Markup held as text is read into components, so it is checked like the rest.
  let children = typeof c.components === 'string' ? parseHtml(c.components) : Array.isArray(c.components) ? c.components : [];
  if (typeof c.content === 'string' && c.content !== '') {
    if (c.content.includes('<')) children = [...parseHtml(c.content), ...children];
    else out.content = c.content.slice(0, MAX_TEXT);
  }
  const components = children.map((child) => cleanComponent(child, depth + 1, found)).filter(Boolean);
  if (components.length) out.components = components;
  return out;
}

function cleanSelectors(list) {
  if (list === undefined) return [];
  if (!Array.isArray(list)) return null;
  const out = [];
  for (const x of list) {
    const name = isPlainObject(x) ? x.name : x;
    if (typeof name !== 'string') return null;
    const isId = (isPlainObject(x) && x.type === 2) || name.startsWith('#');
    const bare = name.replace(/^#/, '');
    if (!(isId ? /^[A-Za-z][\w-]*$/ : CLASS_NAME).test(bare)) return null;
    out.push(isId ? `#${bare}` : bare);
  }
  return out;
}

function cleanRule(rule, found) {
  if (!isPlainObject(rule)) return null;
  const at = rule.atRuleType ?? '';
  if (at === 'import') found.remote = true;
  if (!['', 'media', 'font-face'].includes(at)) return null;
  const selectors = cleanSelectors(rule.selectors);
  if (selectors === null) return null;
  const out = { selectors };
  if (rule.selectorsAdd !== undefined && rule.selectorsAdd !== '') {
    if (!isSafeSelector(rule.selectorsAdd)) return null;
    out.selectorsAdd = rule.selectorsAdd;
  }
  if (rule.state !== undefined && rule.state !== '') {
    if (typeof rule.state !== 'string' || !/^[a-z][a-z-]*$/.test(rule.state)) return null;
    out.state = rule.state;
  }
  if (at) out.atRuleType = at;
  if (rule.mediaText !== undefined && rule.mediaText !== '') {
    if (!isSafeSelector(rule.mediaText)) return null;
    out.mediaText = rule.mediaText;
  }
  out.style = cleanStyle(rule.style, found);
  if (!Object.keys(out.style).length) return null;
  if (at === 'font-face' && !('src' in out.style)) return null;
  if (!at && !selectors.length && !out.selectorsAdd) return null;
  return out;
}

function cleanAsset(asset, found) {
  const src = typeof asset === 'string' ? asset : isPlainObject(asset) ? asset.src : undefined;
  if (typeof src !== 'string') return null;
  const r = checkUrl(src, false);
  if (r.remote) found.remote = true;
  if (!r.ok) return null;
  const out = { type: 'image', src };
  if (isPlainObject(asset) && plain(asset.name) !== undefined) out.name = plain(asset.name);
  return out;
}

const listOf = (v) => (Array.isArray(v) ? v : []);

function cleanPage(page, found) {
  if (!isPlainObject(page)) return null;
  const frames = listOf(page.frames)
    .filter(isPlainObject)
    .map((frame) => ({ component: { ...(cleanComponent(frame.component, 0, found) ?? {}), type: 'wrapper' } }));
  const out = { frames };
  if (typeof page.id === 'string' && NAME.test(page.id)) out.id = page.id;
  return out;
}

/**
 * The project data without anything that runs script or loads from the network: no script
 * elements or component scripts, no event-handler attributes, no javascript: or other
 * script addresses, no remote images, style sheets or fonts, and none of the canvas library's
 * other ways in (frame heads, data sources, component icons and traits).
 * @param {unknown} project the canvas's project data as stored in builder.json
 * @returns {{project: object, warnings: string[]}} warnings: the sentence for what came from the
 *   internet and was dropped
 */
export function cleanProject(project) {
  const p = isPlainObject(project) ? project : {};
  const found = { remote: false };
  const out = {
    assets: listOf(p.assets).map((a) => cleanAsset(a, found)).filter(Boolean),
    styles: listOf(p.styles).map((r) => cleanRule(r, found)).filter(Boolean),
    pages: listOf(p.pages).map((page) => cleanPage(page, found)).filter(Boolean),
    symbols: listOf(p.symbols).map((c) => cleanComponent(c, 0, found)).filter(Boolean),
    dataSources: [],
  };
  return { project: out, warnings: found.remote ? [REMOTE_MESSAGE] : [] };
}
