// Builds ui/src/icons/index.js the way the page gets it (esbuild with the icon-path plugin, one
// IIFE behind TarnwickIcons) and runs it in a fresh context, so the tests see the shipped global.
import * as esbuild from 'esbuild';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { iconPathsPlugin } from '../../../tools/icon-paths.mjs';

export async function loadIcons() {
  const out = await esbuild.build({
    entryPoints: ['ui/src/icons/index.js'],
    absWorkingDir: fileURLToPath(new URL('../../../', import.meta.url)),
    bundle: true,
    format: 'iife',
    globalName: 'TarnwickIcons',
    target: 'safari16',
    write: false,
    logLevel: 'silent',
    plugins: [iconPathsPlugin()],
  });
  const context = {};
  vm.runInNewContext(`${out.outputFiles[0].text}\nthis.TarnwickIcons = TarnwickIcons;`, context);
  return context.TarnwickIcons;
}
