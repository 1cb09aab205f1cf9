// Library images the page registered under its own object URLs: templates may show them, and the
// PDF embeds their bytes.

const registry = new Map();

/** Registers a library image's bytes and type under the URL the page made for it. */
export function addMedia(url, bytes, type) {
  if (typeof url === 'string' && url && bytes instanceof Uint8Array) registry.set(url, { bytes, type: String(type ?? '') });
}

/** Forgets a registered library image. */
export function dropMedia(url) {
  registry.delete(url);
}

export const isMedia = (url) => registry.has(url);
export const mediaBytes = (url) => registry.get(url) ?? null;
