// The templates module reaches the engine through its global, as in the page.
globalThis.TarnwickEngine ??= await import('../../../ui/src/engine/index.js');
