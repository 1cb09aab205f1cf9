// The media library's pure rules: what kind of picture a file is, the names pictures get, how a
// library image is described, searched and ordered, and the texts of uploads. No DOM, no S.

/** The long side, in pixels, of a thumbnail the page makes. */
export const THUMB = 400;
/** Pictures up to this many bytes are shown whole rather than thumbnailed. */
export const THUMB_MIN = 200 * 1024;
/** The library's size limit when the native side has not said it. */
export const MEDIA_MAX = 10485760;
/** What the file inputs offer. */
export const MEDIA_ACCEPT = 'image/png,image/jpeg,image/svg+xml,image/webp,image/gif,.svg';

/** "1 image", "2 images". */
export const countText = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** Whole megabytes of a byte count, as the library's limit is written. */
export const mbText = (bytes) => String(Math.round(bytes / 1048576));

const startsWith = (b, bytes, at = 0) => bytes.every((x, i) => b[at + i] === x);
const ascii = (text) => [...text].map((c) => c.charCodeAt(0));

/** The MIME type the bytes' own signature names, or "" when they are no picture the library takes. */
export function sniffImage(bytes) {
  const b = bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes ?? []);
  if (startsWith(b, [0x89, 0x50, 0x4e, 0x47])) return 'image/png';
  if (startsWith(b, [0xff, 0xd8, 0xff])) return 'image/jpeg';
  if (startsWith(b, ascii('GIF8'))) return 'image/gif';
  if (startsWith(b, ascii('RIFF')) && startsWith(b, ascii('WEBP'), 8)) return 'image/webp';
  const head = new TextDecoder('utf-8').decode(b.subarray(0, 4096)).toLowerCase().replace(/^\uFEFF/, '').trimStart();
  if (head.startsWith('<') && head.includes('<svg')) return 'image/svg+xml';
  return '';
}

/** The name a file gives an image: no short extension, "_" as spaces, white space collapsed. */
export function fileTitle(name) {
  const t = String(name ?? '').replace(/\.[A-Za-z0-9]{2,5}$/, '').replace(/_+/g, ' ').replace(/\s+/g, ' ').trim();
  return t || 'Image';
}

/** The bytes of a data URL (base64 or percent-encoded), or null. */
export function dataUrlToBytes(url) {
  const m = /^data:([^,]*),(.*)$/s.exec(String(url ?? ''));
  if (!m) return null;
  try {
    if (/;base64$/i.test(m[1])) {
      const bin = atob(m[2].replace(/\s+/g, ''));
      return Uint8Array.from(bin, (c) => c.charCodeAt(0));
    }
    return new TextEncoder().encode(decodeURIComponent(m[2]));
  } catch {
    return null;
  }
}

/**
 * The name of the n-th (from 1) file of a paste: its own name, unless it has none or is the
 * "image.png" every pasted screenshot is called.
 */
export function pastedName(name, type, n) {
  if (name && name !== 'image.png') return name;
  const ext = String(type).includes('svg') ? 'svg' : String(type) === 'image/jpeg' ? 'jpg' : 'png';
  return `Pasted image ${n}.${ext}`;
}

/** Size as people read it: "820 B", "14 KB", "2.4 MB". */
export function kb(bytes) {
  const n = Number(bytes) || 0;
  if (n < 1024) return `${n} B`;
  if (n < 1048576) return `${Math.round(n / 1024)} KB`;
  return `${(n / 1048576).toFixed(1)} MB`;
}

/** Extension in capitals, "w × h" when known and the size, joined by " · ". */
export function mediaFacts(m) {
  const parts = [String(m?.ext ?? '').toUpperCase()];
  if (m?.w > 0 && m?.h > 0) parts.push(`${m.w} × ${m.h}`);
  parts.push(kb(m?.size));
  return parts.filter(Boolean).join(' · ');
}

/** Who uses an image, in one phrase: "Used by Acme and 2 saved invoices", "unsaved changes", "Not used". */
export function useText(uses) {
  const parts = [];
  const names = (uses?.issuers ?? []).map((i) => i?.name || 'an issuer');
  if (names.length) parts.push(names.join(', '));
  if (uses?.invoices > 0) parts.push(countText(uses.invoices, 'saved invoice'));
  if (uses?.documents > 0) parts.push(countText(uses.documents, 'saved document'));
  if (parts.length) return `Used by ${parts.join(' and ')}`;
  if (uses?.open) return 'unsaved changes';
  return 'Not used';
}

/** Whether every search word occurs in what the card says about the image. */
export function mediaMatches(m, words, use = '') {
  if (!words.length) return true;
  const text = [m?.name, ...(m?.tags ?? []), m?.ext, m?.private ? 'private' : 'shared', m?.by?.name, use]
    .filter(Boolean).join(' ').toLowerCase();
  return words.every((w) => text.includes(w));
}

/** The search words of a search text. */
export const searchWords = (q) => String(q ?? '').toLowerCase().split(/\s+/).filter(Boolean);

/** Newest added first, then by name. */
export const mediaOrder = (a, b) => (Number(b?.added) || 0) - (Number(a?.added) || 0)
  || String(a?.name ?? '').localeCompare(String(b?.name ?? ''));

/** The filters of the Media page and which images each keeps. */
export const MEDIA_FILTERS = Object.freeze([
  ['all', 'All', () => true],
  ['shared', 'Shared', (m) => !m.private],
  ['private', 'Private', (m) => Boolean(m.private)],
  ['unused', 'Not used', (m, used) => !used],
]);

/**
 * The closing message of an upload: "2 images added, private; 1 was already in the library.",
 * or "" when nothing was added and nothing was there.
 */
export function uploadText(added, existed, priv) {
  const parts = [];
  if (added) parts.push(`${countText(added, 'image')} added${priv ? ', private' : ''}`);
  if (existed) parts.push(`${existed === 1 ? '1 was' : `${existed} were`} already in the library`);
  return parts.length ? `${parts.join('; ')}.` : '';
}

/** The tags typed in a field: the comma-separated parts trimmed, empty ones dropped. */
export const parseTags = (text) => String(text ?? '').split(',').map((t) => t.trim()).filter(Boolean);

/** A thumbnail's size for a picture of w × h: the long side at most THUMB, each side at least 1. */
export function thumbSize(w, h) {
  const k = Math.min(1, THUMB / Math.max(w, h));
  return { w: Math.max(1, Math.round(w * k)), h: Math.max(1, Math.round(h * k)) };
}

/** Whether the whole picture serves as its own thumbnail (small, vector, or already small on screen). */
export function showWhole(m) {
  if (!m) return true;
  if (String(m.type ?? '').includes('svg')) return true;
  if ((Number(m.size) || 0) <= THUMB_MIN) return true;
  return m.w > 0 && m.h > 0 && Math.max(m.w, m.h) <= THUMB;
}
