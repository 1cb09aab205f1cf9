// Packs the built-in designs: every folder under ui/templates/ becomes templates/<folder>.zip in
// the built page, the form in which the page reads template packages. The catalogue
// (templates/index.json) is copied as it is; the source folders are not shipped.
import fs from 'node:fs';
import path from 'node:path';
import { zipSync } from 'fflate';

// A fixed time stamp keeps the zips identical from build to build.
const STAMP = new Date('2026-01-01T00:00:00Z');

function filesOf(dir, prefix = '') {
  const out = {};
  for (const entry of fs.readdirSync(dir, { withFileTypes: true }).sort((a, b) => a.name.localeCompare(b.name))) {
    const rel = prefix + entry.name;
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) Object.assign(out, filesOf(full, `${rel}/`));
    else if (entry.isFile()) out[rel] = [new Uint8Array(fs.readFileSync(full)), { mtime: STAMP }];
  }
  return out;
}

/**
 * Zips each design folder of `source` (ui/templates) into `<out>/templates/<id>.zip` with Deflate
 * level 6 and removes the copied source folder from the output.
 * @returns {string[]} the ids packed
 */
export function buildTemplateZips(source, out) {
  const target = path.join(out, 'templates');
  const ids = [];
  if (!fs.existsSync(source)) return ids;
  fs.mkdirSync(target, { recursive: true });
  for (const entry of fs.readdirSync(source, { withFileTypes: true })) {
    if (!entry.isDirectory()) continue;
    const zip = zipSync(filesOf(path.join(source, entry.name)), { level: 6, mtime: STAMP });
    fs.writeFileSync(path.join(target, `${entry.name}.zip`), zip);
    fs.rmSync(path.join(target, entry.name), { recursive: true, force: true });
    ids.push(entry.name);
  }
  return ids.sort();
}
