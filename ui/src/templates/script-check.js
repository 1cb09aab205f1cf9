// Template files come from outside. Nothing in them ever runs: the renderer draws in a frame
// without scripts and removes script, event handlers and javascript: links before drawing. The
// reader only points such content out, so the author learns it is inert; it leaves the files as
// they are, since the studio edits the original text.

const SCRIPT_TAG = /<script\b/i;
const TAG = /<[A-Za-z][^>]*>/g;
const HANDLER = /[\s"'/](on[a-z]+)\s*=/i;
const SCRIPT_URL = /\b(?:java|vb)script\s*:/i;

/** Files whose text can carry script: pages, style sheets and SVG images. */
export const SCRIPT_CHECKED = /\.(html?|css|svg)$/i;

/**
 * What in a text would run script in a browser, as short phrases ("a <script> element",
 * "an onclick attribute", "a javascript: link"); empty when nothing does.
 * @param {string} text
 * @returns {string[]}
 */
export function scriptFindings(text) {
  const found = [];
  if (SCRIPT_TAG.test(text)) found.push('a <script> element');
  for (const tag of text.match(TAG) ?? []) {
    const m = HANDLER.exec(tag);
    if (m) {
      found.push(`an ${m[1].toLowerCase()} attribute`);
      break;
    }
  }
  if (SCRIPT_URL.test(text)) found.push('a javascript: link');
  return found;
}

/** The warning for a file that holds script, or null. */
export function scriptWarning(path, text) {
  const found = scriptFindings(text);
  if (!found.length) return null;
  const list = found.length > 1 ? `${found.slice(0, -1).join(', ')} and ${found.at(-1)}` : found[0];
  return `The file "${path}" contains script (${list}), which is removed when the template is drawn and never runs.`;
}
