// Builds the page into one folder: one esbuild bundle per page module (each an IIFE behind its
// global), the static files under ui/, and the files copied from pinned npm packages. The folder's
// tree is exactly the tree the program serves.
import * as esbuild from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { iconPathsPlugin } from './icon-paths.mjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const outArg = process.argv.indexOf('--out');
const out = path.resolve(outArg > 0 ? process.argv[outArg + 1] : path.join(root, 'build', 'ui-dist'));

// name -> global; a module is bundled once its index.js exists.
const BUNDLES = [
  ['engine', 'TarnwickEngine'],
  ['templates', 'TarnwickTemplates'],
  ['render', 'TarnwickRender'],
  ['icons', 'TarnwickIcons'],
  ['builder', 'TarnwickBuilder'],
  ['imgedit', 'TarnwickImageEditor'],
  ['bgremove', 'TarnwickBackground'],
  ['index', null],
];

// Folders under ui/ shipped as they are.
const STATIC_FOLDERS = ['fonts', 'icons', 'languages', 'templates'];

async function optionalRows(file) {
  const full = path.join(root, 'tools', file);
  if (!fs.existsSync(full)) return [];
  return (await import(full)).default;
}

// The page loads these libraries as scripts of their own before the module bundles, so a module
// that imports one gets the global instead of a second copy.
const VENDOR_GLOBALS = { fflate: 'fflate', 'pdf-lib': 'PDFLib', fontkit: 'fontkit' };
function vendorGlobalsPlugin() {
  return {
    name: 'vendor-globals',
    setup(build) {
      const filter = new RegExp(`^(${Object.keys(VENDOR_GLOBALS).join('|')})$`);
      build.onResolve({ filter }, (args) => ({ path: args.path, namespace: 'vendor-global' }));
      build.onLoad({ filter: /.*/, namespace: 'vendor-global' }, (args) => ({
        contents: `module.exports = globalThis[${JSON.stringify(VENDOR_GLOBALS[args.path])}];`,
        loader: 'js',
      }));
    },
  };
}

function copyFile(from, to) {
  fs.mkdirSync(path.dirname(to), { recursive: true });
  fs.copyFileSync(from, to);
}

function copyTree(from, to) {
  if (!fs.existsSync(from)) return;
  for (const entry of fs.readdirSync(from, { withFileTypes: true })) {
    const src = path.join(from, entry.name);
    if (entry.isDirectory()) copyTree(src, path.join(to, entry.name));
    else if (entry.isFile()) copyFile(src, path.join(to, entry.name));
  }
}

fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(out, { recursive: true });

/**
 * Throws when a source file went into more than one bundle: each module owns its files, and the
 * others reach them through its global, so a writer or a table is never shipped twice.
 */
function checkOwnership(inputsByBundle) {
  const owner = new Map();
  for (const [bundle, inputs] of inputsByBundle) {
    for (const input of inputs) {
      if (!input.startsWith('ui/src/')) continue;
      if (owner.has(input)) {
        throw new Error(`${input} is bundled into both ${owner.get(input)}.js and ${bundle}.js; a bundle reaches another bundle's files through its global only.`);
      }
      owner.set(input, bundle);
    }
  }
}

const inputsByBundle = new Map();
for (const [name, globalName] of BUNDLES) {
  const entry = path.join(root, 'ui', 'src', name, 'index.js');
  if (!fs.existsSync(entry)) continue;
  const { metafile } = await esbuild.build({
    entryPoints: [entry],
    outfile: path.join(out, `${name}.js`),
    bundle: true,
    format: 'iife',
    target: 'safari16',
    minify: true,
    legalComments: 'eof',
    logLevel: 'warning',
    metafile: true,
    absWorkingDir: root,
    plugins: [iconPathsPlugin(), vendorGlobalsPlugin()],
    ...(globalName && { globalName }),
  });
  inputsByBundle.set(name, Object.keys(metafile.inputs));
}
checkOwnership(inputsByBundle);

// Vendor libraries that ship as scripts of their own, each behind its global.
// A row's loader table lets a library's style sheet travel inside its script as text.
const VENDOR_BUNDLES = [
  ['tools/vendor/fontkit.mjs', 'fontkit.umd.min.js', 'fontkit'],
  ['tools/vendor/imgedit-libs.mjs', 'imgedit-libs.min.js', 'TarnwickImageLibs', { '.css': 'text' }],
  // The code editor with its page layer, loaded when the template studio opens.
  ['ui/src/code/index.js', 'codemirror.min.js', 'TarnwickCode'],
];
for (const [entry, file, globalName, loader] of VENDOR_BUNDLES) {
  await esbuild.build({
    entryPoints: [path.join(root, entry)],
    outfile: path.join(out, file),
    bundle: true,
    format: 'iife',
    target: 'safari16',
    minify: true,
    legalComments: 'eof',
    logLevel: 'warning',
    globalName,
    ...(loader && { loader }),
  });
}

// The one style sheet, joined from its parts by @import. Font files stay beside it as they are.
const styles = path.join(root, 'ui', 'src', 'index', 'styles', 'index.css');
if (fs.existsSync(styles)) {
  await esbuild.build({
    entryPoints: [styles],
    outfile: path.join(out, 'index.css'),
    bundle: true,
    minify: true,
    target: 'safari16',
    external: ['fonts/*'],
    logLevel: 'warning',
  });
}

copyFile(path.join(root, 'ui', 'index.html'), path.join(out, 'index.html'));
for (const folder of STATIC_FOLDERS) copyTree(path.join(root, 'ui', folder), path.join(out, folder));

// Files taken from npm packages at build time (fonts, vendor bundles, licence texts).
for (const rowsFile of ['font-files.mjs', 'vendor-files.mjs']) {
  for (const { from, to } of await optionalRows(rowsFile)) {
    if (!Array.isArray(from)) {
      copyFile(path.join(root, from), path.join(out, to));
      continue;
    }
    // One script made of several packages carries their licence texts in one file, each under
    // the name of its package.
    const texts = from.map((file) => `${path.basename(path.dirname(file))}\n\n${fs.readFileSync(path.join(root, file), 'utf8').trim()}\n`);
    fs.writeFileSync(path.join(out, to), texts.join('\n\n'));
  }
}

// The template guide travels with the program, beside the designs it describes.
copyFile(path.join(root, 'docs', 'templates.md'), path.join(out, 'docs', 'templates.md'));

// Built-in template packages: each design folder under ui/templates/ ships as one zip.
{
  const { buildTemplateZips } = await import('./template-zips.mjs');
  buildTemplateZips(path.join(root, 'ui', 'templates'), out);
  // Their "(blocks)" twins, made from page models by the builder's own generator.
  const { writeTwins } = await import('./builder-twins.mjs');
  writeTwins(out);
  // The built-in document types, made the same way from their page models.
  const { writeDocTypes } = await import('./builder-doctypes.mjs');
  writeDocTypes(out);
}
