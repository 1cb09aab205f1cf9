// The other page modules are bundles of their own behind globals; the renderer reaches them only
// through these accessors, at call time, so the render bundle carries no copy of them.
export const T = () => globalThis.TarnwickTemplates;
export const E = () => globalThis.TarnwickEngine;
