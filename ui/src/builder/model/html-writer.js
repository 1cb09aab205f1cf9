// The page's template code from its components: ready-made blocks write their kind's code,
// containers and images their fields, everything else (Text, Line, Space, Shape, what a Text holds)
// is written as the element it is. Whatever reaches here is checked again as it is written.
import { blockCode, isKind } from './block-code.js';
import { boxFields } from './boxes.js';
import { parseHtml } from './html-parse.js';
import { lengthOf } from './lengths.js';
import { asText, el, escText, isPlainObject, open } from './markup.js';
import { isOwnClass, CLASS_NAME } from './parts.js';
import { DANGEROUS_TYPES, MAX_DEPTH, checkAttr, isAssetPath, isSafeTag } from './safety.js';
import { lookClass } from './variants.js';

const VOID = new Set(['area', 'br', 'col', 'hr', 'img', 'input', 'wbr']);
const TYPE_TAGS = { text: 'div', image: 'img', link: 'a', table: 'table', row: 'tr', cell: 'td', thead: 'thead', tbody: 'tbody', tfoot: 'tfoot' };
// Attributes the writer sets itself from the component's fields.
const OWN_ATTRS = new Set(['id', 'class', 'data-page']);

const classNames = (c) =>
  (Array.isArray(c.classes) ? c.classes : []).map((x) => (isPlainObject(x) ? x.name : x)).filter((n) => typeof n === 'string');

/** The classes of the user's own on a component (the builder's own names never count). */
export const ownClasses = (c) => [...new Set(classNames(c).filter(isOwnClass))];

/** The component's id attribute when it has a usable one. */
export function idOf(c) {
  const id = isPlainObject(c?.attributes) ? c.attributes.id : undefined;
  return typeof id === 'string' && /^[A-Za-z][\w-]*$/.test(id) ? id : '';
}

function attrsOf(c, tag, skip = OWN_ATTRS) {
  const out = [];
  const id = idOf(c);
  if (id) out.push(['id', id]);
  if (!isPlainObject(c.attributes)) return out;
  for (const [name, value] of Object.entries(c.attributes)) {
    if (skip.has(String(name).toLowerCase()) || !checkAttr(tag, name, value).ok) continue;
    out.push([name, value === true || value === '' ? true : asText(value)]);
  }
  return out;
}

/** Whether written markup shows nothing: no picture and no visible character. */
export function showsNothing(html) {
  if (/<(img|svg|hr)\b/i.test(html)) return false;
  const text = html.replace(/<[^>]*>/g, '').replace(/&nbsp;|&#160;|&#xa0;/gi, '');
  return text.replace(/[\s\u00a0]/g, '') === '';
}

function blockHtml(c, ctx) {
  const kind = c.kind;
  if (!isKind(kind)) return '';
  const tag = kind === 'footer' ? 'footer' : 'section';
  const cls = ['blk', `b-${kind}`, lookClass(kind, c.variant), ...ownClasses(c)].filter(Boolean).join(' ');
  const attrs = attrsOf(c, tag);
  if (kind === 'footer') attrs.push(['data-page', 'footer']);
  return el(tag, cls, blockCode(kind, c, ctx.doc), attrs);
}

function boxHtml(c, ctx) {
  const { area } = boxFields(c);
  const tag = area === 'footer' ? 'footer' : 'div';
  const areaClass = { header: 'blk-pagehead', footer: 'blk-footer' }[area] ?? '';
  const cls = ['blk-box', areaClass, ...ownClasses(c)].filter(Boolean).join(' ');
  const attrs = attrsOf(c, tag);
  if (area) attrs.push(['data-page', area]);
  return el(tag, cls, childrenHtml(c, ctx), attrs);
}

function imageHtml(c) {
  const cls = ['blk-img', ...ownClasses(c)].join(' ');
  const style = [['width', lengthOf(c.iw)], ['height', lengthOf(c.ih)]].filter(([, v]) => v).map(([k, v]) => `${k}:${v}`);
  if (c.fit === 'cover') style.push('object-fit:cover');
  const attrs = [...(isAssetPath(c.asset) ? [['src', c.asset]] : []), ['alt', ''], ...attrsOf(c, 'img', new Set([...OWN_ATTRS, 'src', 'alt', 'style']))];
  if (style.length) attrs.push(['style', style.join(';')]);
  return open('img', cls, attrs);
}

function tagOf(c) {
  if (DANGEROUS_TYPES.has(c.type)) return null;
  if (c.tagName === undefined) return Object.hasOwn(TYPE_TAGS, c.type) ? TYPE_TAGS[c.type] : 'div';
  return isSafeTag(c.tagName) ? c.tagName.toLowerCase() : null;
}

function elementHtml(c, ctx) {
  // An element that runs script, embeds or is not an element name is left out with what it holds.
  const tag = tagOf(c);
  if (!tag) return '';
  const inner = contentHtml(c, ctx) + childrenHtml(c, ctx);
  const names = classNames(c).filter((n) => CLASS_NAME.test(n));
  const cls = [...new Set(names)].join(' ');
  const attrs = attrsOf(c, tag, new Set(['class', 'id']));
  if (VOID.has(tag)) return open(tag, cls, attrs);
  // A Text that shows nothing is written empty, so the renderer leaves it out.
  const isText = c.type === 'text' || names.includes('blk-text');
  return el(tag, cls, isText && showsNothing(inner) ? '' : inner, attrs);
}

const inside = (ctx) => ({ ...ctx, depth: (ctx.depth ?? 0) + 1 });

// Markup held as text is read into components and written like them, as the cleaning reads it.
function contentHtml(c, ctx) {
  if (typeof c.content !== 'string') return '';
  if (!c.content.includes('<')) return c.content;
  return parseHtml(c.content).map((child) => componentHtml(child, inside(ctx))).join('');
}

function childrenHtml(c, ctx) {
  const children = typeof c.components === 'string' ? parseHtml(c.components) : c.components;
  if (!Array.isArray(children)) return '';
  return children.map((child) => componentHtml(child, inside(ctx))).join('');
}

/**
 * One component as template code, inside {{#if}} or {{#unless}} when it carries a condition that
 * is offered now (a condition no longer offered is ignored).
 * @param {object} c the component (project data)
 * @param {{doc?: object, shown: Set<string>}} ctx the document type (document mode) and the
 *   placeholders of the conditions offered
 */
export function componentHtml(c, ctx) {
  if (!isPlainObject(c) || (ctx.depth ?? 0) > MAX_DEPTH) return '';
  if (c.type === 'textnode') return escText(c.content);
  if (c.type === 'comment') return '';
  let html;
  if (c.type === 'inv-block') html = blockHtml(c, ctx);
  else if (c.type === 'inv-box') html = boxHtml(c, ctx);
  else if (c.type === 'inv-image') html = imageHtml(c);
  else html = elementHtml(c, ctx);
  if (html && typeof c.showIf === 'string' && ctx.shown.has(c.showIf)) {
    const block = c.showNot === true || c.showNot === 'yes' ? 'unless' : 'if';
    return `{{#${block} ${c.showIf}}}${html}{{/${block}}}`;
  }
  return html;
}

/** The page code: its top-level components one a line. */
export function pageHtml(components, ctx) {
  return (Array.isArray(components) ? components : [])
    .map((c) => componentHtml(c, ctx))
    .filter((h) => h !== '')
    .join('\n');
}

