// Family names a template uses that no font provides. They are drawn in Tarnwick Sans, and the
// author is told so.
import { fontDeclarations, unquote } from './css-values.js';

const GENERIC = new Set([
  'serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui', 'emoji', 'math', 'fangsong',
  'inherit', 'initial', 'unset',
]);
// The size of a font shorthand ("bold 12px/1.4 Name"): everything up to it goes.
const SHORTHAND_SIZE = /^.*\d(?:px|pt|em|rem|%)(?:\/\S+)?\s+/i;

function namesOf(value) {
  const v = value.replace(/var\(\s*--[\w-]*\s*,?/g, '').replace(/\)/g, '');
  return v.split(',').map((part) =>
    unquote(part.trim().replace(/\s*!important\s*$/i, '').replace(SHORTHAND_SIZE, '')),
  );
}

const skipped = (name, known) => {
  const n = name.toLowerCase();
  return !n || GENERIC.has(n) || n.startsWith('ui-') || /^\d/.test(n) || known.has(n);
};

/**
 * Family names used in font and font-family declarations of a text (CSS outside @font-face
 * rules, or markup) that are neither generic nor known; each once, in order of first use.
 * @param {string} text
 * @param {Iterable<string>} known family names that something provides
 */
export function unbundledFamilies(text, known) {
  const knownSet = new Set([...known].map((k) => String(k).toLowerCase()));
  const outside = String(text ?? '').replace(/@font-face\s*\{[^}]*\}/gi, '');
  const names = [];
  const seen = new Set();
  for (const value of fontDeclarations(outside)) {
    for (const name of namesOf(value)) {
      if (skipped(name, knownSet) || seen.has(name.toLowerCase())) continue;
      seen.add(name.toLowerCase());
      names.push(name);
    }
  }
  return names;
}

/** The warning for unbundled families, or null when there are none. */
export function unbundledWarning(names) {
  if (!names.length) return null;
  const many = names.length > 1;
  return (
    `${many ? 'Fonts' : 'Font'} not in the template: ${names.join(', ')}. ` +
    `${many ? 'They are' : 'It is'} drawn with Tarnwick Sans. Add the .ttf files to fonts/ and an @font-face rule to use them.`
  );
}
