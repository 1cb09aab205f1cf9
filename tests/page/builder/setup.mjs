// The builder reaches the engine and the templates module through their globals, as in the page.
globalThis.TarnwickEngine ??= await import('../../../ui/src/engine/index.js');
globalThis.TarnwickTemplates ??= await import('../../../ui/src/templates/index.js');
