// The other page bundles, each reached through the global its script defines. Every file of the
// shell takes them from here, so none of them is bundled into index.js a second time.
export const E = globalThis.TarnwickEngine;
export const T = globalThis.TarnwickTemplates;
export const R = globalThis.TarnwickRender;
export const Icons = globalThis.TarnwickIcons;

/** The vendor libraries the page loads as scripts of their own (read late: they may be absent). */
export const libs = () => ({ pdf: globalThis.PDFLib ?? null, fflate: globalThis.fflate ?? null, fontkit: globalThis.fontkit ?? null });
