// Cleaning the filled page before it reaches the layout frame: elements that run, embed or load
// something are removed, event handlers go, and every address is resolved to the template's own
// files or removed. The frame is sandboxed without scripts as well; this keeps its content inert
// and offline even where the sandbox alone would allow a load.
import { rewriteCss } from './urls.js';

const REMOVED = [
  'script', 'iframe', 'object', 'embed', 'link', 'meta', 'base', 'form', 'frame', 'frameset',
  'noscript', 'template', 'audio', 'video', 'source', 'track', 'portal',
];
const URL_ATTRS = new Set(['src', 'href', 'xlink:href', 'poster', 'background']);

/**
 * @param {string} html the filled page
 * @param {(value: string, where: {attr: string, svgImage: boolean}) => string|null} resolve
 * @param {(text: string) => void} warn
 * @returns {string} the body's inner HTML
 */
export function sanitize(html, resolve, warn) {
  const doc = document.implementation.createHTMLDocument('');
  doc.body.innerHTML = String(html ?? '');
  for (const el of [...doc.body.querySelectorAll(REMOVED.join(','))]) {
    if (!el.isConnected) continue;
    const name = el.localName.toLowerCase();
    warn(`Removed a <${name}> element: templates cannot contain ${name === 'script' ? 'scripts.' : 'embedded pages, forms or media.'}`);
    el.remove();
  }
  for (const el of doc.body.querySelectorAll('*')) cleanAttributes(el, resolve);
  for (const style of doc.body.querySelectorAll('style')) style.textContent = rewriteCss(style.textContent, resolve);
  return doc.body.innerHTML;
}

function cleanAttributes(el, resolve) {
  const svgImage = el.localName === 'image' && el.namespaceURI === 'http://www.w3.org/2000/svg';
  for (const attr of [...el.attributes]) {
    const name = attr.name.toLowerCase();
    if (name.startsWith('on') || name === 'srcset') {
      el.removeAttributeNode(attr);
    } else if (URL_ATTRS.has(name)) {
      const url = resolve(attr.value, { attr: name === 'xlink:href' ? 'href' : name, svgImage });
      if (url === null) el.removeAttributeNode(attr);
      else attr.value = url;
    } else if (name === 'style') {
      attr.value = rewriteCss(attr.value, resolve);
    }
  }
}
