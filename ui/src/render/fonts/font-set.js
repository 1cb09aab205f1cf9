// The font set the page loads once at start: the font library, the Tarnwick Sans bytes and the
// catalogue, whose families are fetched on first use. Fetching is handed in, so this stays pure.
import { BASE_FACES, CATALOGUE_PATH, normCatalogue } from './catalogue.js';

const isBytes = (b) => b instanceof Uint8Array && b.length > 0;

/**
 * A FontSet from bytes already at hand.
 * @param {object} fontkit the font library
 * @param {{regular, bold, italic, boldItalic}} base the Tarnwick Sans bytes
 * @param {object[]} families the checked catalogue families
 * @param {(path: string) => Promise<Uint8Array>} fetchBytes
 */
export function makeFontSet(fontkit, base, families, fetchBytes) {
  const loads = new Map();
  const load = (name) => {
    const family = families.find((f) => f.family.toLowerCase() === String(name).trim().toLowerCase());
    if (!family) return null;
    if (!loads.has(family.family)) {
      // A face that cannot be fetched is left out; picking then takes the nearest one there is.
      const faces = family.faces.map((face) =>
        Promise.resolve()
          .then(() => fetchBytes(`fonts/${face.file}`))
          .then((bytes) => (isBytes(bytes) ? { weight: face.weight, style: face.style, bytes } : null))
          .catch(() => null),
      );
      loads.set(family.family, Promise.all(faces).then((list) => list.filter(Boolean)));
    }
    return loads.get(family.family);
  };
  return { fontkit, ...base, families, load };
}

/**
 * Loads the font set: null when the font library is missing or a Tarnwick Sans file cannot be
 * fetched; a catalogue that cannot be read gives no families.
 * @param {{fontkit: object, fetchBytes: (path: string) => Promise<Uint8Array>}} options
 * @returns {Promise<object|null>} FontSet
 */
export async function loadFontSet({ fontkit, fetchBytes }) {
  if (!fontkit || typeof fontkit.create !== 'function' || typeof fetchBytes !== 'function') return null;
  const base = {};
  try {
    const bytes = await Promise.all(BASE_FACES.map((f) => fetchBytes(f.path)));
    if (!bytes.every(isBytes)) return null;
    BASE_FACES.forEach((f, i) => (base[f.field] = bytes[i]));
  } catch {
    return null;
  }
  let families = [];
  try {
    families = normCatalogue(JSON.parse(new TextDecoder().decode(await fetchBytes(CATALOGUE_PATH))));
  } catch {
    families = [];
  }
  return makeFontSet(fontkit, base, families, fetchBytes);
}
