// Picture bytes: data URLs decoded and types read from the first bytes. Pure.

/** The bytes and declared type of a data URL (base64 or percent-encoded), or null. */
export function decodeDataUrl(url) {
  const m = /^data:([^,]*?),(.*)$/is.exec(String(url ?? ''));
  if (!m) return null;
  const head = m[1].split(';').map((s) => s.trim());
  const type = (head[0] || 'text/plain').toLowerCase();
  try {
    if (head.some((p) => p.toLowerCase() === 'base64')) {
      const bin = atob(m[2].replace(/\s+/g, ''));
      const bytes = new Uint8Array(bin.length);
      for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
      return { bytes, type };
    }
    return { bytes: new TextEncoder().encode(decodeURIComponent(m[2])), type };
  } catch {
    return null;
  }
}

const starts = (b, ...sig) => sig.every((v, i) => b[i] === v);

/** "png", "jpg", "gif", "webp", "svg" from the first bytes, else the declared type or file name's. */
export function pictureKind(bytes, declared = '') {
  if (bytes?.length >= 4) {
    if (starts(bytes, 0x89, 0x50, 0x4e, 0x47)) return 'png';
    if (starts(bytes, 0xff, 0xd8, 0xff)) return 'jpg';
    if (starts(bytes, 0x47, 0x49, 0x46, 0x38)) return 'gif';
    if (starts(bytes, 0x52, 0x49, 0x46, 0x46) && bytes.length >= 12 && starts(bytes.subarray(8), 0x57, 0x45, 0x42, 0x50)) return 'webp';
    const head = new TextDecoder().decode(bytes.subarray(0, 512)).replace(/^\uFEFF/, '').trimStart();
    if (head.startsWith('<') && /<svg[\s>]/i.test(new TextDecoder().decode(bytes.subarray(0, 4096)))) return 'svg';
  }
  const d = String(declared).toLowerCase();
  if (/svg/.test(d)) return 'svg';
  if (/png/.test(d)) return 'png';
  if (/jpe?g/.test(d)) return 'jpg';
  if (/gif/.test(d)) return 'gif';
  if (/webp/.test(d)) return 'webp';
  return '';
}
