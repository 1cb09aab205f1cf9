// The one hidden layout frame of the page. It is sandboxed with same-origin access only, so the
// renderer can read its layout while nothing inside it can run; its content comes as source text.

let frame = null;

/** The layout frame, made on first use and again when it was detached. */
export function layoutFrame() {
  if (frame && frame.isConnected) return frame;
  frame = document.createElement('iframe');
  frame.setAttribute('sandbox', 'allow-same-origin');
  frame.setAttribute('aria-hidden', 'true');
  frame.setAttribute('tabindex', '-1');
  frame.setAttribute('title', 'Layout');
  frame.style.cssText =
    'position:fixed;left:-20000px;top:0;width:1200px;height:2400px;border:0;opacity:0;pointer-events:none';
  document.body.appendChild(frame);
  return frame;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/**
 * Loads a document into the frame and waits until it is laid out with its fonts and images.
 * @param {string} text the document's source
 * @param {number} pageWidthPx
 * @returns {Promise<Document>}
 */
export async function loadFrame(text, pageWidthPx) {
  const f = layoutFrame();
  f.style.width = `${Math.ceil(pageWidthPx + 200)}px`;
  await new Promise((resolve) => {
    f.onload = resolve;
    f.srcdoc = text;
  });
  const doc = f.contentDocument;
  // Laying out starts the loads of the fonts in use; wait for them, then once more for faces that
  // only the first layout with real metrics asked for.
  for (let round = 0; round < 2; round++) {
    void doc.body.offsetHeight;
    await doc.fonts.ready;
  }
  await Promise.all([...doc.images].map((img) => (img.complete ? null : img.decode().catch(() => {}))));
  if (doc.images.length) await settle();
  return doc;
}
