// The invoice engine is a separate bundle behind the global TarnwickEngine. The builder reaches it
// only through this accessor, at call time, so the builder bundle never carries a copy of it.
export const E = () => globalThis.TarnwickEngine;
