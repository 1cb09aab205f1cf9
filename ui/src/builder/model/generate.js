// The template code of a page made of blocks: the page file's code and style.css, written the same
// way whether the editor saves or a build script makes a template from a page model.
import { BASE_CSS, STYLE_HEAD } from './base-css.js';
import { conditionsFor, docConditions } from './conditions.js';
import { pageHtml } from './html-writer.js';
import { pageCss } from './page.js';
import { componentsOf } from './project.js';
import { rulesCss } from './style-writer.js';
import { usedLooks, usedSettings } from './used.js';
import { variantCss } from './variants.js';

const LOOKS_HEAD = '/* Ready-made looks of blocks (Block › Look › Style). */\n';
const PAGE_HEAD = '/* The page (the Page tab). */\n';
const STYLES_HEAD = '/* Styles chosen in the Style tab. */\n';

/**
 * @param {object} input
 * @param {object} input.project the canvas's project data (cleaned when it came from outside)
 * @param {object} [input.page] the Page settings
 * @param {object[]} [input.settings] the template's own settings (their conditions are offered)
 * @param {object} [input.document] the DocumentTypeMeta in document mode
 * @param {(accent: string) => object} [input.colors] the template colour set of an accent
 *   (TarnwickTemplates.colors); needed only when the Page settings fix an accent
 * @returns {{html: string, css: string, settings: object[]}} the page code (without the note at
 *   the top of the page file), style.css, and the settings the blocks on the page bring
 */
export function generate({ project, page, settings, document: doc, colors }) {
  const components = componentsOf(project);
  const conditions = doc ? docConditions(doc, settings) : conditionsFor(settings);
  const html = pageHtml(components, { doc, shown: new Set(conditions.map(([p]) => p)) });
  const looks = usedLooks(components);
  const pagePart = pageCss(page, colors ?? globalThis.TarnwickTemplates?.colors);
  const css =
    STYLE_HEAD +
    BASE_CSS +
    (looks.size ? LOOKS_HEAD + variantCss(looks) : '') +
    (pagePart ? PAGE_HEAD + pagePart : '') +
    STYLES_HEAD +
    rulesCss(project?.styles, components) +
    '\n';
  return { html, css, settings: usedSettings(html, doc ? 'document' : 'invoice') };
}
