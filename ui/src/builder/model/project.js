// The canvas library's project data around a page of components, and the builder's record of a
// template (builder.json). Styles are kept as the project's rules: a component's own style lives
// in a rule for its id, as the canvas library keeps it.
import { cleanProject } from './clean-project.js';
import { idOf } from './html-writer.js';
import { isPlainObject } from './markup.js';
import { cleanPage } from './page.js';
import { walk } from './style-writer.js';

/** A project holding one page of these components and these style rules. */
export function newProject(components, styles = []) {
  return {
    assets: [],
    styles,
    pages: [{ frames: [{ component: { type: 'wrapper', components } }] }],
    symbols: [],
    dataSources: [],
  };
}

/** The components of the project's page (its first page's first frame). */
export function componentsOf(project) {
  const wrapper = project?.pages?.[0]?.frames?.[0]?.component;
  return isPlainObject(wrapper) && Array.isArray(wrapper.components) ? wrapper.components : [];
}

/**
 * A project from component definitions that may carry a style of their own: each such component
 * gets an id ("c1", "c2" … beside the ids already there), its style becomes the rule for that id,
 * and a block with a background picture gets an id too.
 * @param {object[]} components definitions; they are copied, not changed
 * @param {object[]} [styles] further style rules
 */
export function projectOf(components, styles = []) {
  const copy = structuredClone(Array.isArray(components) ? components : []);
  const taken = new Set([...walk(copy)].map(idOf).filter(Boolean));
  let n = 0;
  const nextId = () => {
    do n++; while (taken.has(`c${n}`));
    taken.add(`c${n}`);
    return `c${n}`;
  };
  const rules = [];
  for (const c of walk(copy)) {
    const hasStyle = isPlainObject(c.style) && Object.keys(c.style).length > 0;
    if (!hasStyle && !c.bgAsset) continue;
    let id = idOf(c);
    if (!id) {
      id = nextId();
      c.attributes = { ...(isPlainObject(c.attributes) ? c.attributes : {}), id };
    }
    if (hasStyle) rules.push({ selectors: [`#${id}`], style: c.style });
    delete c.style;
  }
  return newProject(copy, [...rules, ...structuredClone(styles)]);
}

/** builder.json: the record kept with a template made of blocks, written compact. */
export function builderJson({ project, html, css, page }) {
  return JSON.stringify({ format: 1, project, html, css, page: cleanPage(page) });
}

/**
 * Reads builder.json. The project is cleaned before anything can load it.
 * @param {string|object} record the file's text or its parsed value
 * @returns {{project: object|null, html: string, css: string|null, page: object|null, warnings: string[]}|null}
 *   null when the text is not JSON or not an object; project null when the record has none, page
 *   null when it was saved before the builder had Page settings
 */
export function readBuilder(record) {
  let value = record;
  if (typeof record === 'string') {
    try {
      value = JSON.parse(record);
    } catch {
      return null;
    }
  }
  if (!isPlainObject(value)) return null;
  const cleaned = isPlainObject(value.project) ? cleanProject(value.project) : null;
  return {
    project: cleaned?.project ?? null,
    html: typeof value.html === 'string' ? value.html : '',
    css: typeof value.css === 'string' ? value.css : null,
    page: isPlainObject(value.page) ? cleanPage(value.page) : null,
    warnings: cleaned?.warnings ?? [],
  };
}
