// Runs a parsed template over a data object and produces HTML. Lookups follow own properties
// only, so "__proto__", "constructor" and the like are never reached through a template. The
// runner keeps its own stack instead of recursing, so deeply nested blocks cannot overflow the
// call stack.
import { parse } from './parse.js';

const hasOwn = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
const isObject = (v) => v !== null && typeof v === 'object';

const UNKNOWN = { known: false, value: undefined };
const HTML_ENTITY = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
const HTML_SPECIAL = /[&<>"']/;
const HTML_SPECIALS = /[&<>"']/g;

/**
 * Replaces the five HTML-special characters with their entities.
 * @param {unknown} text
 * @returns {string}
 */
export function htmlEsc(text) {
  const s = String(text ?? '');
  return HTML_SPECIAL.test(s) ? s.replace(HTML_SPECIALS, (c) => HTML_ENTITY[c]) : s;
}

/**
 * Looks a path up in a scope {data, vars, parent}. Only the first name decides whether the path
 * is known; a later step that meets null or a missing value gives a known, absent value.
 * @returns {{known: boolean, value: unknown}}
 */
export function lookup(path, scope) {
  let p = path;
  let s = scope;
  while (p.startsWith('../')) {
    p = p.slice(3);
    if (s.parent) s = s.parent;
  }
  if (p === '' || p === 'this' || p === '.') return { known: true, value: s.data };
  if (p.startsWith('this.')) p = p.slice(5);

  const names = p.split('.');
  const first = names[0];
  let t = s;
  if (first.startsWith('@')) {
    while (t && !(t.vars && hasOwn(t.vars, first))) t = t.parent;
  } else {
    while (t && !(isObject(t.data) && hasOwn(t.data, first))) t = t.parent;
  }
  if (!t) return UNKNOWN;
  let value = first.startsWith('@') ? t.vars[first] : t.data[first];
  for (let i = 1; i < names.length; i++) {
    if (!isObject(value) || !hasOwn(value, names[i])) return { known: true, value: undefined };
    value = value[names[i]];
  }
  return { known: true, value };
}

/** Absent, null, objects and lists print as nothing; numbers in their shortest round-trip form. */
function textOf(v) {
  switch (typeof v) {
    case 'string':
      return v;
    case 'number':
    case 'boolean':
    case 'bigint':
      return String(v);
    default:
      return '';
  }
}

/** A list is truthy with at least one entry; "0", "false" and {} are truthy. */
function truthy(v) {
  if (Array.isArray(v)) return v.length > 0;
  return !(v == null || v === false || v === 0 || v === '' || Number.isNaN(v));
}

function entriesOf(v) {
  if (Array.isArray(v)) return v.map((item, i) => [i, item]);
  if (isObject(v)) return Object.keys(v).map((k) => [k, v[k]]);
  return [];
}

function loopScope(loop) {
  const { entries, k } = loop;
  return {
    data: entries[k][1],
    vars: {
      '@index': k,
      '@number': k + 1,
      '@key': entries[k][0],
      '@first': k === 0,
      '@last': k === entries.length - 1,
    },
    parent: loop.outer,
  };
}

/**
 * Runs a tree over data.
 * @returns {{html: string, warnings: string[]}}
 */
export function run(ast, data) {
  const out = [];
  const warnings = [];
  const seen = new Set();
  const warn = (node) => {
    const msg = `Line ${node.line}: {{${node.path}}} is not a known placeholder.`;
    if (!seen.has(msg)) {
      seen.add(msg);
      warnings.push(msg);
    }
  };
  const find = (node, scope) => {
    const r = lookup(node.path, scope);
    if (!r.known) warn(node);
    return r;
  };

  const stack = [{ nodes: ast, i: 0, scope: { data, vars: null, parent: null }, loop: null }];
  while (stack.length) {
    const frame = stack[stack.length - 1];
    if (frame.i >= frame.nodes.length) {
      stack.pop();
      const loop = frame.loop;
      if (loop && ++loop.k < loop.entries.length) {
        stack.push({ nodes: loop.body, i: 0, scope: loopScope(loop), loop });
      }
      continue;
    }
    const node = frame.nodes[frame.i++];
    switch (node.type) {
      case 'text':
        out.push(node.v);
        break;
      case 'var': {
        const text = textOf(find(node, frame.scope).value);
        out.push(node.raw ? text : htmlEsc(text));
        break;
      }
      case 'if':
      case 'unless': {
        const r = find(node, frame.scope);
        const yes = r.known && truthy(r.value);
        const take = node.type === 'if' ? yes : !yes;
        stack.push({ nodes: take ? node.body : node.alt, i: 0, scope: frame.scope, loop: null });
        break;
      }
      case 'each': {
        const r = find(node, frame.scope);
        const entries = entriesOf(r.value);
        if (!entries.length) {
          stack.push({ nodes: node.alt, i: 0, scope: frame.scope, loop: null });
        } else {
          const loop = { entries, k: 0, body: node.body, outer: frame.scope };
          stack.push({ nodes: node.body, i: 0, scope: loopScope(loop), loop });
        }
        break;
      }
    }
  }
  return { html: out.join(''), warnings };
}

/**
 * Parses and fills a template. Errors mean the template cannot be used; the html is still built
 * from whatever part of the tree was read. Never throws.
 * @param {string|null|undefined} source
 * @param {unknown} data
 * @returns {{html: string, errors: string[], warnings: string[]}}
 */
export function fill(source, data) {
  const { ast, errors } = parse(source);
  const { html, warnings } = run(ast, data);
  return { html, errors, warnings };
}
