// Reading written PDFs back: through the poppler tools (what a viewer sees) and through pdf-lib
// (the page content and the embedded font files). Shared by the PDF tests.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as PDFLib from 'pdf-lib';
import * as fontkit from 'fontkit';

export { PDFLib, fontkit };

const ROOT = fileURLToPath(new URL('../../../', import.meta.url));
const ARIMO = join(ROOT, 'node_modules/@expo-google-fonts/arimo');
const INTER = join(ROOT, 'node_modules/@expo-google-fonts/inter');
const read = (path) => new Uint8Array(readFileSync(path));

export const fixture = (name) => read(join(ROOT, 'tests/fixtures/pdf', name));

/** The Arimo faces as the page's font set holds them, with the font library the writer uses. */
export function fontSet(overrides = {}) {
  return {
    fontkit,
    regular: read(join(ARIMO, '400Regular/Arimo_400Regular.ttf')),
    bold: read(join(ARIMO, '700Bold/Arimo_700Bold.ttf')),
    italic: read(join(ARIMO, '400Regular_Italic/Arimo_400Regular_Italic.ttf')),
    boldItalic: read(join(ARIMO, '700Bold_Italic/Arimo_700Bold_Italic.ttf')),
    ...overrides,
  };
}

export const interRegular = () => read(join(INTER, '400Regular/Inter_400Regular.ttf'));

/** Runs a poppler tool on the PDF bytes (written to a temporary file) and returns its output. */
export function poppler(tool, bytes, args = []) {
  const dir = mkdtempSync(join(tmpdir(), 'tarnwick-pdf-'));
  try {
    const file = join(dir, 'out.pdf');
    writeFileSync(file, bytes);
    return execFileSync(tool, [...args, file, ...(tool === 'pdftotext' ? ['-'] : [])], { encoding: 'utf8' });
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** The text of the PDF as pdftotext reads it, white space runs made single spaces. */
export const pdfText = (bytes) => poppler('pdftotext', bytes).replace(/\s+/g, ' ').trim();

/** Words with their boxes, from pdftotext -bbox: [{text, xMin, yMin, xMax, yMax}]. */
export function words(bytes) {
  const out = [];
  for (const m of poppler('pdftotext', bytes, ['-bbox']).matchAll(
    /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)) {
    out.push({ text: m[5], xMin: +m[1], yMin: +m[2], xMax: +m[3], yMax: +m[4] });
  }
  return out;
}

/** pdffonts rows: [{name, type, emb, sub}], emb and sub as "yes" or "no". */
export function fonts(bytes) {
  return poppler('pdffonts', bytes).split('\n').slice(2).filter(Boolean).map((line) => {
    const m = /^(\S+)\s+(.+?)\s+\S+\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+$/.exec(line.trim());
    return m ? { name: m[1], type: m[2], emb: m[3], sub: m[4] } : { name: line.trim() };
  });
}

/** pdfinfo fields as an object ("Page 2 size" included when asked for all pages). */
export function info(bytes, args = []) {
  const out = {};
  for (const line of poppler('pdfinfo', bytes, args).split('\n')) {
    const m = /^([^:]+):\s*(.*)$/.exec(line);
    if (m) out[m[1].trim().replace(/\s+/g, ' ')] = m[2];
  }
  return out;
}

/** pdfimages -list rows: [{page, width, height, enc, object}]. */
export function images(bytes) {
  return poppler('pdfimages', bytes, ['-list']).split('\n').slice(2).filter(Boolean).map((line) => {
    const c = line.trim().split(/\s+/);
    return { page: +c[0], type: c[2], width: +c[3], height: +c[4], enc: c[8], object: +c[10] };
  });
}

/** The decoded content stream of one page (from 0). */
export async function pageContent(bytes, index = 0) {
  const doc = await PDFLib.PDFDocument.load(bytes);
  const contents = doc.getPage(index).node.Contents();
  const streams = contents instanceof PDFLib.PDFArray ? contents.asArray().map((r) => doc.context.lookup(r)) : [contents];
  // A page nothing was drawn on may have no content stream at all.
  return streams.filter(Boolean).map((s) => new TextDecoder('latin1').decode(PDFLib.decodePDFRawStream(s).decode())).join('\n');
}

/**
 * The embedded fonts of a PDF: {name, unicode: Map(glyph id -> text), file (the font bytes)}
 * for each Type0 font, read through pdf-lib.
 */
export async function embeddedFonts(bytes) {
  const doc = await PDFLib.PDFDocument.load(bytes);
  const N = (s) => PDFLib.PDFName.of(s);
  const decode = (stream) => PDFLib.decodePDFRawStream(stream).decode();
  const out = [];
  for (const [, obj] of doc.context.enumerateIndirectObjects()) {
    if (!(obj instanceof PDFLib.PDFDict) || String(obj.get(N('Subtype'))) !== '/Type0') continue;
    const cmap = new TextDecoder().decode(decode(obj.lookup(N('ToUnicode'))));
    const unicode = new Map();
    for (const m of cmap.matchAll(/<([0-9A-Fa-f]{4})> <([0-9A-Fa-f]+)>/g)) {
      const units = m[2].match(/.{4}/g).map((h) => parseInt(h, 16));
      unicode.set(parseInt(m[1], 16), String.fromCharCode(...units));
    }
    const descriptor = obj.lookup(N('DescendantFonts')).lookup(0).lookup(N('FontDescriptor'));
    out.push({ name: String(obj.get(N('BaseFont'))).slice(1), unicode, file: decode(descriptor.lookup(N('FontFile2'))) });
  }
  return out;
}
