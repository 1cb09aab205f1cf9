// The spots' pictures for a document's PDF: a library JPEG goes in as it is; any other library
// picture (PNG, SVG, WebP, GIF) is drawn into a canvas four pixels per point, kept in proportion
// and centred, and goes in as PNG; a drawn signature goes in as its own PNG.
import { dataUrlBytes, fitInside, withMarkItems } from '../../rules/mark-rules.js';
import { loadImage, mediaLoad, mediaOf } from '../../data/media.js';
import { sniffImage } from '../../rules/media-rules.js';
import { E } from '../../modules.js';

const PIXELS_PER_POINT = 4;

/** A picture drawn into the spot's box at four pixels per point, as PNG bytes. */
async function boxPng(url, m) {
  const img = await loadImage(url);
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(m.w * PIXELS_PER_POINT));
  canvas.height = Math.max(1, Math.round(m.h * PIXELS_PER_POINT));
  const fit = fitInside(img.naturalWidth, img.naturalHeight, canvas.width, canvas.height);
  canvas.getContext('2d').drawImage(img, fit.x, fit.y, fit.w, fit.h);
  const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
  if (!blob) throw new Error('the picture could not be drawn');
  return new Uint8Array(await blob.arrayBuffer());
}

/** The picture of one spot: {bytes, kind, href}; null when it cannot be had. */
async function markPicture(m) {
  const id = E.mediaId(m.src);
  if (!id) return { bytes: dataUrlBytes(m.src), kind: 'png', href: m.src };
  try {
    const url = await mediaLoad(id);
    const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
    const type = mediaOf(id)?.type || sniffImage(bytes);
    if (type === 'image/jpeg') return { bytes, kind: 'jpg', href: url };
    return { bytes: await boxPng(url, m), kind: 'png', href: url };
  } catch {
    // A picture that is gone from the library prints nothing, as a missing logo does.
    return null;
  }
}

/** The render with the pictures of the document's spots added, for its PDF. */
export async function withMarks(r, doc) {
  const marks = (Array.isArray(doc?.marks) ? doc.marks : []).filter((m) => m.src);
  if (!marks.length || r.errors?.length) return r;
  const pics = new Map();
  for (const m of marks) {
    const pic = await markPicture(m);
    if (pic) pics.set(m.id, pic);
  }
  return withMarkItems(r, marks, pics);
}
