// The drawn text of a run: CSS text-transform applied to the node's own text, since the layout
// shows transformed letters but the text node keeps what the template wrote.

/**
 * @param {string} text
 * @param {string} transform computed text-transform
 * @param {boolean} atStart whether the run starts a word (start of the node, after white space or "-")
 */
export function transformText(text, transform, atStart = true) {
  const t = String(transform ?? '');
  if (t.includes('uppercase')) return text.toUpperCase();
  if (t.includes('lowercase')) return text.toLowerCase();
  if (t.includes('capitalize')) {
    let out = '';
    let start = atStart;
    for (const ch of text) {
      out += start ? ch.toUpperCase() : ch;
      start = /\s|-/.test(ch);
    }
    return out;
  }
  return text;
}
