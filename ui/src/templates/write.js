// Writing template packages: the zip of an entry, an independent copy that remembers its origin,
// template.json with a new name, and the next version number.
import { strToU8, zipSync } from 'fflate';
import { metaJson, normMeta } from './meta.js';
import { isPlainObject } from './text.js';

const FFLATE = { zipSync, strToU8 };

/** A copy of a package's files that shares nothing with them: texts as they are, bytes in new arrays. */
export function copyFiles(files) {
  const out = {};
  for (const [path, value] of Object.entries(files ?? {})) {
    Object.defineProperty(out, path, {
      value: typeof value === 'string' ? value : new Uint8Array(value),
      enumerable: true, writable: true, configurable: true,
    });
  }
  return out;
}

/**
 * The zip of an entry's files, in ascending path order (code units), texts as UTF-8, Deflate at
 * level 6: the same files always give the same entries in the same order.
 * @returns {Uint8Array}
 */
export function pack(entry, zip = FFLATE) {
  const files = entry?.files ?? {};
  const paths = Object.keys(files).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  const input = {};
  for (const path of paths) {
    const value = files[path];
    Object.defineProperty(input, path, {
      value: [typeof value === 'string' ? zip.strToU8(value) : value, { level: 6 }],
      enumerable: true,
    });
  }
  return zip.zipSync(input, { level: 6 });
}

/**
 * A user's copy of an entry under a new id: its own files, version "1.0" and forkedFrom naming
 * the entry it came from. Keys of template.json that the reader does not know are not carried
 * over; a fork of a fork names only its direct source.
 */
export function fork(entry, id, name) {
  const files = copyFiles(entry.files);
  const src = normMeta(entry.meta);
  const meta = {
    ...src,
    name: String(name || '').trim() || `${src.name} copy`,
    version: '1.0',
    forkedFrom: { id: String(entry.id ?? ''), name: src.name, version: src.version },
  };
  files['template.json'] = metaJson(meta);
  return { id, builtin: false, meta, files };
}

/**
 * template.json with a new name and description; everything else in it stays as written, keys of
 * the author's own included. When it does not read as an object, the description given is used.
 */
export function renamedJson(files, meta, r) {
  let x = null;
  try {
    x = JSON.parse(files?.['template.json']);
  } catch {
    x = null;
  }
  if (!isPlainObject(x)) x = JSON.parse(JSON.stringify(meta ?? {}));
  x.name = r.name;
  x.description = r.description;
  return metaJson(x);
}

/**
 * The next version: the last number in it raised by one ("1.9" -> "1.10", "2" -> "3",
 * "2.0.1" -> "2.0.2"), so a version never moves backwards; only a version without a number
 * becomes "1.0".
 */
export function bumpVersion(version) {
  const v = String(version ?? '');
  const runs = [...v.matchAll(/\d+/g)];
  if (!runs.length) return '1.0';
  const last = runs[runs.length - 1];
  const next = (BigInt(last[0]) + 1n).toString();
  return v.slice(0, last.index) + next + v.slice(last.index + last[0].length);
}
