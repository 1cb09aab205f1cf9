// Where a picked library image goes in the template: "assets/" + a slug of its name + its
// extension. A path an image of the template already had gets "-2", "-3" …; a path of an image
// added during this opening is used again, so the newer picture replaces it.

/** The slug of an image name: lower case, other runs as "-", at most 40 characters, else "image". */
export function imageSlug(name) {
  const slug = String(name ?? '').toLowerCase().replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '').slice(0, 40).replace(/-+$/, '');
  return slug || 'image';
}

/**
 * @param {string} name the library image's name
 * @param {string} ext its extension (png when none)
 * @param {Set<string>|string[]} had paths of the template's images from before this opening
 * @param {Set<string>|string[]} added paths of images added during this opening
 */
export function imagePath(name, ext, had, added) {
  const e = String(ext ?? '').toLowerCase().replace(/[^a-z0-9]/g, '') || 'png';
  const before = new Set(had);
  const now = new Set(added);
  const base = `assets/${imageSlug(name)}`;
  for (let n = 1; ; n++) {
    const path = n === 1 ? `${base}.${e}` : `${base}-${n}.${e}`;
    if (now.has(path) || !before.has(path)) return path;
  }
}
