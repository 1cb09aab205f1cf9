// The part of fonts that needs the page: fetching the page's own font files, object URLs of face
// bytes, and adding preview faces to the page's document fonts. Everything else is pure.
import { loadFontSet } from './font-set.js';
import { previewFamily } from './preview.js';

const urls = new WeakMap();
const added = new Set();

/** Fetches one of the page's own asset files as bytes. */
async function fetchAsset(path) {
  const res = await fetch(path);
  if (!res.ok) throw new Error(`Could not load ${path}.`);
  return new Uint8Array(await res.arrayBuffer());
}

/** Loads the page's font set once at start; null without the font library or a base file. */
export const startFontSet = (fontkit) => loadFontSet({ fontkit, fetchBytes: fetchAsset });

/** An object URL of font bytes, made once per byte array for the page's lifetime. */
export function faceUrl(bytes) {
  if (!urls.has(bytes)) urls.set(bytes, URL.createObjectURL(new Blob([bytes], { type: 'font/ttf' })));
  return urls.get(bytes);
}

/**
 * Adds a face to the page's document fonts under its preview family, once per weight and style;
 * returns the family name the preview's text items carry. Load failures are ignored.
 */
export function addPreviewFace(face) {
  const family = previewFamily(face);
  const id = `${family}|${face.weight}|${face.style}`;
  if (face.bytes && !added.has(id) && family.startsWith('tplfont-')) {
    added.add(id);
    const font = new FontFace(family, face.bytes, { weight: String(face.weight), style: face.style });
    font.load().then((f) => document.fonts.add(f)).catch(() => {});
  }
  return family;
}
