// Reads a template package (a zip) into its description and files. The zip is read under the
// safety caps of zip-read.js; an archive that fails them is refused whole, with one sentence.
// Never throws: problems are errors (the package cannot be used) or warnings.
import { Inflate } from 'fflate';
import { normMeta } from './meta.js';
import { climbsOut, normPath, TEXT_FILE } from './paths.js';
import { SCRIPT_CHECKED, scriptWarning } from './script-check.js';
import { readZip, ZIP_MSG } from './zip-read.js';

const FFLATE = { Inflate };
const JUNK = new Set(['__macosx', '.ds_store', 'thumbs.db', 'desktop.ini']);
const slashed = (name) => name.replace(/\\/g, '/');
const isJunk = (path) => path.split('/').some((part) => JUNK.has(part.toLowerCase()));

const decoder = new TextDecoder('utf-8'); // replaces bad sequences with U+FFFD, drops a BOM

/** Defines a file even when its path is "__proto__", which plain assignment would not. */
const putFile = (files, path, value) =>
  Object.defineProperty(files, path, { value, enumerable: true, writable: true, configurable: true });

/** The top folder that every entry lies in, when there is one and nothing lies at the top. */
function commonTop(paths) {
  let top = null;
  for (const p of paths) {
    const slash = p.indexOf('/');
    if (slash <= 0) return null;
    const first = p.slice(0, slash);
    if (top === null) top = first;
    else if (first !== top) return null;
  }
  return top;
}

const hasOwn = (o, k) => Object.prototype.hasOwnProperty.call(o, k);
const isTextFile = (files, path) => hasOwn(files, path) && typeof files[path] === 'string';

const failed = (error) => ({ meta: null, files: {}, errors: [error], warnings: [] });

/**
 * @param {Uint8Array|ArrayBuffer|ArrayBufferView} bytes the zip
 * @param {object} [zip] the zip library (fflate)
 * @returns {{meta: object|null, files: Object<string, string|Uint8Array>, errors: string[], warnings: string[]}}
 */
export function unpack(bytes, zip = FFLATE) {
  let top = null;
  const check = (names) => {
    const kept = names.map(slashed).filter((p) => !p.endsWith('/') && !isJunk(p));
    top = kept.includes('template.json') ? null : commonTop(kept);
    // Leaving the template's folder refuses the whole archive, like leaving the zip.
    const inTop = (p) => p.startsWith(`${top}/`) && climbsOut(p.slice(top.length + 1));
    const climber = top === null ? null : names.find((n) => inTop(slashed(n)));
    return climber ? ZIP_MSG.escapes(climber) : null;
  };
  const read = readZip(bytes, zip, { check, want: (name) => !isJunk(slashed(name)) });
  if (read.error) return failed(read.error);

  const files = {};
  const errors = [];
  const warnings = [];
  for (const e of read.entries) {
    if (e.isFolder || e.data === null) continue;
    const inner = top === null ? slashed(e.name) : slashed(e.name).slice(top.length + 1);
    const path = normPath(inner);
    if (path === null) {
      warnings.push(`Skipped "${e.name}": it points outside the template.`);
      continue;
    }
    putFile(files, path, TEXT_FILE.test(path) ? decoder.decode(e.data) : e.data);
  }

  if (!isTextFile(files, 'template.json')) return { meta: null, files, errors: ['The zip has no template.json.'], warnings };
  let parsed;
  try {
    parsed = JSON.parse(files['template.json']);
  } catch (err) {
    return { meta: null, files, errors: [`template.json is not valid JSON (${err.message}).`], warnings };
  }

  const meta = normMeta(parsed);
  if (!isTextFile(files, meta.entry)) {
    errors.push(`The page file "${meta.entry}" named in template.json is not in the zip.`);
  }
  for (const style of meta.styles) {
    if (!isTextFile(files, style)) {
      warnings.push(`The style sheet "${style}" named in template.json is not in the zip.`);
    }
  }
  for (const path of Object.keys(files)) {
    if (!SCRIPT_CHECKED.test(path)) continue;
    const text = typeof files[path] === 'string' ? files[path] : decoder.decode(files[path]);
    const warning = scriptWarning(path, text);
    if (warning) warnings.push(warning);
  }
  return { meta, files, errors, warnings };
}
