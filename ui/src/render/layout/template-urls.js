// Object URLs of a template's binary files, made on first use per template entry and kept until
// the entry is released, with the way back from a URL to its path.

const MIME = {
  png: 'image/png', jpg: 'image/jpeg', jpeg: 'image/jpeg', gif: 'image/gif', webp: 'image/webp',
  svg: 'image/svg+xml', ttf: 'font/ttf', otf: 'font/otf', woff: 'font/woff', woff2: 'font/woff2',
};
const byEntry = new WeakMap();

export const mimeOf = (path) => MIME[/\.([a-z0-9]+)$/i.exec(path)?.[1]?.toLowerCase()] ?? 'application/octet-stream';

/**
 * The URLs of an entry: {byPath: Map path -> URL, byUrl: Map URL -> path}.
 * @param {{files: Object<string, string|Uint8Array>}} entry
 */
export function templateUrls(entry) {
  let urls = byEntry.get(entry);
  if (urls) return urls;
  urls = { byPath: new Map(), byUrl: new Map() };
  for (const [path, content] of Object.entries(entry?.files ?? {})) {
    if (!(content instanceof Uint8Array)) continue;
    const url = URL.createObjectURL(new Blob([content], { type: mimeOf(path) }));
    urls.byPath.set(path, url);
    urls.byUrl.set(url, path);
  }
  byEntry.set(entry, urls);
  return urls;
}

/** Revokes the object URLs made for an entry's files and forgets them. */
export function release(entry) {
  const urls = entry && byEntry.get(entry);
  if (!urls) return;
  for (const url of urls.byPath.values()) URL.revokeObjectURL(url);
  byEntry.delete(entry);
}
