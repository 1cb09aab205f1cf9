// A small HTML reader for our own static page: elements with attributes, children and text,
// enough to check ids, attributes, nesting and script order without a browser.
const VOID = new Set(['meta', 'link', 'input', 'br', 'img', 'hr', 'source', 'area', 'base', 'col', 'wbr', 'path']);
const RAW = new Set(['script', 'style', 'title', 'textarea']);
const TOKEN = /<!--[\s\S]*?-->|<!doctype[^>]*>|<\/([a-zA-Z][\w-]*)\s*>|<([a-zA-Z][\w-]*)((?:\s+[^\s=>/]+(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s>]+))?)*)\s*(\/?)>/gi;
const ATTR = /([^\s=>/]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+)))?/g;

function attrsOf(text) {
  const attrs = {};
  for (const m of text.matchAll(ATTR)) attrs[m[1].toLowerCase()] = m[2] ?? m[3] ?? m[4] ?? '';
  return attrs;
}

/** The document as a tree of {tag, attrs, children, parent, text}. */
export function parseHtml(html) {
  const root = { tag: '#root', attrs: {}, children: [], parent: null, text: '' };
  let node = root;
  let at = 0;
  TOKEN.lastIndex = 0;
  for (let m; (m = TOKEN.exec(html));) {
    node.text += html.slice(at, m.index);
    at = TOKEN.lastIndex;
    if (m[1]) {
      const tag = m[1].toLowerCase();
      let open = node;
      while (open !== root && open.tag !== tag) open = open.parent;
      if (open !== root) node = open.parent;
    } else if (m[2]) {
      const el = { tag: m[2].toLowerCase(), attrs: attrsOf(m[3]), children: [], parent: node, text: '' };
      node.children.push(el);
      if (RAW.has(el.tag)) {
        const end = html.toLowerCase().indexOf(`</${el.tag}`, at);
        el.text = html.slice(at, end);
        TOKEN.lastIndex = at = html.indexOf('>', end) + 1;
      } else if (!VOID.has(el.tag) && !m[4]) {
        node = el;
      }
    }
  }
  return root;
}

/** Every element under `node`, in document order. */
export function* walk(node) {
  for (const child of node.children) {
    yield child;
    yield* walk(child);
  }
}

/** All text under `node`, including its children's. */
export function textOf(node) {
  return node.text + node.children.map(textOf).join('');
}

export function isInside(node, ancestor) {
  for (let p = node.parent; p; p = p.parent) if (p === ancestor) return true;
  return false;
}
