// SVG path data rewritten into the plain form pdf-lib's path reader understands: one command
// letter per segment and numbers separated by single spaces. That reader splits numbers only at
// spaces, commas and signs, so line breaks, packed arc flags ("a5 5 0 1110 10") or a stray
// letter would otherwise give a broken PDF. Like a browser, drawing stops at the first error.

const ARITY = new Map([['M', 2], ['L', 2], ['T', 2], ['H', 1], ['V', 1], ['C', 6], ['S', 4], ['Q', 4], ['A', 7], ['Z', 0]]);
const NUMBER = /[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/y;
const SEPARATOR = /[\s,]+/y;
const NUMBER_START = /[\d+\-.]/;

/** The valid beginning of a path's data in plain form; "" when nothing drawable is left. */
export function cleanPathData(d) {
  const s = String(d ?? '');
  const reader = { s, i: 0 };
  const out = [];
  skip(reader);
  while (reader.i < s.length) {
    const letter = s[reader.i];
    const arity = ARITY.get(letter.toUpperCase());
    if (arity === undefined || (out.length === 0 && letter.toUpperCase() !== 'M')) break;
    reader.i++;
    if (arity === 0) {
      out.push(letter);
      skip(reader);
      continue;
    }
    let command = letter;
    let complete = true;
    do {
      const args = readArgs(reader, command.toUpperCase(), arity);
      if (!args) {
        complete = false;
        break;
      }
      out.push(command + args.join(' '));
      // Numbers after a moveto continue as lines.
      if (command === 'M') command = 'L';
      else if (command === 'm') command = 'l';
      skip(reader);
    } while (reader.i < s.length && NUMBER_START.test(s[reader.i]));
    if (!complete) break;
  }
  return out.length && out.some((part) => !/^[Mm]/.test(part)) ? out.join('') : '';
}

function readArgs(reader, upper, arity) {
  const args = [];
  for (let k = 0; k < arity; k++) {
    skip(reader);
    if (upper === 'A' && (k === 3 || k === 4)) {
      const flag = reader.s[reader.i];
      if (flag !== '0' && flag !== '1') return null;
      reader.i++;
      args.push(flag);
      continue;
    }
    NUMBER.lastIndex = reader.i;
    const m = NUMBER.exec(reader.s);
    if (!m) return null;
    reader.i = NUMBER.lastIndex;
    args.push(String(Number(m[0])));
  }
  return args;
}

function skip(reader) {
  SEPARATOR.lastIndex = reader.i;
  if (SEPARATOR.exec(reader.s)) reader.i = SEPARATOR.lastIndex;
}
