// The place where signature and stamp spots join the document editor. The spots screen code
// registers its own parts; until it does, a document has no spots section, its preview shows
// the plain pages and its PDF is drawn from them unchanged.
import { pagesHtml } from '../../shell/previews.js';

const parts = {
  /** The editor's "Signatures and stamp" section for the draft (markup, or ""). */
  section: () => '',
  /** The preview's pages of a render, with the spots over them. */
  pages: (r, doc, label) => pagesHtml(r, label),
  /** The render a PDF is written from, with the spots drawn in. */
  withMarks: async (r) => r,
};

/** Lets the spots code give its parts: registerDocMarks({section, pages, withMarks}). */
export function registerDocMarks(table) {
  Object.assign(parts, table);
}

export const docMarks = parts;
