// The code name of a document type's field: made from its label while the field is new, so that
// "Employed since" is written into the page as fields.employedSince.

/**
 * The id a new field gets from its label: its words in camel case (the first in small letters,
 * the others with a capital first letter), only letters, digits and "_", starting with a letter,
 * at most 30 characters, "field" when nothing is left; "2", "3" … added while another field of
 * the list has that id.
 * @param {string} label
 * @param {string[]} taken the ids of the other fields
 */
export function idFor(label, taken = []) {
  const words = String(label ?? '')
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .replace(/[^\p{L}\p{N}_ ]/gu, ' ')
    .split(/\s+/)
    .filter(Boolean);
  const camel = words
    .map((w, i) => (i === 0 ? w.toLowerCase() : w[0].toUpperCase() + w.slice(1).toLowerCase()))
    .join('');
  const base = camel.replace(/^[^A-Za-z]+/, '').replace(/\W/g, '').slice(0, 30) || 'field';
  const used = new Set(taken);
  if (!used.has(base)) return base;
  let n = 2;
  while (used.has(`${base}${n}`)) n += 1;
  return `${base}${n}`;
}

/** The field kinds as the Fields tab names them, in the order it offers them. */
export const FIELD_KINDS = Object.freeze([
  ['text', 'Short text'], ['longtext', 'Longer text'], ['date', 'Date'], ['amount', 'Amount'], ['number', 'Number'],
  ['choice', 'A choice'], ['person', 'A person (People)'], ['client', 'A client'],
]);

/**
 * A field after its kind changed: a choice without choices gets "Yes" and "No", other kinds lose
 * their choices, persons and clients their default, amounts and numbers keep a numeric default.
 */
export function withKind(field, type) {
  const out = { ...field, type };
  if (type === 'choice') {
    if (!Array.isArray(out.options) || !out.options.length) out.options = ['Yes', 'No'];
  } else delete out.options;
  if (type === 'person' || type === 'client') delete out.default;
  else if ((type === 'amount' || type === 'number') && Object.hasOwn(out, 'default')) out.default = numberOr0(out.default);
  return out;
}

const numberOr0 = (v) => {
  const n = typeof v === 'number' ? v : Number(String(v ?? '').trim());
  return Number.isFinite(n) && String(v ?? '').trim() !== '' ? n : 0;
};

/** A field with a default typed in the Fields tab: a number for amounts and numbers, empty removes it. */
export function withDefault(field, text) {
  const out = { ...field };
  if (String(text ?? '').trim() === '') delete out.default;
  else out.default = out.type === 'amount' || out.type === 'number' ? numberOr0(text) : String(text);
  return out;
}
