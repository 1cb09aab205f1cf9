// Text for the standard PDF fonts, which only know the Western (Windows-1252) characters:
// those stay, a few letters have fixed stand-ins, accented letters lose their accents, and
// anything else becomes "?" and is reported as lost.

// The printable characters that Windows-1252 puts at 0x80 to 0x9F.
const WIN1252_EXTRAS = new Set([...'€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ'].map((ch) => ch.codePointAt(0)));

// Letters without a canonical decomposition into a Western letter and an accent.
const STAND_INS = new Map([['đ', 'd'], ['Đ', 'D'], ['ł', 'l'], ['Ł', 'L'], ['ı', 'i']]);

const ALL_WESTERN = /^[\x20-\x7e\xa0-\xff]*$/;
const COMBINING_MARKS = /[\u0300-\u036f]/g;

/** Whether the standard fonts can draw this code point as it is. */
export function isWestern(cp) {
  return (cp >= 0x20 && cp <= 0x7e) || (cp >= 0xa0 && cp <= 0xff) || WIN1252_EXTRAS.has(cp);
}

/**
 * Cleans a text for the standard fonts. A tab becomes a space; a character the fonts lack is
 * replaced by its stand-in, else by its canonical decomposition without combining marks when
 * that is one printable ASCII character, else by "?" (and lost is true).
 */
export function cleanWestern(text) {
  const s = String(text ?? '');
  if (ALL_WESTERN.test(s)) return { text: s, lost: false };
  let out = '';
  let lost = false;
  for (const ch of s) {
    const cp = ch.codePointAt(0);
    if (isWestern(cp)) out += ch;
    else if (ch === '\t') out += ' ';
    else {
      const plain = transliterate(ch);
      if (plain) out += plain;
      else {
        out += '?';
        lost = true;
      }
    }
  }
  return { text: out, lost };
}

/** The one printable ASCII character that stands for ch, or "" when there is none. */
function transliterate(ch) {
  const fixed = STAND_INS.get(ch);
  if (fixed) return fixed;
  const bare = ch.normalize('NFD').replace(COMBINING_MARKS, '');
  return bare.length === 1 && bare >= ' ' && bare <= '~' ? bare : '';
}
