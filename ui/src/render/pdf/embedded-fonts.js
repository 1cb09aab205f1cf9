// Font files for the PDF: each is parsed once and kept across documents, and text is measured
// and encoded by plain character-map lookups. The page has already laid the text out, so no
// shaping is needed: one code point is one glyph, with the advance the layout used too.

/** Parsed faces by font key; an entry is used only for the very same font file. */
const BY_KEY = new Map();
const MAX_BY_KEY = 24;
/** Parsed faces by byte array, per font library, for callers that pass the same arrays again. */
const BY_BYTES = new WeakMap();

/**
 * The parsed face of a font file, from the caches when this font library already read the
 * same bytes. Throws a sentence when the font library cannot read the file.
 */
export function parsedFace(fontkit, key, bytes) {
  let byBytes = BY_BYTES.get(fontkit);
  if (!byBytes) BY_BYTES.set(fontkit, (byBytes = new WeakMap()));
  let face = byBytes.get(bytes);
  if (face) return face;
  const entry = BY_KEY.get(key);
  if (entry && entry.fontkit === fontkit && sameBytes(entry.bytes, bytes)) {
    face = entry.face;
  } else {
    face = readFace(fontkit, key, bytes);
    BY_KEY.delete(key);
    BY_KEY.set(key, { fontkit, bytes, face });
    if (BY_KEY.size > MAX_BY_KEY) BY_KEY.delete(BY_KEY.keys().next().value);
  }
  byBytes.set(bytes, face);
  return face;
}

/** The sentence for a font file the font library cannot read; it follows "Could not create the PDF: ". */
export function unreadable(key, cause) {
  return new Error(`the font file of ${key} cannot be read.`, { cause });
}

function readFace(fontkit, key, bytes) {
  try {
    const font = fontkit.create(bytes);
    // A collection or a file of another kind has no glyphs of its own to draw with.
    if (!font || typeof font.glyphForCodePoint !== 'function' || !(font.unitsPerEm > 0)) throw new Error('not a font');
    return new Face(font);
  } catch (e) {
    throw unreadable(key, e);
  }
}

function sameBytes(a, b) {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

const QUESTION_MARK = 0x3f;

/**
 * One parsed font file. Glyphs are handed out as small views per code point ({id, codePoints,
 * advanceWidth}), so the PDF's text map gives back exactly the character that was drawn, however
 * many code points share the glyph and whatever earlier documents drew with it.
 */
class Face {
  constructor(font) {
    this.font = font;
    this.unitsPerEm = font.unitsPerEm;
    this.postscriptName = String(font.postscriptName || 'Font');
    this.views = new Map();
  }

  /**
   * The font as pdf-lib should see it for one document: the font itself, with its layout
   * replaced by the character-map lookup and its subset given the streaming encoder pdf-lib
   * expects. A subset that cannot be written rejects with a sentence naming the key.
   */
  forPdfLib(key) {
    const layout = (text) => ({ glyphs: this.glyphViews(text), positions: [] });
    const createSubset = () => withEncodeStream(this.font.createSubset(), key);
    return new Proxy(this.font, {
      get(target, prop) {
        if (prop === 'layout') return layout;
        if (prop === 'createSubset') return createSubset;
        return Reflect.get(target, prop);
      },
    });
  }

  /** The glyph view of a code point the font maps, else null. */
  view(cp) {
    let v = this.views.get(cp);
    if (v === undefined) {
      v = null;
      if (this.font.hasGlyphForCodePoint(cp)) {
        const glyph = this.font.glyphForCodePoint(cp);
        v = { id: glyph.id, codePoints: [cp], advanceWidth: glyph.advanceWidth };
      }
      this.views.set(cp, v);
    }
    return v;
  }

  /** The view for a code point, falling back to the font's empty glyph for one it lacks. */
  viewOrNotdef(cp) {
    const v = this.view(cp);
    if (v) return v;
    const key = -1 - cp;
    let missing = this.views.get(key);
    if (!missing) {
      missing = { id: 0, codePoints: [cp], advanceWidth: this.font.getGlyph(0).advanceWidth };
      this.views.set(key, missing);
    }
    return missing;
  }

  glyphViews(text) {
    const glyphs = [];
    for (const ch of text) glyphs.push(this.viewOrNotdef(ch.codePointAt(0)));
    return glyphs;
  }

  /**
   * Cleans a text for this font and measures it. A tab becomes a space, other control
   * characters are dropped, a character the font lacks becomes "?" (lost). Width is in text
   * space units per point of font size; count is the number of glyphs.
   */
  prepare(input) {
    let text = '';
    let advance = 0;
    let count = 0;
    let lost = false;
    for (const original of String(input ?? '')) {
      let ch = original;
      let cp = ch.codePointAt(0);
      if (cp === 0x09) {
        ch = ' ';
        cp = 0x20;
      } else if (cp < 0x20) continue;
      let v = this.view(cp);
      if (!v) {
        ch = '?';
        lost = true;
        v = this.viewOrNotdef(QUESTION_MARK);
      }
      text += ch;
      advance += v.advanceWidth;
      count++;
    }
    return { text, width: advance / this.unitsPerEm, count, lost };
  }
}

/**
 * pdf-lib reads a subset through encodeStream(), which the maintained fontkit replaced by a
 * synchronous encode(). The stand-in emits after pdf-lib has attached its listeners.
 */
function withEncodeStream(subset, key) {
  if (typeof subset.encodeStream === 'function') return subset;
  subset.encodeStream = () => {
    const on = {};
    const stream = { on(event, fn) { on[event] = fn; return stream; } };
    Promise.resolve().then(() => {
      let bytes;
      try {
        bytes = subset.encode();
      } catch (e) {
        on.error?.(unreadable(key, e));
        return;
      }
      on.data?.(bytes);
      on.end?.();
    });
    return stream;
  };
  return subset;
}
