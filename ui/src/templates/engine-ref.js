// The invoice engine is a separate bundle behind the global TarnwickEngine. It is reached only
// through this accessor, at call time, so the templates bundle never carries a copy of it.
export const E = () => globalThis.TarnwickEngine;
