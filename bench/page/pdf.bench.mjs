// The PDF writer on invoice-sized pages: about 150 text items in three faces, table lines,
// shaded rows, a PNG logo and a small vector mark per page. Prints medians; never fails.
//   node bench/page/pdf.bench.mjs
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { crc32, deflateSync } from 'node:zlib';
import * as PDFLib from 'pdf-lib';
import * as fontkit from 'fontkit';
import { pdfFromPages } from '../../ui/src/render/pdf/index.js';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const font = (path) => new Uint8Array(readFileSync(`${ROOT}node_modules/@expo-google-fonts/arimo/${path}`));
const fonts = {
  fontkit,
  regular: font('400Regular/Arimo_400Regular.ttf'),
  bold: font('700Bold/Arimo_700Bold.ttf'),
  italic: font('400Regular_Italic/Arimo_400Regular_Italic.ttf'),
  boldItalic: font('700Bold_Italic/Arimo_700Bold_Italic.ttf'),
};

/** A 240 x 80 RGBA PNG with a gradient, about the size of a company logo. */
function logoPng(w = 240, h = 80) {
  const raw = new Uint8Array((w * 4 + 1) * h);
  for (let y = 0; y < h; y++) {
    raw[y * (w * 4 + 1)] = 0;
    for (let x = 0; x < w; x++) raw.set([x & 255, y * 3 & 255, 128, 255], y * (w * 4 + 1) + 1 + x * 4);
  }
  const chunk = (type, data) => {
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    out.write(type, 4, 'latin1');
    Buffer.from(data).copy(out, 8);
    out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
    return out;
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr.set([8, 6, 0, 0, 0], 8);
  return new Uint8Array(Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(raw)), chunk('IEND', new Uint8Array(0))]));
}

const text = (s, x, y, extra = {}) => ({ t: 'text', s, x, y, size: 9, color: '#16233B', ...extra });

function invoicePage(n) {
  const fg = [
    { t: 'image', x: 40, y: 40, w: 120, h: 40, key: 'img:logo', href: '' },
    { t: 'path', d: 'M0 0L20 0A4 4 0 0 1 24 4L24 20L0 20Z', x: 520, y: 40, k: 1.2, fill: '#2B59C3' },
    text(`Фактура / Invoice ${n}-2026`, 300, 60, { size: 18, bold: true }),
  ];
  for (let i = 0; i < 8; i++) fg.push(text(['Tarnwick d.o.o.', 'Knez Mihailova 12', '11000 Beograd', 'PIB 100200300'][i % 4], 40, 110 + i * 12));
  for (let i = 0; i < 8; i++) fg.push(text(['Ђорђе Петровић', 'Τιμολόγιο αριθμός', 'Łódź, ul. Piotrkowska 1', 'Ñandú S.A.'][i % 4], 320, 110 + i * 12, { fk: 'IS-400i' }));
  const cols = [40, 250, 330, 410, 500];
  for (let c = 0; c < 5; c++) fg.push(text(['Description', 'Qty', 'Price', 'Tax', 'Amount'][c].toUpperCase(), cols[c], 230, { bold: true, ls: 0.5 }));
  for (let row = 0; row < 22; row++) {
    const y = 250 + row * 18;
    if (row % 2) fg.push({ t: 'rect', x: 36, y: y - 12, w: 523, h: 18, r: [0, 0, 0, 0], fill: '#F3F5F9' });
    fg.push(text(`Consulting work, week ${row + 1}`, cols[0], y));
    for (let c = 1; c < 5; c++) fg.push(text(`${(row * 37 + c * 11) % 1000},${row}0`, cols[c] + 50, y, { align: 'right' }));
    fg.push({ t: 'line', x1: 36, y1: y + 6, x2: 559, y2: y + 6, color: '#D0D5DD', w: 0.5 });
  }
  for (let i = 0; i < 5; i++) {
    fg.push(text(['Subtotal', 'Discount', 'Tax 20 %', 'Shipping', 'Total'][i], 400, 660 + i * 14, { bold: i === 4 }));
    fg.push(text(`${1234 + i * 111},50 €`, 555, 660 + i * 14, { align: 'right', ls: i === 4 ? 1 : 0, bold: i === 4 }));
  }
  fg.push({ t: 'rect', x: 390, y: 645, w: 170, h: 80, r: [6, 6, 6, 6], stroke: '#2B59C3', sw: 1 });
  for (let i = 0; i < 4; i++) fg.push(text('Payment within 14 days to account RS35 1234 5678 9012 3456 78. Thank you!', 40, 760 + i * 11, { size: 7, a: 0.8 }));
  return { w: 595.28, h: 841.89, bg: [], fg };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const images = { 'img:logo': { bytes: logoPng(), kind: 'png' } };
const options = { fonts, images, title: 'Invoice 7-2026', author: 'Tarnwick d.o.o.' };

async function time(pages, opts, runs) {
  const out = [];
  let size = 0;
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const r = await pdfFromPages(PDFLib, pages, opts);
    out.push(performance.now() - t0);
    size = r.bytes.length;
  }
  return { ms: median(out), size };
}

const one = [invoicePage(1)];
const twenty = Array.from({ length: 20 }, (_, i) => invoicePage(i + 1));
const texts = one[0].fg.filter((it) => it.t === 'text').length;
console.log(`one page: ${one[0].fg.length} items, ${texts} of them text`);

const cold = await time(one, options, 1);
console.log(`first document (fonts parsed): ${cold.ms.toFixed(1)} ms`);
const page1 = await time(one, options, 30);
console.log(`one-page invoice, embedded fonts: median ${page1.ms.toFixed(1)} ms (30 runs, ${(page1.size / 1024).toFixed(0)} KiB)`);
const page20 = await time(twenty, options, 10);
console.log(`20-page invoice, embedded fonts: median ${page20.ms.toFixed(1)} ms (10 runs, ${(page20.size / 1024).toFixed(0)} KiB)`);
const plain = await time(one, { images }, 30);
console.log(`one-page invoice, standard fonts: median ${plain.ms.toFixed(1)} ms (30 runs)`);
