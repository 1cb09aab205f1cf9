// The fonts of one PDF document, made once per font key on first use: an embedded subset when
// the font library and the bytes are there, else one of the standard Helvetica fonts.

import { parsedFace, unreadable } from './embedded-fonts.js';
import { asBytes, hasOwn } from './values.js';
import { cleanWestern } from './western.js';

/** The standard font for a key: bold when it holds "700" or is "bold", oblique when it ends in "i". */
export function standardFontName(key) {
  const bold = key.includes('700') || key === 'bold';
  const oblique = key.endsWith('i');
  if (bold) return oblique ? 'Helvetica-BoldOblique' : 'Helvetica-Bold';
  return oblique ? 'Helvetica-Oblique' : 'Helvetica';
}

/** The bytes of a "IS-" key from the font set; an italic without its bytes uses the upright face. */
function baseFaceBytes(set, key) {
  const bold = key.includes('700');
  if (key.endsWith('i')) {
    const italic = bold ? set.boldItalic : set.italic;
    if (italic) return italic;
  }
  return bold ? set.bold : set.regular;
}

/** Six capital letters naming the n-th subset of a document, as PDF subset names begin. */
function subsetTag(n) {
  let tag = '';
  for (let i = 0; i < 6; i++, n = Math.floor(n / 26)) tag = String.fromCharCode(65 + (n % 26)) + tag;
  return tag;
}

/**
 * Font handles for one document: get(key) resolves to {pdfFont, prepare(text)}, where prepare
 * cleans the text for that font and measures it ({text, width per point of size, count}).
 * lost() tells whether any character was replaced by "?".
 */
export function documentFonts(lib, doc, options) {
  const set = options?.fonts;
  const files = options?.fontFiles;
  const canEmbed = !!(set && set.fontkit && set.regular && set.bold);
  const byKey = new Map();
  const byBytes = new Map();
  const standard = new Map();
  const pending = new Map();
  let subsets = 0;
  let lost = false;

  if (canEmbed) {
    // pdf-lib asks its font library to read the bytes it is given; it gets the face already
    // parsed for exactly those bytes.
    doc.registerFontkit({ create: (bytes) => pending.get(bytes) });
  }

  const track = (prepared) => {
    if (prepared.lost) lost = true;
    return prepared;
  };

  async function embedded(key, bytes) {
    const face = parsedFace(set.fontkit, key, bytes);
    pending.set(bytes, face.forPdfLib(key));
    let pdfFont;
    try {
      const customName = `${subsetTag(subsets++)}+${face.postscriptName}`;
      pdfFont = await doc.embedFont(bytes, { subset: true, customName });
    } finally {
      pending.delete(bytes);
    }
    // A damaged file can parse and still fail on its first glyph lookup.
    const prepare = (text) => {
      try {
        return track(face.prepare(text));
      } catch (e) {
        throw unreadable(key, e);
      }
    };
    return { pdfFont, prepare };
  }

  function standardFont(key) {
    const name = standardFontName(key);
    if (!standard.has(name)) standard.set(name, makeStandard(name));
    return standard.get(name);
  }

  async function makeStandard(name) {
    const pdfFont = await doc.embedFont(lib.StandardFonts[name.replace(/-/g, '')]);
    const widths = new Map();
    const widthOf = (ch) => {
      let w = widths.get(ch);
      if (w === undefined) widths.set(ch, (w = pdfFont.widthOfTextAtSize(ch, 1)));
      return w;
    };
    const prepare = (input) => {
      const cleaned = cleanWestern(input);
      let width = 0;
      let count = 0;
      // Glyph by glyph: the drawn text has no kerning, so neither may its measure.
      for (const ch of cleaned.text) {
        width += widthOf(ch);
        count++;
      }
      return track({ text: cleaned.text, width, count, lost: cleaned.lost });
    };
    return { pdfFont, prepare };
  }

  function make(key) {
    const bytes = asBytes(hasOwn(files, key) ? files[key] : key.startsWith('IS-') && set ? baseFaceBytes(set, key) : null);
    if (!canEmbed || !bytes) return standardFont(key);
    // Keys that fall back to the same file (an italic without its own face) share one subset.
    if (!byBytes.has(bytes)) byBytes.set(bytes, embedded(key, bytes));
    return byBytes.get(bytes);
  }

  return {
    get(key) {
      if (!byKey.has(key)) byKey.set(key, make(key));
      return byKey.get(key);
    },
    lost: () => lost,
  };
}
