// Reading CSS text the user wrote (custom.css): its top-level rules with their offsets, and the
// things in it that the PDF cannot draw or load.

// The end of a quoted string starting at i (the offset after its closing quote).
function skipString(text, i) {
  const quote = text[i];
  let j = i + 1;
  while (j < text.length && text[j] !== quote) {
    if (text[j] === '\\') j++;
    else if (text[j] === '\n') return j;
    j++;
  }
  return Math.min(j + 1, text.length);
}

// The end of a comment starting at i ("/*"), or the end of the text.
function skipComment(text, i) {
  const end = text.indexOf('*/', i + 2);
  return end < 0 ? text.length : end + 2;
}

// The offset of the brace closing the block opened at i, or -1.
function closeOf(text, i) {
  let depth = 0;
  for (let j = i; j < text.length; j++) {
    const c = text[j];
    if (c === '"' || c === "'") j = skipString(text, j) - 1;
    else if (c === '/' && text[j + 1] === '*') j = skipComment(text, j) - 1;
    else if (c === '{') depth++;
    else if (c === '}' && --depth === 0) return j;
  }
  return -1;
}

// The end of an at-rule starting at i: after its ";" or its block.
function skipAtRule(text, i) {
  for (let j = i; j < text.length; j++) {
    const c = text[j];
    if (c === '"' || c === "'") j = skipString(text, j) - 1;
    else if (c === '/' && text[j + 1] === '*') j = skipComment(text, j) - 1;
    else if (c === ';') return j + 1;
    else if (c === '{') {
      const close = closeOf(text, j);
      return close < 0 ? text.length : close + 1;
    }
  }
  return text.length;
}

/**
 * The top-level rules of a style sheet, at-rules left out.
 * @param {string} text
 * @returns {{sel: string, start: number, open: number, close: number}[]} the selector (without
 *   comments, white space collapsed), its offset, and the offsets of the two braces of its block
 */
export function cssRules(text) {
  const s = String(text ?? '');
  const rules = [];
  let i = 0;
  while (i < s.length) {
    const c = s[i];
    if (/\s/.test(c) || c === ';' || c === '}') i++;
    else if (c === '/' && s[i + 1] === '*') i = skipComment(s, i);
    else if (c === '@') i = skipAtRule(s, i);
    else {
      const start = i;
      let open = -1;
      for (let j = i; j < s.length; j++) {
        const d = s[j];
        if (d === '"' || d === "'") j = skipString(s, j) - 1;
        else if (d === '/' && s[j + 1] === '*') j = skipComment(s, j) - 1;
        else if (d === '{') { open = j; break; }
      }
      if (open < 0) break;
      const close = closeOf(s, open);
      if (close < 0) break;
      rules.push({ sel: s.slice(start, open).replace(/\/\*[\s\S]*?\*\//g, ' ').replace(/\s+/g, ' ').trim(), start, open, close });
      i = close + 1;
    }
  }
  return rules;
}

export const REMOTE_MESSAGE = "Files from the internet aren't loaded. Add images and fonts to the template instead.";

const UNDRAWN = /(?:^|[\s;{])(box-shadow|text-shadow|filter|transform|clip-path|mix-blend-mode)\s*:/gi;
const CHECKS = [
  [/gradient\(/i, 'The PDF doesn\'t draw gradients.'],
  [/::?(before|after)\b/i, "Text added with ::before or ::after isn't drawn in the PDF."],
  [/@import\b|url\(\s*["']?\s*(https?:)?\/\//i, REMOTE_MESSAGE],
];

/** The text with block comments blanked out, line feeds kept so that line numbers still hold. */
export const withoutComments = (text) => String(text ?? '').replace(/\/\*[\s\S]*?(\*\/|$)/g, (c) => c.replace(/[^\n]/g, ' '));

/**
 * What the PDF will not draw or load, line by line (block comments left out).
 * @param {string} text
 * @returns {{line: number, severity: 'warning', message: string}[]}
 */
export function cssProblems(text) {
  const problems = [];
  withoutComments(text).split('\n').forEach((content, i) => {
    const messages = new Set();
    for (const m of content.matchAll(UNDRAWN)) messages.add(`The PDF doesn't draw ${m[1].toLowerCase()}.`);
    for (const [re, message] of CHECKS) if (re.test(content)) messages.add(message);
    for (const message of messages) problems.push({ line: i + 1, severity: 'warning', message });
  });
  return problems;
}
