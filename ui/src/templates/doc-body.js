// The standard text of a document (its body): the small HTML subset the document editor writes,
// how it is tidied before it is stored, and how it is printed with the document's data filled in.
// The PDF draws text, not list markers, so list numbers are written out as text here.
import { htmlEsc } from './fill.js';
import { asText, isPlainObject } from './text.js';

/** Tags a body keeps; the others are dropped and their text stays. */
const KEPT = new Set(['p', 'h2', 'h3', 'b', 'strong', 'i', 'em', 'u', 'br', 'ol', 'ul', 'li', 'div']);
const RENAMED = { strong: 'b', em: 'i' };
const ALIGNS = ['center', 'right', 'justify', 'left'];

const COMMENT = /<!--[\s\S]*?(?:-->|$)/g;
const TAG = /<(\/?)([A-Za-z][A-Za-z0-9]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/y;
const DECLARATION = /<[!?][^>]*>/y;
const ENTITY_AMP = /&(?![A-Za-z][A-Za-z0-9]*;|#\d+;|#[xX][0-9A-Fa-f]+;)/g;
const PLACEHOLDER = /\{\{\{?([^{}]*)\}?\}\}/g;
const PATH = /^[A-Za-z][A-Za-z0-9_]*(?:\.[A-Za-z][A-Za-z0-9_]*)*$/;
const ATTR = /([^\s=/]+)(?:\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))?/g;

/** The body cut into tags {tag, close, attrs}, text runs {text} and stray "<" as text "&lt;". */
function tokens(html) {
  const src = asText(html).replace(COMMENT, '');
  const out = [];
  let text = '';
  let i = 0;
  const flush = () => {
    if (text) out.push({ text });
    text = '';
  };
  while (i < src.length) {
    const lt = src.indexOf('<', i);
    if (lt < 0) {
      text += src.slice(i);
      break;
    }
    text += src.slice(i, lt);
    TAG.lastIndex = lt;
    DECLARATION.lastIndex = lt;
    const m = TAG.exec(src);
    if (m) {
      flush();
      out.push({ tag: m[2].toLowerCase(), close: m[1] === '/', attrs: m[3] });
      i = TAG.lastIndex;
    } else if (DECLARATION.exec(src)) {
      i = DECLARATION.lastIndex;
    } else {
      flush();
      out.push({ stray: true });
      i = lt + 1;
    }
  }
  flush();
  return out;
}

/** Escapes "&" that starts no entity and ">" in a text run that holds no placeholder. */
const escapeRun = (s) => s.replace(ENTITY_AMP, '&amp;').replace(/>/g, '&gt;');

/** A text run escaped, its placeholders handed to `each` (given the inside, trimmed). */
function textWith(s, each) {
  let out = '';
  let last = 0;
  for (const m of s.matchAll(PLACEHOLDER)) {
    out += escapeRun(s.slice(last, m.index)) + each(m[1].trim(), m[0]);
    last = m.index + m[0].length;
  }
  return out + escapeRun(s.slice(last));
}

/** The text-align an element's attributes ask for (style or align=), or ''. */
function alignOf(attrs) {
  let found = '';
  for (const m of asText(attrs).matchAll(ATTR)) {
    const name = m[1].toLowerCase();
    const value = (m[2] ?? m[3] ?? m[4] ?? '').toLowerCase();
    if (name === 'style') {
      const a = /(?:^|;)\s*text-align\s*:\s*([a-z]+)/.exec(value);
      if (a && ALIGNS.includes(a[1])) found = a[1];
    } else if (name === 'align' && ALIGNS.includes(value.trim())) {
      found = value.trim();
    }
  }
  return found;
}

/** The printed value of a path: objects print their name, lists and missing values nothing. */
function valueAt(path, context) {
  let v = context;
  for (const step of path.split('.')) {
    if (!isPlainObject(v) || !Object.prototype.hasOwnProperty.call(v, step)) return '';
    v = v[step];
  }
  if (v == null || Array.isArray(v)) return '';
  if (typeof v === 'object') return isPlainObject(v) ? valueAt('name', v) : '';
  return htmlEsc(asText(v)).replace(/\r?\n/g, '<br>');
}

/**
 * The printed form of a body: only the kept tags, lists as numbered rows, a heading kept with
 * what follows, placeholders filled from the context, wrapped in <div class="doc-body">.
 * @param {string} body the stored body
 * @param {object} context the document context
 * @returns {string} HTML
 */
export function bodyHtml(body, context) {
  let out = '';
  const lists = []; // {ordered, n, itemOpen}
  let keep = -1; // the list depth a heading's keep block was opened at, -1 when none
  const closeKeep = (depth) => {
    if (keep >= 0 && keep >= depth) {
      out += '</div>';
      keep = -1;
    }
  };
  const closeItem = (list) => {
    if (!list.itemOpen) return;
    closeKeep(lists.length);
    out += '</div></div>';
    list.itemOpen = false;
  };
  for (const t of tokens(body)) {
    if (t.stray) out += '&lt;';
    else if (t.text !== undefined) out += textWith(t.text, (path) => (PATH.test(path) ? valueAt(path, context) : ''));
    else if (!KEPT.has(t.tag)) continue;
    else if (t.tag === 'ol' || t.tag === 'ul') {
      if (!t.close) {
        closeKeep(lists.length);
        lists.push({ ordered: t.tag === 'ol', n: 0, itemOpen: false });
        out += '<div class="doc-list">';
      } else if (lists.length) {
        closeItem(lists[lists.length - 1]);
        closeKeep(lists.length);
        lists.pop();
        out += '</div>';
      }
    } else if (t.tag === 'li') {
      const list = lists[lists.length - 1];
      if (!list) continue;
      closeItem(list);
      if (t.close) continue;
      list.n += 1;
      const num = list.ordered ? lists.filter((l) => l.ordered).map((l) => l.n).join('.') + '.' : '•';
      out += `<div class="doc-li"><span class="num">${num}</span><div class="doc-lt">`;
      list.itemOpen = true;
    } else if (t.tag === 'h2' || t.tag === 'h3') {
      if (t.close) out += `</${t.tag}>`;
      else {
        closeKeep(lists.length);
        const align = alignOf(t.attrs);
        out += `<div class="doc-keep"><${t.tag}${align ? ` class="a-${align}"` : ''}>`;
        keep = lists.length;
      }
    } else if (t.tag === 'p' || t.tag === 'div') {
      if (t.close) {
        out += '</p>';
        closeKeep(lists.length);
      } else {
        const align = alignOf(t.attrs);
        out += align ? `<p class="a-${align}">` : '<p>';
      }
    } else if (t.tag === 'br') out += '<br>';
    else out += `<${t.close ? '/' : ''}${RENAMED[t.tag] ?? t.tag}>`;
  }
  closeKeep(0);
  while (lists.length) {
    closeItem(lists.pop());
    out += '</div>';
  }
  return `<div class="doc-body">${out}</div>`;
}

/**
 * The stored form of a body: comments removed, text escaped (placeholders kept as written),
 * only the kept tags, strong/em/div as b/i/p, a heading's or paragraph's centre, right or
 * justify alignment as its only attribute, and empty paragraphs holding one line break.
 * @param {string} html what the editor gave
 * @returns {string}
 */
export function cleanBody(html) {
  let out = '';
  for (const t of tokens(html)) {
    if (t.stray) out += '&lt;';
    else if (t.text !== undefined) out += textWith(t.text, (_, whole) => whole);
    else if (!KEPT.has(t.tag)) continue;
    else if (t.tag === 'br') out += '<br>';
    else {
      const tag = t.tag === 'div' ? 'p' : RENAMED[t.tag] ?? t.tag;
      const align = !t.close && (tag === 'p' || tag === 'h2' || tag === 'h3') ? alignOf(t.attrs) : '';
      const style = align && align !== 'left' ? ` style="text-align: ${align}"` : '';
      out += `<${t.close ? '/' : ''}${tag}${style}>`;
    }
  }
  return out.replace(/<p( style="[^"]*")?><\/p>/g, '<p$1><br></p>');
}

/** Styles of the printed body, put before a type's own style sheets so that they can change it. */
export const DOC_BODY_CSS = `.doc-body p{margin:0 0 .7em}
.doc-body h2{font-size:1.15em;margin:1em 0 .4em}
.doc-body h3{font-size:1em;margin:.9em 0 .3em}
.doc-keep{break-inside:avoid;page-break-inside:avoid}
.doc-list{margin:0 0 .7em}
.doc-li{display:flex;flex-direction:row;gap:.5em;margin:0 0 .35em}
.doc-li .num{flex-shrink:0;min-width:1.4em}
.doc-lt{flex:1;min-width:0}
.doc-lt>p:last-child,.doc-lt>.doc-list:last-child{margin-bottom:0}
.a-center{text-align:center}
.a-right{text-align:right}
.a-justify{text-align:justify}
`;
