// Printed words in block code: a label typed in English that is one of the printed words prints in
// the invoice's language, in the case it was typed in.
import { E } from './engine-ref.js';
import { asText, typed } from './markup.js';

// The three forms a label may match, tried in this order over all words: exact first, so "IBAN"
// is the word itself rather than the capitals of another.
const FORMS = [
  ['words', (w) => w],
  ['upper', (w) => w.toUpperCase()],
  ['lower', (w) => w.toLowerCase()],
];

function wordCode(text) {
  const words = Object.entries(E().WORDS).filter(([, w]) => !/[{}]/.test(w));
  for (const [group, form] of FORMS) {
    const hit = words.find(([, w]) => form(w) === text);
    if (hit) return `{{${group}.${hit[0]}}}`;
  }
  return null;
}

/**
 * A label as template code: its leading and trailing spaces kept, the rest a printed word
 * ({{words.key}}, {{upper.key}} or {{lower.key}}), a word followed by ":", or the text as typed.
 * @param {string} text
 * @returns {string}
 */
export function wd(text) {
  const s = asText(text);
  const core = s.trim();
  if (core === '') return s;
  const lead = s.slice(0, s.indexOf(core));
  const tail = s.slice(lead.length + core.length);
  let code = wordCode(core);
  if (code === null && core.endsWith(':') && core.length > 1) {
    const before = wordCode(core.slice(0, -1));
    if (before !== null) code = before + ':';
  }
  return lead + (code ?? typed(core)) + tail;
}

export const PAGE_NUMBER = '<span data-page-number></span>';
export const PAGE_COUNT = '<span data-page-count></span>';

/** A page-number text: "{n}" the page number, "{N}" the page count, the rest through `wd`. */
export function pageText(text) {
  return asText(text)
    .split(/(\{n\}|\{N\})/)
    .map((part) => (part === '{n}' ? PAGE_NUMBER : part === '{N}' ? PAGE_COUNT : wd(part)))
    .join('');
}
