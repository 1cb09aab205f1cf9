// The image editor, shipped as the global TarnwickImageEditor and loaded only when it is first
// opened, after its libraries (imgedit-libs.min.js): the dialog (editor/), and the pixel and mask
// operations (ops.js) that the media page also uses on their own.
export * from './ops.js';
export { open, confirm, setConfirm, openEditor, TOOLS, SWATCHES } from './editor/editor.js';
export { LOOK, BG_MODES, ALPHA_MODES } from './editor/subject.js';
