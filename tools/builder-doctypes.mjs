// Makes the built-in document types: each model of tools/doctypes/models.mjs becomes a template
// package (document.html, style.css, custom.css, template.json and builder.json) written by the
// builder's own code generator, so it opens in the builder as any type made there. Run by
// tools/bundle.mjs; the packages ship as zips in the built-in catalogue after the designs.
import { writePackages } from './builder-twins.mjs';

globalThis.TarnwickEngine ??= await import('../ui/src/engine/index.js');
globalThis.TarnwickTemplates ??= await import('../ui/src/templates/index.js');
const B = await import('../ui/src/builder/index.js');
const { DOC_TYPES } = await import('./doctypes/models.mjs');
const T = globalThis.TarnwickTemplates;

/** The page of every built-in type: A4 with 20 mm margins, 14 mm at the foot and 22 mm at the left. */
const PAGE = { size: 'A4', margin: 20, mBottom: 14, mLeft: 22 };

/** The font choice every built-in type offers; the page's text follows it through --font. */
export const FONT_SETTING = Object.freeze({
  id: 'font', type: 'choice', label: 'Font', css: '--font',
  options: ['Tarnwick Sans', 'Inter', 'Roboto', 'Plus Jakarta Sans'], default: 'Tarnwick Sans',
});
const FONT_CSS = 'html { font-family: var(--font), "Tarnwick Sans", sans-serif; }\n';

/**
 * Every built-in document type as {id, zip, files}: files maps each path of the package to its text.
 * @returns {{id: string, zip: string, files: Object<string, string>}[]}
 */
export function docTypePackages() {
  return Object.entries(DOC_TYPES).map(([name, type]) => {
    const document = T.normDocMeta({ ...type.document, language: 'en' });
    const project = B.projectOf(type.components, type.styles ?? []);
    const page = B.cleanPage(PAGE);
    const { html, css, settings } = B.generate({ project, page, document, colors: T.colors });
    const meta = T.normMeta({
      format: 1,
      name: document.type,
      version: '1.0',
      author: 'Tarnwick',
      description: type.description,
      page: { size: page.size, margin: B.marginsOf(page) },
      entry: 'document.html',
      styles: ['style.css', 'custom.css'],
      settings: [FONT_SETTING, ...settings],
      words: type.words,
      kind: 'document',
      document,
    });
    return {
      id: `builtin:doc-${name}`,
      zip: `doc-${name}.zip`,
      files: {
        'document.html': B.BUILT_NOTE + html,
        'style.css': css,
        'custom.css': B.CUSTOM_HEAD + FONT_CSS,
        'template.json': T.metaJson(meta),
        'builder.json': B.builderJson({ project, html, css, page }),
      },
    };
  });
}

/** Writes each built-in type as <out>/templates/doc-<name>.zip after the designs. */
export const writeDocTypes = (out) => writePackages(out, docTypePackages());
