// The templates module (TarnwickTemplates): the placeholder language, template packages and the
// data a template sees. Everything here is pure: no page, window, network or bridge access. The
// engine is reached through engine-ref.js only.
export { parse } from './parse.js';
export { fill, htmlEsc } from './fill.js';
export { normPath, TEXT_FILE } from './paths.js';
export { normMeta, metaJson } from './meta.js';
export { unpack } from './unpack.js';
export { readZip, entryNameProblem, MAX_ZIP_ENTRIES, MAX_UNPACKED_BYTES } from './zip-read.js';
export { scriptFindings } from './script-check.js';
export { FIELD_TYPES, normFields, normDocMeta, docMetaIn, isDocument } from './doc-meta.js';
export { bodyHtml, cleanBody, DOC_BODY_CSS } from './doc-body.js';
export { docContext } from './doc-context.js';
export { colors, cssVars } from './colors.js';
export { normSettings, settingValue, settingsFor, settingsCss } from './settings.js';
export { PAGES, margins } from './pages.js';
export { context, svgDataUrl } from './context.js';
export { pack, fork, renamedJson, bumpVersion, copyFiles } from './write.js';
export { EDITABLE, FIELD_LABELS, markEditable } from './editable.js';
export { REFERENCE, DOC_REFERENCE } from './reference.js';
