// The templates module is a bundle of its own behind a global; the renderer reaches it only
// through this accessor, at call time, so the render bundle carries no copy of it.
export const T = () => globalThis.TarnwickTemplates;
