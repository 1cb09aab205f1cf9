// Page sizes and margins. Layout works in CSS px (96 per inch); the PDF in points (72 per inch).

/** Page sizes: w and h in CSS px, wPt and hPt in PDF points. */
export const PAGES = {
  A4: { w: 793.7, h: 1122.5, wPt: 595.28, hPt: 841.89 },
  Letter: { w: 816, h: 1056, wPt: 612, hPt: 792 },
};

const PX_PER = { px: 1, mm: 96 / 25.4, cm: 96 / 2.54, in: 96, pt: 96 / 72 };
const LENGTH = /^([+-]?[\d.]+)(mm|cm|in|pt|px)?$/i;

function lengthPx(part) {
  const m = LENGTH.exec(part);
  if (!m) return 0;
  const n = Number(m[1]);
  return Number.isFinite(n) ? n * PX_PER[(m[2] || 'px').toLowerCase()] : 0;
}

/**
 * A CSS margin shorthand ("15mm", "28pt 33.28pt 0 32pt") as [top, right, bottom, left] in CSS px.
 * An unreadable part counts 0; no parts give all 0.
 */
export function margins(text) {
  const v = String(text ?? '').trim().split(/\s+/).filter(Boolean).slice(0, 4).map(lengthPx);
  switch (v.length) {
    case 0: return [0, 0, 0, 0];
    case 1: return [v[0], v[0], v[0], v[0]];
    case 2: return [v[0], v[1], v[0], v[1]];
    case 3: return [v[0], v[1], v[2], v[1]];
    default: return v;
  }
}
