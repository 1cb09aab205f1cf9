// The styles chosen in the editor (the project's style rules) as CSS text. Rules for components
// that are gone, rules for the canvas itself and rules that fail the checks are left out.
import { idOf } from './html-writer.js';
import { asText, isPlainObject } from './markup.js';
import { CLASS_NAME } from './parts.js';
import { MAX_DEPTH, checkDecl, isAssetPath, isSafeSelector } from './safety.js';

const ID = /^[A-Za-z][\w-]*$/;
const STATE = /^[a-z][a-z-]*$/;
// Selectors of the canvas's own document, never of the page's code.
const CANVAS_ONLY = /^(html|body|\*|:root|#wrapper)\b/;

/** Every component of a tree, depth first, down to the depth the writer writes. */
export function* walk(components, depth = 0) {
  if (depth > MAX_DEPTH) return;
  for (const c of Array.isArray(components) ? components : []) {
    if (!isPlainObject(c)) continue;
    yield c;
    yield* walk(c.components, depth + 1);
  }
}

/** The ids and classes the components carry. */
export function namesOf(components) {
  const ids = new Set();
  const classes = new Set();
  for (const c of walk(components)) {
    const id = idOf(c);
    if (id) ids.add(id);
    for (const x of Array.isArray(c.classes) ? c.classes : []) {
      const name = isPlainObject(x) ? x.name : x;
      if (typeof name === 'string') classes.add(name);
    }
  }
  return { ids, classes };
}

// One selector of a rule's list: "#id" or {name, type 2} an id, anything else a class name.
function simpleOf(x) {
  const name = isPlainObject(x) ? x.name : x;
  if (typeof name !== 'string') return null;
  const isId = (isPlainObject(x) && x.type === 2) || name.startsWith('#');
  const bare = name.replace(/^#/, '');
  if (isId) return ID.test(bare) ? { id: bare } : null;
  return CLASS_NAME.test(name) ? { cls: name } : null;
}

/**
 * The selector of a rule, or null when the rule is not written: its selectors are not usable, it
 * is an at-rule, it styles the canvas itself, or it names an id or classes no component has.
 */
export function selectorOf(rule, names) {
  if (!isPlainObject(rule) || rule.atRuleType || rule.mediaText) return null;
  const list = Array.isArray(rule.selectors) ? rule.selectors.map(simpleOf) : [];
  if (list.includes(null)) return null;
  if (rule.state !== undefined && rule.state !== '' && !(typeof rule.state === 'string' && STATE.test(rule.state))) return null;
  const parts = [];
  if (list.length) {
    const unused = list.some((s) => (s.id ? !names.ids.has(s.id) : !names.classes.has(s.cls)));
    if (!unused) parts.push(list.map((s) => (s.id ? `#${s.id}` : `.${s.cls}`)).join('') + (rule.state ? `:${rule.state}` : ''));
  }
  const add = asText(rule.selectorsAdd).trim();
  if (add && isSafeSelector(add) && !CANVAS_ONLY.test(add)) {
    const owner = /^#([A-Za-z][\w-]*)\s/.exec(add);
    if (!owner || names.ids.has(owner[1])) parts.push(add);
  }
  return parts.length ? parts.join(', ') : null;
}

/** Declarations of a style object that pass the checks, as "property:value;…". */
export function declsOf(style) {
  if (!isPlainObject(style)) return '';
  return Object.entries(style)
    .filter(([prop, value]) => checkDecl(prop, value).ok && String(value).trim() !== '')
    .map(([prop, value]) => `${prop}:${String(value).trim()}`)
    .join(';');
}

/**
 * The style rules of a page as CSS, one rule a line: the project's rules, then each block's
 * background picture (by its id).
 * @param {object[]} rules the project's style rules
 * @param {object[]} components the page's components
 */
export function rulesCss(rules, components) {
  const names = namesOf(components);
  let css = '';
  for (const rule of Array.isArray(rules) ? rules : []) {
    const sel = selectorOf(rule, names);
    const decls = sel && declsOf(rule.style);
    if (decls) css += `${sel}{${decls}}\n`;
  }
  for (const c of walk(components)) {
    const id = idOf(c);
    if (id && isAssetPath(c.bgAsset)) css += `#${id}{background-image:url("${c.bgAsset}")}\n`;
  }
  return css;
}
