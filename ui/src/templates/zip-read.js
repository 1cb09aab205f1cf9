// Reads a zip from outside (a template package, an import) without trusting it. The central
// directory is read and checked first: entry count, every entry name, links, and the total of the
// stated unpacked sizes. Only when the whole archive has passed is anything inflated, and then
// each entry is held to its stated size while it inflates, so an archive that lies about its sizes
// is stopped after at most one chunk. fflate does the inflating; the directory is read here
// because fflate's own reader neither exposes the offsets nor bounds what an entry inflates to.

/** Generous caps: real packages hold tens of files and a few MB. */
export const MAX_ZIP_ENTRIES = 10000;
export const MAX_UNPACKED_BYTES = 256 * 1024 * 1024;

// Compressed bytes handed to the inflater at a time; one chunk can grow at most about 1032-fold.
const INFLATE_CHUNK_BYTES = 16 * 1024;

const SIG_EOCD = 0x06054b50;
const SIG_ZIP64_LOCATOR = 0x07064b50;
const SIG_ZIP64_EOCD = 0x06064b50;
const SIG_CENTRAL = 0x02014b50;
const SIG_LOCAL = 0x04034b50;
const FLAG_ENCRYPTED = 0x0001;
const FLAG_UTF8 = 0x0800;
const MODE_TYPE_MASK = 0xf000;
const MODE_SYMLINK = 0xa000;
const U32_MAX = 0xffffffff;
const MIB = 1024 * 1024;

const shown = (name) => {
  const clean = name.replace(/[\u0000-\u001f\u007f]/g, '?');
  const chars = Array.from(clean);
  return chars.length > 100 ? chars.slice(0, 100).join('') + '…' : clean;
};

/** The one sentence for each refusal. */
export const ZIP_MSG = {
  unreadable: 'This is not a readable zip file.',
  tooManyEntries: (n, max = MAX_ZIP_ENTRIES) =>
    `The zip holds ${n} entries, more than the ${max} allowed, so nothing was unpacked.`,
  tooLarge: (max = MAX_UNPACKED_BYTES) => `The zip would unpack to more than ${max / MIB} MB, so nothing was unpacked.`,
  absolute: (name) => `The zip entry "${shown(name)}" has an absolute path, so nothing was unpacked.`,
  drive: (name) => `The zip entry "${shown(name)}" names a drive, so nothing was unpacked.`,
  escapes: (name) => `The zip entry "${shown(name)}" points outside its folder, so nothing was unpacked.`,
  control: (name) => `The zip entry "${shown(name)}" has control characters in its name, so nothing was unpacked.`,
  link: (name) => `The zip entry "${shown(name)}" is a link, so nothing was unpacked.`,
  encrypted: (name) => `The zip entry "${shown(name)}" is encrypted, so nothing was unpacked.`,
  method: (name) =>
    `The zip entry "${shown(name)}" uses a compression method that cannot be read, so nothing was unpacked.`,
  sizeLie: (name) =>
    `The zip entry "${shown(name)}" unpacks to more bytes than the zip states, so nothing was unpacked.`,
};

class Refused extends Error {}
const refuse = (sentence) => {
  throw new Refused(sentence);
};

const u16 = (d, at) => d[at] | (d[at + 1] << 8);
const u32 = (d, at) => (d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (d[at + 3] << 24)) >>> 0;
// Exact up to 2^53; beyond that only "far too large" matters.
const u64 = (d, at) => u32(d, at) + u32(d, at + 4) * 0x100000000;

function toBytes(input) {
  if (input instanceof Uint8Array) return input;
  if (input instanceof ArrayBuffer) return new Uint8Array(input);
  if (ArrayBuffer.isView(input)) return new Uint8Array(input.buffer, input.byteOffset, input.byteLength);
  return null;
}

function decodeName(raw, flags) {
  if (flags & FLAG_UTF8) return new TextDecoder().decode(raw);
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(raw);
  } catch {
    let text = ''; // not UTF-8: read each byte as its own character
    for (const b of raw) text += String.fromCharCode(b);
    return text;
  }
}

/**
 * Why an entry name may not be unpacked, as a refusal sentence, or null when it is safe.
 * Backslashes count as separators, as Windows reads them.
 */
export function entryNameProblem(name) {
  if (/[\u0000-\u001f\u007f]/.test(name)) return ZIP_MSG.control(name);
  const path = name.replace(/\\/g, '/');
  if (path.startsWith('/')) return ZIP_MSG.absolute(name);
  if (/^[A-Za-z]:/.test(path)) return ZIP_MSG.drive(name);
  let depth = 0;
  for (const part of path.split('/')) {
    if (part === '..') {
      if (--depth < 0) return ZIP_MSG.escapes(name);
    } else if (part !== '' && part !== '.') {
      depth++;
    }
  }
  return null;
}

function findEnd(d) {
  const stop = Math.max(0, d.length - 22 - 0xffff);
  for (let at = d.length - 22; at >= stop; at--) {
    if (u32(d, at) === SIG_EOCD && at + 22 + u16(d, at + 20) <= d.length) return at;
  }
  return -1;
}

/** Entry count, directory offset and size, taking the zip64 record when the zip has one. */
function readDirectoryEnd(d) {
  const end = findEnd(d);
  if (end < 0) refuse(ZIP_MSG.unreadable);
  let count = u16(d, end + 10);
  let size = u32(d, end + 12);
  let offset = u32(d, end + 16);
  let limit = end;
  const loc = end - 20;
  if (loc >= 0 && u32(d, loc) === SIG_ZIP64_LOCATOR) {
    const at = u64(d, loc + 8);
    if (at + 56 > loc || u32(d, at) !== SIG_ZIP64_EOCD) refuse(ZIP_MSG.unreadable);
    count = u64(d, at + 32);
    size = u64(d, at + 40);
    offset = u64(d, at + 48);
    limit = at;
  }
  // Archives split over several disks are not read; zip64 archives may write 0xFFFF here.
  for (const disk of [u16(d, end + 4), u16(d, end + 6)]) if (disk !== 0 && disk !== 0xffff) refuse(ZIP_MSG.unreadable);
  if (offset + size > limit) refuse(ZIP_MSG.unreadable);
  return { count, offset, size };
}

/** Sizes and offset from the zip64 extra field for the fields the header marks as 0xFFFFFFFF. */
function zip64Fields(d, at, len, entry) {
  const end = at + len;
  for (let p = at; p + 4 <= end; p += 4 + u16(d, p + 2)) {
    if (u16(d, p) !== 1) continue;
    let q = p + 4;
    const take = () => {
      if (q + 8 > end) refuse(ZIP_MSG.unreadable);
      const v = u64(d, q);
      q += 8;
      return v;
    };
    if (entry.size === U32_MAX) entry.size = take();
    if (entry.packed === U32_MAX) entry.packed = take();
    if (entry.local === U32_MAX) entry.local = take();
    return;
  }
}

// Zip writers mark a link by its Unix file mode in the high half of the external attributes
// (Windows tools included); the mark is honoured whatever system the zip says it was made on.
const isLink = (external) => ((external >>> 16) & MODE_TYPE_MASK) === MODE_SYMLINK;

/** Reads and checks every central directory record; inflates nothing. */
function readDirectory(d, { maxEntries, maxBytes }) {
  const { count, offset, size } = readDirectoryEnd(d);
  if (count > maxEntries) refuse(ZIP_MSG.tooManyEntries(count, maxEntries));
  const entries = [];
  let total = 0;
  let p = offset;
  for (let i = 0; i < count; i++) {
    if (p + 46 > offset + size || u32(d, p) !== SIG_CENTRAL) refuse(ZIP_MSG.unreadable);
    const flags = u16(d, p + 8);
    const nameLen = u16(d, p + 28);
    const extraLen = u16(d, p + 30);
    const next = p + 46 + nameLen + extraLen + u16(d, p + 32);
    if (next > offset + size) refuse(ZIP_MSG.unreadable);
    const entry = {
      name: decodeName(d.subarray(p + 46, p + 46 + nameLen), flags),
      method: u16(d, p + 10),
      packed: u32(d, p + 20),
      size: u32(d, p + 24),
      local: u32(d, p + 42),
    };
    zip64Fields(d, p + 46 + nameLen, extraLen, entry);

    const problem = entryNameProblem(entry.name);
    if (problem) refuse(problem);
    if (isLink(u32(d, p + 38))) refuse(ZIP_MSG.link(entry.name));
    total += entry.size;
    if (total > maxBytes) refuse(ZIP_MSG.tooLarge(maxBytes));
    entry.isFolder = entry.name.endsWith('/') || entry.name.endsWith('\\');
    if (!entry.isFolder) {
      if (flags & FLAG_ENCRYPTED) refuse(ZIP_MSG.encrypted(entry.name));
      if (entry.method !== 0 && entry.method !== 8) refuse(ZIP_MSG.method(entry.name));
      const l = entry.local;
      if (l + 30 > d.length || u32(d, l) !== SIG_LOCAL) refuse(ZIP_MSG.unreadable);
      entry.start = l + 30 + u16(d, l + 26) + u16(d, l + 28);
      if (entry.start + entry.packed > d.length) refuse(ZIP_MSG.unreadable);
    }
    entries.push(entry);
    p = next;
  }
  return entries;
}

/** Inflates one entry into exactly its stated size; more output is a lie and refused. */
function inflateEntry(d, entry, Inflate) {
  const packed = d.subarray(entry.start, entry.start + entry.packed);
  if (entry.method === 0) {
    if (entry.packed > entry.size) refuse(ZIP_MSG.sizeLie(entry.name));
    if (entry.packed < entry.size) refuse(ZIP_MSG.unreadable);
    return packed.slice();
  }
  const out = new Uint8Array(entry.size);
  let filled = 0;
  const inflater = new Inflate((chunk) => {
    if (filled + chunk.length > entry.size) refuse(ZIP_MSG.sizeLie(entry.name));
    out.set(chunk, filled);
    filled += chunk.length;
  });
  try {
    if (!packed.length) inflater.push(packed, true);
    for (let at = 0; at < packed.length; at += INFLATE_CHUNK_BYTES) {
      inflater.push(packed.subarray(at, at + INFLATE_CHUNK_BYTES), at + INFLATE_CHUNK_BYTES >= packed.length);
    }
  } catch (e) {
    if (e instanceof Refused) throw e;
    refuse(ZIP_MSG.unreadable);
  }
  if (filled !== entry.size) refuse(ZIP_MSG.unreadable);
  return out;
}

/**
 * Reads a zip under the caps above. Never throws.
 * @param {Uint8Array|ArrayBuffer|ArrayBufferView} input
 * @param {{Inflate: Function}} zip the fflate module (its streaming Inflate)
 * @param {object} [opts]
 * @param {(names: string[], sizes: number[]) => string|null} [opts.check] runs on all entry names
 *   (and their stated unpacked sizes) once the directory has passed and before anything is
 *   inflated; a sentence refuses the archive
 * @param {(name: string) => boolean} [opts.want] entries not wanted are listed but not inflated
 * @param {number} [opts.maxEntries] the entry cap, MAX_ZIP_ENTRIES unless a reader needs more
 * @param {number} [opts.maxBytes] the cap on the stated unpacked total, MAX_UNPACKED_BYTES unless
 *   a reader needs more
 * @returns {{entries: {name: string, isFolder: boolean, data: Uint8Array|null}[]} | {error: string}}
 */
export function readZip(input, zip, { check, want, maxEntries = MAX_ZIP_ENTRIES, maxBytes = MAX_UNPACKED_BYTES } = {}) {
  const d = toBytes(input);
  if (!d || !zip || typeof zip.Inflate !== 'function') return { error: ZIP_MSG.unreadable };
  try {
    const listed = readDirectory(d, { maxEntries, maxBytes });
    const refusal = check ? check(listed.map((e) => e.name), listed.map((e) => e.size)) : null;
    if (refusal) return { error: refusal };
    const entries = listed.map((e) => ({
      name: e.name,
      isFolder: e.isFolder,
      data: e.isFolder || (want && !want(e.name)) ? null : inflateEntry(d, e, zip.Inflate),
    }));
    return { entries };
  } catch (e) {
    if (e instanceof Refused) return { error: e.message };
    return { error: ZIP_MSG.unreadable };
  }
}
