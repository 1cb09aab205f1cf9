// Reading a file chosen for import into what the Import dialog shows and the import brings in: an
// encrypted workspace (kept whole for the native side), or readable data with its templates, PDFs
// and images. Every zip is read under caps before anything is inflated; nothing here writes.
import { E, T } from '../modules.js';

const MIB = 1024 * 1024;

/**
 * Caps for import zips. A workspace may carry its backups and years of PDFs, so the listing may
 * state as much as the native workspace import accepts (2 GiB); the page itself inflates at most
 * 512 MiB (the data, templates, PDFs and images of a readable copy), so an archive that would
 * grow past that in memory is refused before any of it is inflated.
 */
export const IMPORT_MAX_ENTRIES = 100000;
export const IMPORT_LISTED_MAX_BYTES = 2048 * MIB;
export const IMPORT_READ_MAX_BYTES = 512 * MIB;

export const IMPORT_MSG = Object.freeze({
  notZip: 'it is not a zip',
  notJson: 'it is not valid JSON',
  dataDamaged: 'its invoices.json is damaged',
  vaultDamaged: 'its vault.json is damaged',
  notExport: 'it is not an Tarnwick export: it has neither invoices.json nor vault.json',
  mediaDamaged: 'The media library in the zip is damaged, so its images were left out.',
  templateLeftOut: (stem, error) => `The template ${stem} was left out: ${error}`,
  fileTooLarge: `The file is larger than ${IMPORT_LISTED_MAX_BYTES / MIB} MB, so it was not read.`,
});

/** Why a file of this many bytes is not even read into memory, or null. */
export const fileSizeProblem = (bytes) => (Number(bytes) > IMPORT_LISTED_MAX_BYTES ? IMPORT_MSG.fileTooLarge : null);

const TEMPLATE_RE = /^templates\/([^/]+)\.zip$/i;
const PDF_RE = /^((?:invoices|documents))\/([^/]+\.pdf)$/i;
const MEDIA_RE = /^media\/[^/]+$/;
const TEMPLATE_ID_RE = /^[A-Za-z0-9_-]{1,80}$/;

const slashed = (name) => name.replace(/\\/g, '/');
const decoder = new TextDecoder('utf-8');
const textOf = (bytes) => decoder.decode(bytes);

// The entries a readable import inflates; everything else in the zip is only listed.
const readableWanted = (path) => path === 'invoices.json' || TEMPLATE_RE.test(path) || PDF_RE.test(path) || MEDIA_RE.test(path);

/** Parses JSON text, or throws the given sentence part. */
function parseOr(text, problem) {
  try {
    return JSON.parse(text);
  } catch {
    throw new Error(problem);
  }
}

/** Migrated data of parsed JSON; the engine's own sentence when a record cannot be read. */
const migrated = (parsed) => E.migrate(parsed);

function readTemplates(files, problems) {
  const out = [];
  const names = [...files.keys()].filter((p) => TEMPLATE_RE.test(p)).sort();
  for (const path of names) {
    const stem = TEMPLATE_RE.exec(path)[1];
    const pkg = T.unpack(files.get(path));
    if (pkg.errors.length) {
      problems.push(IMPORT_MSG.templateLeftOut(stem, pkg.errors[0]));
      continue;
    }
    const id = TEMPLATE_ID_RE.test(stem) ? stem : `tpl-${E.uid()}`;
    out.push({ id, builtin: false, meta: pkg.meta, files: pkg.files });
  }
  return out;
}

function readPdfs(files) {
  const out = [];
  for (const [path, bytes] of files) {
    const m = PDF_RE.exec(path);
    if (m) out.push({ folder: m[1], name: m[2], bytes });
  }
  return out;
}

function readImages(files, problems) {
  if (!files.has('media/library.json')) return [];
  let images;
  try {
    images = JSON.parse(textOf(files.get('media/library.json')))?.images;
    if (!Array.isArray(images)) throw new Error('no list');
  } catch {
    problems.push(IMPORT_MSG.mediaDamaged);
    return [];
  }
  const out = [];
  for (const rec of images) {
    if (rec === null || typeof rec !== 'object' || typeof rec.id !== 'string' || typeof rec.ext !== 'string') continue;
    const bytes = files.get(`media/${rec.id}.${rec.ext}`);
    if (bytes) out.push({ rec, bytes });
  }
  return out;
}

/** The names in a vault.json's people list. */
function peopleOf(bytes) {
  const vault = parseOr(textOf(bytes), IMPORT_MSG.vaultDamaged);
  const people = Array.isArray(vault?.people) ? vault.people : [];
  return people.map((p) => (typeof p?.name === 'string' ? p.name : '')).filter(Boolean);
}

/** Reads the zip under the caps; the archive's own refusal, or "it is not a zip". */
function unzip(bytes, fflate) {
  let workspace = false;
  const check = (names, sizes) => {
    const paths = names.map(slashed);
    workspace = paths.includes('vault.json');
    const wanted = (p) => (workspace ? p === 'vault.json' : readableWanted(p));
    const total = paths.reduce((sum, p, i) => sum + (wanted(p) ? sizes[i] : 0), 0);
    return total > IMPORT_READ_MAX_BYTES ? T.ZIP_MSG.tooLarge(IMPORT_READ_MAX_BYTES) : null;
  };
  const want = (name) => {
    const p = slashed(name);
    return workspace ? p === 'vault.json' : readableWanted(p);
  };
  const read = T.readZip(bytes, fflate, { check, want, maxEntries: IMPORT_MAX_ENTRIES, maxBytes: IMPORT_LISTED_MAX_BYTES });
  if (read.error) throw new Error(read.error === T.ZIP_MSG.unreadable ? IMPORT_MSG.notZip : read.error);
  const files = new Map();
  for (const e of read.entries) if (e.data) files.set(slashed(e.name), e.data);
  return files;
}

/**
 * Reads a chosen file. name: the file's name; bytes: its contents; fflate: the zip library.
 * @returns {{imp: object} | {error: string}} imp as the Import dialog takes it: {name, kind
 *   "workspace" (bytes, people) or "readable" (data, templates, pdfs, images, problems)}; error:
 *   what is wrong with the file, to follow "Could not read <name>: ".
 */
export function readImportFile(name, bytes, fflate) {
  const imp = { name, kind: 'readable', bytes: null, people: [], data: null, templates: [], pdfs: [], images: [], problems: [] };
  try {
    if (/\.json$/i.test(name)) {
      imp.data = migrated(parseOr(textOf(bytes), IMPORT_MSG.notJson));
      return { imp };
    }
    const files = unzip(bytes, fflate);
    if (files.has('vault.json')) {
      return { imp: { ...imp, kind: 'workspace', bytes, people: peopleOf(files.get('vault.json')) } };
    }
    if (!files.has('invoices.json')) throw new Error(IMPORT_MSG.notExport);
    imp.data = migrated(parseOr(textOf(files.get('invoices.json')), IMPORT_MSG.dataDamaged));
    imp.templates = readTemplates(files, imp.problems);
    imp.pdfs = readPdfs(files);
    imp.images = readImages(files, imp.problems);
    return { imp };
  } catch (e) {
    return { error: String(e?.message ?? e) };
  }
}
