// What may reach the builder's canvas and the template code from outside data (a template package's
// builder.json, an import, an extra): element names, attributes, addresses and CSS declarations.
// Nothing that runs script or loads from the network passes; callers drop what fails.

/** Components nested deeper than this are nothing the builder makes; they are cut, so that reading
 * and writing a page never runs out of stack. */
export const MAX_DEPTH = 60;

/** Elements that run script, embed other pages, forms or media, or change the document itself. */
export const DANGEROUS_TAGS = new Set([
  'script', 'iframe', 'object', 'embed', 'applet', 'link', 'meta', 'base', 'form', 'frame', 'frameset', 'noscript',
  'template', 'audio', 'video', 'source', 'track', 'portal', 'style', 'title', 'head', 'html', 'body', 'foreignobject',
  'animate', 'animatemotion', 'animatetransform', 'set', 'handler', 'listener', 'xml', 'import',
]);

/** Component types of the canvas library that load pages or run script. */
export const DANGEROUS_TYPES = new Set(['script', 'iframe', 'video', 'map', 'audio']);

const TAG = /^[a-z][a-z0-9-]*$/i;
const ATTR = /^[a-z_:][-a-z0-9_:.]*$/i;

/** Whether an element name may be written. */
export const isSafeTag = (tag) => typeof tag === 'string' && TAG.test(tag) && !DANGEROUS_TAGS.has(tag.toLowerCase());

// Attributes that are never kept: they send requests on their own or carry a second document.
const DROPPED_ATTRS = new Set(['srcdoc', 'srcset', 'ping', 'action', 'formaction', 'class', 'is', 'http-equiv']);
// Attributes holding an address the element loads; href and cite only navigate.
const LOADING_ATTRS = new Set(['src', 'poster', 'background', 'data', 'dynsrc', 'lowsrc', 'codebase', 'manifest', 'classid', 'longdesc', 'usemap', 'xlink:href']);
const NAVIGATING_ATTRS = new Set(['href', 'cite']);
const NAV_SCHEMES = new Set(['http', 'https', 'mailto', 'tel']);

// The address as a browser reads its scheme: control characters and white space do not count.
const probeOf = (value) => String(value).replace(/[\u0000-\u0020\u007f-\u00a0]/g, '').toLowerCase();

/**
 * An address checked: kept when it is a placeholder, a fragment, a relative path inside the
 * template, or a data URL of an image or font; a navigating attribute may also hold a web, mail or
 * phone address.
 * @returns {{ok: boolean, remote: boolean}} remote: it would have loaded something from the network
 */
export function checkUrl(value, navigates = false) {
  // Placeholders are filled with the invoice's own data, which the renderer checks again; what
  // is written around them is checked here.
  const probe = probeOf(value).replace(/\{\{[^}]*\}\}/g, '');
  if (probe.startsWith('#') || probe === '') return { ok: true, remote: false };
  if (probe.startsWith('//')) return { ok: navigates, remote: !navigates };
  const scheme = /^([a-z][a-z0-9+.-]*):/.exec(probe);
  if (!scheme) return { ok: !probe.startsWith('/') || navigates, remote: false };
  if (scheme[1] === 'data') return { ok: /^data:(image|font)\/|^data:application\/(x-)?font/.test(probe), remote: false };
  if (navigates && NAV_SCHEMES.has(scheme[1])) return { ok: true, remote: false };
  return { ok: false, remote: scheme[1] === 'http' || scheme[1] === 'https' };
}

/**
 * An attribute checked for an element.
 * @returns {{ok: boolean, remote: boolean}}
 */
export function checkAttr(tag, name, value) {
  if (typeof name !== 'string' || !ATTR.test(name)) return { ok: false, remote: false };
  const lower = name.toLowerCase();
  if (lower.startsWith('on') || DROPPED_ATTRS.has(lower)) return { ok: false, remote: false };
  if (!['string', 'number', 'boolean'].includes(typeof value)) return { ok: false, remote: false };
  if (lower === 'id') return { ok: /^[A-Za-z][\w-]*$/.test(String(value)), remote: false };
  if (lower === 'style') return { ok: checkInlineStyle(String(value)), remote: false };
  const isSvgLink = /^(image|use|feimage)$/i.test(String(tag));
  if (NAVIGATING_ATTRS.has(lower) && !isSvgLink) return checkUrl(value, true);
  if (LOADING_ATTRS.has(lower) || lower === 'href' || lower.endsWith(':href')) return checkUrl(value, false);
  return { ok: true, remote: false };
}

const PROPERTY = /^-{0,2}[a-z][\w-]*$/i;
const BANNED_PROPERTIES = new Set(['behavior', '-moz-binding']);
const URL_FN = /url\(\s*(["']?)([^"')]*)\1\s*\)/gi;

/**
 * A CSS declaration checked: nothing that breaks out of its rule or its style element, no script,
 * and nothing loaded from the network (url() only of the template's own files or data images and
 * fonts; no image-set or other ways to name an address).
 * @returns {{ok: boolean, remote: boolean}}
 */
export function checkDecl(prop, value) {
  if (typeof prop !== 'string' || !PROPERTY.test(prop) || BANNED_PROPERTIES.has(prop.toLowerCase())) return { ok: false, remote: false };
  if (typeof value === 'number' ? !Number.isFinite(value) : typeof value !== 'string') return { ok: false, remote: false };
  const v = String(value);
  if (/[{};<\\]/.test(v) || /expression\s*\(|javascript:|vbscript:/i.test(v)) return { ok: false, remote: false };
  let remote = false;
  let ok = true;
  const rest = v.replace(URL_FN, (_, __, address) => {
    const r = checkUrl(address, false);
    if (!r.ok) ok = false;
    if (r.remote) remote = true;
    return ' ';
  });
  if (/url\(|image-set\(|\bsrc\(|\/\//i.test(rest)) return { ok: false, remote: remote || /\/\//.test(rest) };
  return { ok, remote };
}

/** Whether an inline style attribute holds only safe declarations. */
export function checkInlineStyle(text) {
  return text.split(';').every((decl) => {
    if (decl.trim() === '') return true;
    const colon = decl.indexOf(':');
    return colon > 0 && checkDecl(decl.slice(0, colon).trim(), decl.slice(colon + 1).trim()).ok;
  });
}

/** A selector text added to a rule: no braces, at-rules, comments, escapes or markup. */
export const isSafeSelector = (s) => typeof s === 'string' && s.length <= 500 && !/[{};<@\\]|\/\*/.test(s);

/** A path of an image inside the template: under assets/, without climbing out or a scheme. */
export const isAssetPath = (p) =>
  typeof p === 'string' && p.length <= 300 && /^assets(\/[\w.+() -]+)+$/.test(p) && !p.split('/').some((part) => /^\.\.?$/.test(part.trim()));
