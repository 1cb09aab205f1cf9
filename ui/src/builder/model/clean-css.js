// A style sheet of the user's own (custom.css) made safe for the canvas: nothing in it may load
// from the network. CSS escapes are decoded before names are compared, so "@\69mport" and
// "u\72l(" are caught like "@import" and "url(".
import { REMOTE_MESSAGE } from './css-text.js';
import { checkUrl } from './safety.js';

const NAME_CHAR = /[\w-]/;
// Functions whose quoted strings are addresses.
const ADDRESS_FUNCTIONS = new Set(['image-set', '-webkit-image-set', 'src', 'image', 'cross-fade']);

const decode = (text) =>
  text.replace(/\\([0-9a-fA-F]{1,6})\s?|\\([\s\S])/g, (_, hex, ch) => (hex ? String.fromCodePoint(Math.min(parseInt(hex, 16) || 0xfffd, 0x10ffff)) : ch));

function stringEnd(s, i) {
  const quote = s[i];
  let j = i + 1;
  while (j < s.length && s[j] !== quote && s[j] !== '\n') j += s[j] === '\\' ? 2 : 1;
  return Math.min(j + 1, s.length);
}

// The end of a name starting at i; an escape takes its hex digits and one white space after them.
function nameEnd(s, i) {
  let j = i;
  while (j < s.length) {
    if (s[j] === '\\') {
      const m = /^\\([0-9a-fA-F]{1,6}\s?|[\s\S])/.exec(s.slice(j, j + 8));
      j += m ? m[0].length : 1;
    } else if (NAME_CHAR.test(s[j]) || s.charCodeAt(j) > 127) j++;
    else break;
  }
  return j;
}

// The offset after the ")" closing the function whose "(" is at i.
function callEnd(s, i) {
  let depth = 0;
  for (let j = i; j < s.length; j++) {
    if (s[j] === '"' || s[j] === "'") j = stringEnd(s, j) - 1;
    else if (s[j] === '(') depth++;
    else if (s[j] === ')' && --depth === 0) return j + 1;
  }
  return s.length;
}

// The address inside url( … ) and the offset after it.
function urlArgument(s, open) {
  let j = open + 1;
  while (/\s/.test(s[j] ?? '')) j++;
  if (s[j] === '"' || s[j] === "'") {
    const end = stringEnd(s, j);
    return { address: decode(s.slice(j + 1, end - 1)), end: callEnd(s, open) };
  }
  const end = callEnd(s, open);
  return { address: decode(s.slice(j, end - 1).trim()), end };
}

function stringsIn(text) {
  const out = [];
  for (let j = 0; j < text.length; j++) {
    if (text[j] === '"' || text[j] === "'") {
      const end = stringEnd(text, j);
      out.push(decode(text.slice(j + 1, end - 1)));
      j = end - 1;
    }
  }
  return out;
}

/**
 * custom.css as the canvas may load it: @import rules removed, and url() or image-set() of
 * anything but the template's own files or data images and fonts written as none.
 * @returns {{css: string, warnings: string[]}} warnings: the sentence when something from the
 *   internet was dropped
 */
export function cleanCss(text) {
  const s = String(text ?? '');
  let out = '';
  let remote = false;
  const check = (address) => {
    const r = checkUrl(address, false);
    if (r.remote) remote = true;
    return r.ok;
  };
  let i = 0;
  while (i < s.length) {
    const c = s[i];
    if (c === '/' && s[i + 1] === '*') {
      const end = s.indexOf('*/', i + 2);
      const stop = end < 0 ? s.length : end + 2;
      out += s.slice(i, stop);
      i = stop;
    } else if (c === '"' || c === "'") {
      const end = stringEnd(s, i);
      out += s.slice(i, end);
      i = end;
    } else if (c === '@' && decode(s.slice(i + 1, nameEnd(s, i + 1))).toLowerCase() === 'import') {
      remote = true;
      let j = i;
      while (j < s.length && s[j] !== ';') j = s[j] === '"' || s[j] === "'" ? stringEnd(s, j) : j + 1;
      i = j + 1;
    } else if (NAME_CHAR.test(c) || c === '\\') {
      const end = nameEnd(s, i);
      const name = decode(s.slice(i, end)).toLowerCase();
      if (s[end] === '(' && name === 'url') {
        const arg = urlArgument(s, end);
        out += check(arg.address) ? s.slice(i, arg.end) : 'none';
        i = arg.end;
      } else if (s[end] === '(' && ADDRESS_FUNCTIONS.has(name)) {
        // Its strings are addresses, and a url() may sit inside it.
        const stop = callEnd(s, end);
        const inner = s.slice(end + 1, stop - 1);
        const cleaned = cleanCss(inner);
        if (cleaned.warnings.length) remote = true;
        out += stringsIn(inner).every(check) && cleaned.css === inner ? s.slice(i, stop) : 'none';
        i = stop;
      } else {
        out += s.slice(i, end);
        i = end;
      }
    } else {
      out += c;
      i++;
    }
  }
  // "</" could end a style element the sheet is written into, even inside a CSS string, where
  // "<\/" reads the same.
  return { css: out.replace(/<\//g, '<\\/'), warnings: remote ? [REMOTE_MESSAGE] : [] };
}
