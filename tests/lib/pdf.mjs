// Reading back the PDFs the program writes, with poppler's tools: text, document information,
// fonts and the box of every word, and the two faults a reader of a page sees at once: words
// that leave the paper and words printed over each other.
import { execFileSync } from 'node:child_process';

const tool = (name, args) => execFileSync(name, args, { encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });

/** The text of the file (or of one page), runs of white space made one space. */
export const pdfText = (file, page) =>
  tool('pdftotext', [...(page ? ['-f', String(page), '-l', String(page)] : []), file, '-']).replace(/\s+/g, ' ');

/** Text without white space: pdftotext joins words set closer than it expects, and splits others. */
export const bare = (text) => text.replace(/\s+/g, '');

/** pdfinfo's fields: {Title, Author, Pages, …}. */
export const pdfInfo = (file) =>
  Object.fromEntries(tool('pdfinfo', [file]).split('\n').filter(Boolean).map((l) => [l.slice(0, l.indexOf(':')), l.slice(l.indexOf(':') + 1).trim()]));

/** pdffonts rows: [{name, emb, sub}]. */
export function pdfFonts(file) {
  return tool('pdffonts', [file]).split('\n').slice(2).filter(Boolean).map((l) => {
    const cols = l.trim().split(/\s+/);
    return { name: cols[0], emb: cols.at(-5), sub: cols.at(-4) };
  });
}

const unescapeXml = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&');

/**
 * Every page with its size and its words, boxes in points from the top left:
 * [{w, h, words: [{text, xMin, yMin, xMax, yMax}]}]. first and last limit the pages read.
 */
export function pdfPages(file, { first, last } = {}) {
  const range = [...(first ? ['-f', String(first)] : []), ...(last ? ['-l', String(last)] : [])];
  const xml = tool('pdftotext', ['-bbox', ...range, file, '-']);
  const pages = [];
  for (const m of xml.matchAll(/<page width="([\d.]+)" height="([\d.]+)">([\s\S]*?)<\/page>/g)) {
    const words = [];
    for (const w of m[3].matchAll(/<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)<\/word>/g)) {
      words.push({ text: unescapeXml(w[5]), xMin: +w[1], yMin: +w[2], xMax: +w[3], yMax: +w[4] });
    }
    pages.push({ w: +m[1], h: +m[2], words });
  }
  return pages;
}

// Word boxes are as tall as the font's ascent plus descent, more than a tightly set line, and
// pdftotext splits text set very close into words whose boxes touch: two words only collide when
// they share more than a point across and more than half the smaller height.
const OVERLAP_X_PT = 1;
const OVERLAP_Y_SHARE = 0.5;

/**
 * What a reader would see as broken on the pages: words (partly) outside the paper and words
 * printed over each other, one sentence each ("page 2: …").
 */
export function layoutFaults(pages) {
  const faults = [];
  pages.forEach((page, i) => {
    const at = (w) => `"${w.text}" at ${w.xMin.toFixed(1)},${w.yMin.toFixed(1)}`;
    for (const w of page.words) {
      if (w.xMin < 0 || w.yMin < 0 || w.xMax > page.w || w.yMax > page.h) faults.push(`page ${i + 1}: ${at(w)} leaves the paper`);
    }
    const words = [...page.words].sort((a, b) => a.yMin - b.yMin);
    for (let a = 0; a < words.length; a++) {
      const p = words[a];
      for (let b = a + 1; b < words.length && words[b].yMin < p.yMax; b++) {
        const q = words[b];
        const across = Math.min(p.xMax, q.xMax) - Math.max(p.xMin, q.xMin);
        const down = Math.min(p.yMax, q.yMax) - Math.max(p.yMin, q.yMin);
        const shorter = Math.min(p.yMax - p.yMin, q.yMax - q.yMin);
        if (across > OVERLAP_X_PT && down > OVERLAP_Y_SHARE * shorter) faults.push(`page ${i + 1}: ${at(p)} overlaps ${at(q)}`);
      }
    }
  });
  return faults;
}

/**
 * Where each page draws its images, in points from the page's top left:
 * [[{x, y, w, h}, …] per page], read from the content streams (the transforms in force at
 * each "Do" of an image, without rotation).
 */
export async function pdfImageBoxes(file) {
  const { PDFDocument, PDFArray, PDFName, decodePDFRawStream } = await import('pdf-lib');
  const { readFileSync } = await import('node:fs');
  const doc = await PDFDocument.load(readFileSync(file));
  const mul = (m, n) => [m[0] * n[0] + m[1] * n[2], m[0] * n[1] + m[1] * n[3], m[2] * n[0] + m[3] * n[2],
    m[2] * n[1] + m[3] * n[3], m[4] * n[0] + m[5] * n[2] + n[4], m[4] * n[1] + m[5] * n[3] + n[5]];
  return doc.getPages().map((page) => {
    const h = page.getHeight();
    const contents = page.node.Contents();
    const streams = contents instanceof PDFArray ? contents.asArray().map((r) => doc.context.lookup(r)) : [contents];
    const text = streams.filter(Boolean).map((s) => new TextDecoder('latin1').decode(decodePDFRawStream(s).decode())).join('\n');
    const xobjects = page.node.Resources()?.lookup(PDFName.of('XObject'));
    const isImage = (name) => String(xobjects?.lookup(PDFName.of(name))?.dict?.get(PDFName.of('Subtype'))) === '/Image';
    const boxes = [];
    const stack = [];
    let ctm = [1, 0, 0, 1, 0, 0];
    for (const line of text.split('\n')) {
      const t = line.trim();
      if (t === 'q') stack.push(ctm);
      else if (t === 'Q') ctm = stack.pop() ?? [1, 0, 0, 1, 0, 0];
      else if (/ cm$/.test(t)) ctm = mul(t.split(/\s+/).slice(0, 6).map(Number), ctm);
      else if (/^\/\S+ Do$/.test(t) && isImage(t.slice(1, -3))) {
        boxes.push({ x: ctm[4], y: h - ctm[5] - ctm[3], w: ctm[0], h: ctm[3] });
      }
    }
    return boxes;
  });
}
