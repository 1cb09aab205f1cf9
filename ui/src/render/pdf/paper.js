// Defaults shared by the preview and the PDF: the page size when a page gives none (A4 in
// points, rounded as the renderer's pages never are) and the preview's font stack.

export const W = 595;
export const H = 842;
export const FONT = "'Tarnwick Sans', Arimo, 'Liberation Sans', Helvetica, Arial, sans-serif";

/** Page width and height in points: W and H when the page gives no positive size. */
export function pageSize(page) {
  const w = Number(page?.w);
  const h = Number(page?.h);
  return [w > 0 && Number.isFinite(w) ? w : W, h > 0 && Number.isFinite(h) ? h : H];
}

/** Whether an item is drawn with an opacity: only a number below 1 counts, and 1 or none never. */
export function hasOpacity(a) {
  return typeof a === 'number' && a < 1;
}
