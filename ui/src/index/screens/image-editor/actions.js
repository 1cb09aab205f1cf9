// The way into the image editor, for the screens that open it (the media library): the opener
// "image-editor" loads the editor's libraries and the editor itself on first use, then opens it
// on one picture and answers its result ({ blob, type, name, w, h, note }) or null. A result is
// kept in the library with "image-editor-save", as a new image that names the one it came from.
// "image-editor-load" only loads it, for its picture operations (ops, mask) on their own.
import { command } from '../../data/bridge.js';
import { loadScript } from '../../data/scripts.js';
import { today } from '../../rules/helpers.js';
import { registerOpeners } from '../../shell/navigate.js';

/** The libraries first (the editor reads their global when it opens), then the editor. */
export async function loadEditor() {
  await loadScript('imgedit-libs.min.js');
  await loadScript('imgedit.js');
  return globalThis.TarnwickImageEditor;
}

/**
 * Opens the editor. options: url, name, type, maxBytes, pick, removeBackground, aiLabel, aiNote,
 * fontCss, families (see the editor), and confirm (text) => promise of true or false, the
 * question asked before changes are discarded.
 */
export async function openImageEditor(options) {
  const editor = await loadEditor();
  if (!editor?.open) throw new Error('The image editor did not load.');
  if (options?.confirm) editor.setConfirm(options.confirm);
  return editor.open(options);
}

/**
 * Adds an edited picture to the library: info { name, private, tags, from (the source image's
 * id) } with the picture's size. Resolves to the record; "existed" is true when that picture was
 * there already.
 */
export async function saveEdited(result, info) {
  const bytes = new Uint8Array(await result.blob.arrayBuffer());
  const header = JSON.stringify({ w: result.w, h: result.h, name: result.name, ...info });
  return command('media_add', bytes, { headers: { 'x-info': header, 'x-day': today() } });
}

registerOpeners({ 'image-editor': openImageEditor, 'image-editor-save': saveEdited, 'image-editor-load': loadEditor });
