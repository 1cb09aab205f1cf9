// Files copied from pinned npm packages into the page's folder at build time: {from, to} rows,
// `from` relative to the repository (several files are joined into one), `to` relative to the
// built page.
export default [
  { from: 'node_modules/lucide-static/LICENSE', to: 'icons.LICENSE' },
  { from: 'node_modules/pdf-lib/dist/pdf-lib.min.js', to: 'pdf-lib.min.js' },
  { from: 'node_modules/pdf-lib/LICENSE.md', to: 'pdf-lib.LICENSE' },
  { from: 'node_modules/fflate/umd/index.js', to: 'fflate.min.js' },
  { from: 'node_modules/fflate/LICENSE', to: 'fflate.LICENSE' },
  { from: 'node_modules/fontkit/LICENSE', to: 'fontkit.LICENSE' },
  // The template builder's canvas library, loaded only when the builder opens.
  { from: 'node_modules/grapesjs/dist/grapes.min.js', to: 'grapes.min.js' },
  { from: 'node_modules/grapesjs/dist/css/grapes.min.css', to: 'grapes.min.css' },
  { from: 'node_modules/grapesjs/LICENSE', to: 'grapes.LICENSE' },
  {
    from: ['konva', 'cropperjs', 'pica', 'multimath', 'glur'].map((name) => `node_modules/${name}/LICENSE`),
    to: 'imgedit-libs.LICENSE',
  },
];
