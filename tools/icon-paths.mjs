// Build-time generator of the icon set's path data: each Lucide icon listed in
// ui/src/icons/names.js is read from node_modules/lucide-static/icons/<name>.svg and its strokes
// are joined into one SVG path text. The bundle gets the result through the virtual module
// "tarnwick:icon-paths" (export const PATHS), so no generated path data is ever committed.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const ICON_DIR = path.join(ROOT, 'node_modules', 'lucide-static', 'icons');
export const NAMES_FILE = path.join(ROOT, 'ui', 'src', 'icons', 'names.js');
export const VIRTUAL_ID = 'tarnwick:icon-paths';

// Lucide names are kebab-case; anything else could reach outside the icon folder.
const NAME_RE = /^[a-z0-9]+(?:-[a-z0-9]+)*$/;
const NUMBER_RE = /[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/g;
const ELEMENT_RE = /<([a-zA-Z][\w-]*)\b([^>]*?)\/?>/g;
const ATTR_RE = /([\w:-]+)\s*=\s*"([^"]*)"/g;

/** A number as the shortest text, rounded to 1/1000 so that sums such as 10.5 - 0.5 print cleanly. */
function fmt(n) {
  const r = Math.round(n * 1000) / 1000;
  return String(Object.is(r, -0) ? 0 : r);
}

function numbers(text) {
  return (text.match(NUMBER_RE) ?? []).map(Number);
}

function attrsOf(text) {
  const attrs = {};
  for (const [, key, value] of text.matchAll(ATTR_RE)) attrs[key] = value;
  return attrs;
}

function num(attrs, key, kind) {
  const v = attrs[key];
  if (v === undefined) return 0;
  const n = Number(v);
  if (!Number.isFinite(n)) throw new Error(`The ${kind} has a ${key} that is not a number: "${v}".`);
  return n;
}

/**
 * A path's own data, made safe to follow another path: a leading relative move is made absolute
 * (a first "m" is absolute only at the start of a path), and the pairs that follow it stay
 * relative line-tos.
 */
function pathData(d) {
  const text = d.trim();
  if (!text.startsWith('m')) return text;
  const re = new RegExp(`^m\\s*(${NUMBER_RE.source})\\s*,?\\s*(${NUMBER_RE.source})[\\s,]*`);
  const m = re.exec(text);
  if (!m) throw new Error(`The path "${d}" starts with a move that has no point.`);
  const rest = text.slice(m[0].length);
  return `M${m[1]} ${m[2]}${rest && !/^[a-zA-Z]/.test(rest) ? `l${rest}` : rest}`;
}

function pointsPath(points, close, kind) {
  const n = numbers(points);
  if (n.length < 4 || n.length % 2) throw new Error(`The ${kind} needs pairs of coordinates, at least two points.`);
  let d = `M${fmt(n[0])} ${fmt(n[1])}`;
  for (let i = 2; i < n.length; i += 2) d += `L${fmt(n[i])} ${fmt(n[i + 1])}`;
  return close ? `${d}Z` : d;
}

function ellipsePath(cx, cy, rx, ry) {
  // Two half arcs: one arc cannot start and end on the same point.
  const a = `a${fmt(rx)} ${fmt(ry)} 0 1 0`;
  return `M${fmt(cx - rx)} ${fmt(cy)}${a} ${fmt(2 * rx)} 0${a} ${fmt(-2 * rx)} 0Z`;
}

function rectPath(a) {
  const x = num(a, 'x', 'rect'), y = num(a, 'y', 'rect');
  const w = num(a, 'width', 'rect'), h = num(a, 'height', 'rect');
  // A missing radius takes the other one's value; both are capped at half the side.
  let rx = a.rx !== undefined ? num(a, 'rx', 'rect') : num(a, 'ry', 'rect');
  let ry = a.ry !== undefined ? num(a, 'ry', 'rect') : rx;
  rx = Math.min(Math.max(rx, 0), w / 2);
  ry = Math.min(Math.max(ry, 0), h / 2);
  if (!rx || !ry) return `M${fmt(x)} ${fmt(y)}h${fmt(w)}v${fmt(h)}h${fmt(-w)}Z`;
  const arc = (dx, dy) => `a${fmt(rx)} ${fmt(ry)} 0 0 1 ${fmt(dx)} ${fmt(dy)}`;
  return `M${fmt(x + rx)} ${fmt(y)}h${fmt(w - 2 * rx)}${arc(rx, ry)}v${fmt(h - 2 * ry)}${arc(-rx, ry)}`
    + `h${fmt(-(w - 2 * rx))}${arc(-rx, -ry)}v${fmt(-(h - 2 * ry))}${arc(rx, -ry)}Z`;
}

/** Path commands drawing the same strokes as one SVG shape element. Throws on what it cannot convert. */
export function elementToPath(tag, attrs) {
  if (attrs.transform !== undefined) throw new Error(`The ${tag} has a transform, which the icon set cannot keep.`);
  switch (tag) {
    case 'path':
      if (!attrs.d?.trim()) throw new Error('The path has no data.');
      return pathData(attrs.d);
    case 'circle': {
      const r = num(attrs, 'r', tag);
      return ellipsePath(num(attrs, 'cx', tag), num(attrs, 'cy', tag), r, r);
    }
    case 'ellipse':
      return ellipsePath(num(attrs, 'cx', tag), num(attrs, 'cy', tag), num(attrs, 'rx', tag), num(attrs, 'ry', tag));
    case 'rect':
      return rectPath(attrs);
    case 'line':
      return `M${fmt(num(attrs, 'x1', tag))} ${fmt(num(attrs, 'y1', tag))}L${fmt(num(attrs, 'x2', tag))} ${fmt(num(attrs, 'y2', tag))}`;
    case 'polyline':
      return pointsPath(attrs.points ?? '', false, tag);
    case 'polygon':
      return pointsPath(attrs.points ?? '', true, tag);
    default:
      throw new Error(`The element <${tag}> cannot be turned into a path.`);
  }
}

/** The one path text of an icon's SVG source: every shape element converted, in order, joined. */
export function svgToPath(svgText) {
  const body = svgText.replace(/<!--[\s\S]*?-->/g, '');
  const parts = [];
  for (const [, tag, attrText] of body.matchAll(ELEMENT_RE)) {
    if (tag === 'svg') continue;
    parts.push(elementToPath(tag, attrsOf(attrText)));
  }
  if (!parts.length) throw new Error('The icon has no shapes.');
  return parts.join('');
}

/** { name: path text } for the given Lucide names, read from `dir`. */
export function iconPaths(names, dir = ICON_DIR) {
  const paths = {};
  for (const name of names) {
    if (typeof name !== 'string' || !NAME_RE.test(name)) throw new Error(`"${name}" is not a Lucide icon name.`);
    const file = path.join(dir, `${name}.svg`);
    let text;
    try {
      text = fs.readFileSync(file, 'utf8');
    } catch {
      throw new Error(`The icon "${name}" is not in lucide-static: ${file} could not be read.`);
    }
    try {
      paths[name] = svgToPath(text);
    } catch (e) {
      throw new Error(`The icon "${name}" could not be converted: ${e.message}`);
    }
  }
  return paths;
}

/** The names listed in ui/src/icons/names.js. */
export async function listedNames(file = NAMES_FILE) {
  return (await import(pathToFileURL(file).href)).ICON_NAMES;
}

function lucideVersion() {
  const pkg = JSON.parse(fs.readFileSync(path.join(ICON_DIR, '..', 'package.json'), 'utf8'));
  return pkg.version;
}

// The image editor draws its tool rail from icons of its own, shipped in its own script so the
// page's set stays small.
export const EDITOR_NAMES_FILE = path.join(ROOT, 'ui', 'src', 'imgedit', 'editor', 'icon-names.js');
export const EDITOR_VIRTUAL_ID = 'tarnwick:editor-icon-paths';

/** The source of a virtual module: the path table and the licence notice esbuild keeps. */
export async function iconModule(file = NAMES_FILE) {
  const paths = iconPaths(await listedNames(file));
  return `/*! Lucide icons from lucide-static ${lucideVersion()}, ISC licence: see icons.LICENSE. */\n`
    + `export const PATHS = ${JSON.stringify(paths)};\n`;
}

/**
 * esbuild plugin that answers `import { PATHS } from 'tarnwick:icon-paths'` (the page's set) and
 * 'tarnwick:editor-icon-paths' (the image editor's).
 */
export function iconPathsPlugin() {
  const files = { [VIRTUAL_ID]: NAMES_FILE, [EDITOR_VIRTUAL_ID]: EDITOR_NAMES_FILE };
  return {
    name: 'icon-paths',
    setup(build) {
      build.onResolve({ filter: /^tarnwick:(editor-)?icon-paths$/ }, (args) => ({ path: args.path, namespace: 'icon-paths' }));
      build.onLoad({ filter: /.*/, namespace: 'icon-paths' }, async (args) => {
        try {
          return { contents: await iconModule(files[args.path]), loader: 'js', resolveDir: ROOT, watchFiles: [files[args.path]] };
        } catch (e) {
          return { errors: [{ text: e.message }] };
        }
      });
    },
  };
}
