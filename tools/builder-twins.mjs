// Makes the built-in "(blocks)" designs: each page model of tools/twins/models.mjs becomes a
// template package (the page file, style.css, an empty custom.css, template.json and builder.json)
// written by the builder's own code generator, so reopening one in the builder and saving it
// unchanged gives the same code. Run by tools/bundle.mjs; the packages ship as zips beside the
// hand-written designs.
import fs from 'node:fs';
import path from 'node:path';
import { zipSync } from 'fflate';

globalThis.TarnwickEngine ??= await import('../ui/src/engine/index.js');
globalThis.TarnwickTemplates ??= await import('../ui/src/templates/index.js');
const B = await import('../ui/src/builder/index.js');
const { TWINS } = await import('./twins/models.mjs');
const T = globalThis.TarnwickTemplates;

// A fixed time stamp keeps the zips identical from build to build.
const STAMP = new Date('2026-01-01T00:00:00Z');

/** The suffix of a twin's name and id. */
export const TWIN_NAME = ' (blocks)';

/**
 * Every twin as {id, zip, files}: files maps each path of the package to its text.
 * @returns {{id: string, zip: string, files: Object<string, string>}[]}
 */
export function twinPackages() {
  return Object.entries(TWINS).map(([name, twin]) => {
    const project = B.projectOf(twin.components, twin.styles ?? []);
    const page = B.cleanPage(twin.page);
    const { html, css, settings } = B.generate({ project, page, colors: T.colors });
    const meta = T.normMeta({
      format: 1,
      name: twin.title + TWIN_NAME,
      version: '1.0',
      author: 'Tarnwick',
      description: twin.description,
      category: twin.category,
      page: { size: page.size, margin: B.marginsOf(page) },
      entry: 'invoice.html',
      styles: ['style.css', 'custom.css'],
      settings,
    });
    return {
      id: `builtin:${name}-blocks`,
      zip: `${name}-blocks.zip`,
      files: {
        'invoice.html': B.BUILT_NOTE + html,
        'style.css': css,
        'custom.css': B.CUSTOM_HEAD,
        'template.json': T.metaJson(meta),
        'builder.json': B.builderJson({ project, html, css, page }),
      },
    };
  });
}

/**
 * Writes packages ({id, zip, files}) as <out>/templates/<zip> and adds them to the copied
 * catalogue (<out>/templates/index.json) after what it holds.
 * @returns {string[]} the ids written
 */
export function writePackages(out, packages) {
  const target = path.join(out, 'templates');
  fs.mkdirSync(target, { recursive: true });
  const encoder = new TextEncoder();
  for (const pkg of packages) {
    const entries = Object.fromEntries(Object.entries(pkg.files).sort(([a], [b]) => a.localeCompare(b))
      .map(([p, text]) => [p, [encoder.encode(text), { mtime: STAMP }]]));
    fs.writeFileSync(path.join(target, pkg.zip), zipSync(entries, { level: 6, mtime: STAMP }));
  }
  const indexFile = path.join(target, 'index.json');
  const index = fs.existsSync(indexFile) ? JSON.parse(fs.readFileSync(indexFile, 'utf8')) : { templates: [] };
  const known = new Set(index.templates.map((row) => row.id));
  for (const { id, zip } of packages) if (!known.has(id)) index.templates.push({ id, zip });
  fs.writeFileSync(indexFile, JSON.stringify(index, null, 2) + '\n');
  return packages.map((t) => t.id);
}

/** Writes each twin as <out>/templates/<name>-blocks.zip after the hand-written designs. */
export const writeTwins = (out) => writePackages(out, twinPackages());
