// The template builder, shipped as the global TarnwickBuilder. Its model (model/) is pure: the
// catalogue of blocks, conditions, values, looks and page settings, the page model that turns
// into template code (the page file, style.css and builder.json), and the cleaning of project
// data that comes from outside. It touches no page, canvas library or bridge, so node's test
// runner loads it as shipped; the editor on the canvas library is built on top of it.

export {
  CORNERS, QUICK_LAYOUTS, coverStyle, cornerOf, pinnedAt, shareFlex, shareOf, spacingValue,
} from './model/arrange.js';
export { BASE_CSS, CUSTOM_HEAD, DEFAULTS, STYLE_HEAD } from './model/base-css.js';
export { blockCode } from './model/block-code.js';
export { BUILT_NOTE, builtCode } from './model/built-note.js';
export { ACROSS, ALONG, BOX, FILL, boxFields, boxStyle } from './model/boxes.js';
export { cleanCss } from './model/clean-css.js';
export { cleanProject } from './model/clean-project.js';
export { CONDITIONS, conditionGroups, conditionsFor, docConditions } from './model/conditions.js';
export { REMOTE_MESSAGE, cssProblems, cssRules } from './model/css-text.js';
export { generate } from './model/generate.js';
export { componentHtml, ownClasses, showsNothing } from './model/html-writer.js';
export { FACTS, KINDS, choicesFor, offeredKinds, optionsOf } from './model/kinds.js';
export { lengthOf } from './model/lengths.js';
export { COLOURS, PAGE, PAPER, cleanPage, marginsOf, pageCss } from './model/page.js';
export { CLASS_NAME, LAYOUT, PARTS, RESERVED_CLASS, isOwnClass } from './model/parts.js';
export { builderJson, componentsOf, newProject, projectOf, readBuilder } from './model/project.js';
export {
  DOC_STARTER, SETS, STARTER, TEXT_START, TWO_COLUMNS, block, box, filling, image, piece, text,
} from './model/sets.js';
export { STYLE_PROPS, pieceOf, styleValue, targetParts, targetScopes, targetSelector } from './model/targets.js';
export { BLOCK_SETTINGS, usedAssets, usedSettings } from './model/used.js';
export { FIELDS, docValues, fieldCode } from './model/values.js';
export { VARIANTS, lookClass, lookOptions, variantCss } from './model/variants.js';
export { pageText, wd } from './model/words.js';

// The editor: opened by the page, which also sets `confirm` to its own question dialog.
import { open as openEditor, state } from './editor/open.js';
export { MSG, tilesFor } from './editor/open.js';
export { canvasBaseCss, frameContent, paperCss } from './editor/canvas-css.js';
export const open = (options) => openEditor(options);
/** The page's question (text) → a promise of yes or no. */
export function setConfirm(fn) {
  state.confirm = fn;
}
/** The open editor, or null. */
export const current = () => state.current;
