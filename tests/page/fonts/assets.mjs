// The page's font assets as the build lays them out, read from the pinned packages.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import FONT_FILES from '../../../tools/font-files.mjs';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const FROM = new Map(FONT_FILES.map((r) => [r.to, r.from]));

/** Reads an asset path ("fonts/Inter-Bold.ttf", "fonts/fonts.json") the way the page fetches it. */
export async function fetchAsset(p) {
  const file = FROM.has(p) ? path.join(ROOT, FROM.get(p)) : path.join(ROOT, 'ui', p);
  return new Uint8Array(fs.readFileSync(file));
}

export const catalogueJson = () => JSON.parse(fs.readFileSync(path.join(ROOT, 'ui/fonts/fonts.json'), 'utf8'));
export { FONT_FILES };
