// Small readers of font declarations in template CSS and markup. They work on text only and never
// throw; what they cannot read they skip.

/** The first word of a font-weight: bold 700, normal or none 400, else its number (400 unreadable). */
export function weightOf(value) {
  const word = String(value ?? '').trim().split(/\s+/)[0].toLowerCase();
  if (word === 'bold') return 700;
  if (word === '' || word === 'normal') return 400;
  const n = Number(word);
  return Number.isFinite(n) && n > 0 ? n : 400;
}

/** "italic" when a font-style says italic or oblique, else "normal". */
export const styleOf = (value) => (/italic|oblique/i.test(String(value ?? '')) ? 'italic' : 'normal');

/** Removes one pair of matching surrounding quotes. */
export function unquote(text) {
  const t = text.trim();
  return t.length >= 2 && (t[0] === '"' || t[0] === "'") && t.at(-1) === t[0] ? t.slice(1, -1).trim() : t;
}

/** The @font-face rules of a CSS text, each as its body text. */
export function fontFaceBodies(css) {
  return [...String(css ?? '').matchAll(/@font-face\s*\{([^}]*)\}/gi)].map((m) => m[1]);
}

/** The value of one declaration inside a rule body, or empty text. */
export function declaration(body, name) {
  const m = new RegExp(`(?:^|[;\\s])${name}\\s*:\\s*([^;]*)`, 'i').exec(body);
  return m ? m[1].trim() : '';
}

/** Every url(...) of a text, unquoted, in order. */
export const urlsOf = (text) =>
  [...String(text).matchAll(/url\(\s*(?:"([^"]*)"|'([^']*)'|([^)]*?))\s*\)/gi)].map((m) => (m[1] ?? m[2] ?? m[3]).trim());

const STOP = new Set([';', '{', '}', '<', '>', '\n', '\r']);

/**
 * The value of a font or font-family declaration starting at i (just after its colon). A quote
 * opens a quoted name only at the start of a word, so the closing quote of an HTML attribute
 * ends the value instead.
 */
function readValue(s, i) {
  let out = '';
  let wordStart = true;
  while (i < s.length && !STOP.has(s[i])) {
    const c = s[i];
    if (c === '"' || c === "'") {
      const end = s.indexOf(c, i + 1);
      if (!wordStart || end < 0 || [...s.slice(i + 1, end)].some((x) => STOP.has(x))) break;
      out += s.slice(i, end + 1);
      i = end + 1;
      wordStart = false;
      continue;
    }
    wordStart = c === ',' || /\s/.test(c);
    out += c;
    i++;
  }
  return out;
}

/** The values of every font and font-family declaration in a text (CSS or markup). */
export function fontDeclarations(text) {
  const s = String(text ?? '').replace(/&quot;/g, '"').replace(/&#0*39;|&apos;/g, "'");
  const values = [];
  for (const m of s.matchAll(/(?<![\w-])font(?:-family)?\s*:/gi)) values.push(readValue(s, m.index + m[0].length));
  return values;
}
