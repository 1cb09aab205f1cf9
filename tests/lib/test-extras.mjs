// An extras package for end-to-end runs: the ONNX Runtime from the pinned npm package and a
// generated model whose mask is the picture's red channel, written into a data folder's "extras".
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const MAKE_MODEL = process.env.TARNWICK_MAKE_ONNX_MODEL ?? path.resolve('build/tests/make-onnx-model');
const RUNTIME = process.env.TARNWICK_TEST_ORT ?? path.resolve('.cache/onnxruntime/libonnxruntime.so.1');

/** The model's picture size in pixels (width and height). */
export const SIZE = 64;

/** Installs the test extras package into `dataDir`. */
export function installExtras(dataDir) {
  const extras = path.join(dataDir, 'extras');
  fs.mkdirSync(path.join(extras, 'runtime'), { recursive: true });
  fs.copyFileSync(RUNTIME, path.join(extras, 'runtime', 'libonnxruntime.so.1'));
  execFileSync(MAKE_MODEL, [path.join(extras, 'model.onnx'), 'red', String(SIZE)]);
  fs.writeFileSync(path.join(extras, 'extras.json'), JSON.stringify({
    format: 'tarnwick-extras',
    name: 'Test extras',
    background: { size: SIZE, memoryMb: 1, model: 'model.onnx', native: { linux: 'runtime/libonnxruntime.so.1' } },
  }));
}
