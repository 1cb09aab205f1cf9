// Paths inside a template package: "/" separated, relative, never above the package's top.

/** Files read as UTF-8 text; everything else in a package stays bytes. */
export const TEXT_FILE = /\.(html?|css|json|txt|md)$/i;

/**
 * Normalises a path inside a package: backslashes become "/", empty and "." parts are dropped and
 * ".." removes the part before it.
 * @param {unknown} path
 * @returns {string|null} null when a ".." has nothing to remove or nothing is left
 */
export function normPath(path) {
  if (typeof path !== 'string') return null;
  const parts = [];
  for (const part of path.replace(/\\/g, '/').split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') {
      if (!parts.length) return null;
      parts.pop();
    } else {
      parts.push(part);
    }
  }
  return parts.length ? parts.join('/') : null;
}

/** True when some ".." of the path climbs above the folder the path starts in. */
export function climbsOut(path) {
  let depth = 0;
  for (const part of String(path).replace(/\\/g, '/').split('/')) {
    if (part === '..') {
      if (--depth < 0) return true;
    } else if (part !== '' && part !== '.') {
      depth++;
    }
  }
  return false;
}
