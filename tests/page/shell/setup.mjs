// The shell reaches the other page bundles through their globals, as in the page. Static imports
// (no top-level await), so the globals are set before any shell module that a test imports
// after this file is evaluated. The icon set is a stand-in that names the icon.
import * as engine from '../../../ui/src/engine/index.js';
import * as templates from '../../../ui/src/templates/index.js';
import * as render from '../../../ui/src/render/index.js';

globalThis.TarnwickEngine ??= engine;
globalThis.TarnwickTemplates ??= templates;
globalThis.TarnwickRender ??= render;
globalThis.TarnwickIcons ??= { svg: (name) => `<i data-icon="${name}"></i>` };
