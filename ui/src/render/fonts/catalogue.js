// The page's own fonts: Tarnwick Sans (the four Arimo faces), always loaded and the fallback for
// every character, and the built-in families of fonts/fonts.json, loaded when a template names
// them. Font keys tie a face in the layout to its bytes in the PDF.

export const BASE_FAMILY = 'Tarnwick Sans';
export const CATALOGUE_PATH = 'fonts/fonts.json';

/** The Tarnwick Sans faces: FontSet field, file, weight, style, key. */
export const BASE_FACES = [
  { field: 'regular', path: 'fonts/Arimo-Regular.ttf', weight: 400, style: 'normal', key: 'IS-400' },
  { field: 'bold', path: 'fonts/Arimo-Bold.ttf', weight: 700, style: 'normal', key: 'IS-700' },
  { field: 'italic', path: 'fonts/Arimo-Italic.ttf', weight: 400, style: 'italic', key: 'IS-400i' },
  { field: 'boldItalic', path: 'fonts/Arimo-BoldItalic.ttf', weight: 700, style: 'italic', key: 'IS-700i' },
];

const FILE = /^[A-Za-z0-9][\w.-]*\.(ttf|otf)$/;

/** "bf:" + family without spaces + "-" + weight, and "i" for italic: bf:PlusJakartaSans-600. */
export const catalogueKey = (family, weight, style) =>
  `bf:${family.replace(/\s+/g, '')}-${weight}${style === 'italic' ? 'i' : ''}`;

function normFace(f) {
  if (f === null || typeof f !== 'object') return null;
  if (typeof f.file !== 'string' || !FILE.test(f.file)) return null;
  const weight = Number(f.weight);
  if (!Number.isInteger(weight) || weight < 1 || weight > 1000) return null;
  if (f.style !== 'normal' && f.style !== 'italic') return null;
  return { file: f.file, weight, style: f.style };
}

/**
 * The families of a parsed fonts.json, in their order, with their faces in theirs. Malformed
 * families and faces are left out; anything unreadable gives no families.
 * @returns {{family: string, licence: string, version: string, faces: {file, weight, style}[]}[]}
 */
export function normCatalogue(json) {
  const list = json !== null && typeof json === 'object' && Array.isArray(json.families) ? json.families : [];
  const seen = new Set();
  const families = [];
  for (const f of list) {
    if (f === null || typeof f !== 'object' || typeof f.family !== 'string') continue;
    const family = f.family.trim();
    if (!family || /["\\<>;{}]/.test(family) || seen.has(family.toLowerCase())) continue;
    if (family.toLowerCase() === BASE_FAMILY.toLowerCase()) continue;
    const faces = (Array.isArray(f.faces) ? f.faces : []).map(normFace).filter(Boolean);
    if (!faces.length) continue;
    seen.add(family.toLowerCase());
    families.push({
      family,
      licence: typeof f.licence === 'string' ? f.licence : '',
      version: typeof f.version === 'string' ? f.version : '',
      faces,
    });
  }
  return families;
}
