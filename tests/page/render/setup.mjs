// The renderer reaches the other page modules through their globals, as in the page.
globalThis.TarnwickEngine ??= await import('../../../ui/src/engine/index.js');
globalThis.TarnwickTemplates ??= await import('../../../ui/src/templates/index.js');
