// The templates module is a separate bundle behind the global TarnwickTemplates; fonts reach it
// (for package paths) only through this accessor, at call time.
export const T = () => globalThis.TarnwickTemplates;
