// Scripts the page loads on first use (the image editor and its libraries, later others): one
// script element per file, the promise of its loading kept, and a failed load forgotten so that
// it can be tried again.

const loads = new Map();

/** Loads a script of the page's folder once; rejects with the file name + " could not be loaded". */
export function loadScript(file) {
  if (loads.has(file)) return loads.get(file);
  const loading = new Promise((resolve, reject) => {
    const el = document.createElement('script');
    el.src = file;
    el.onload = () => resolve();
    el.onerror = () => {
      loads.delete(file);
      el.remove();
      reject(new Error(`${file} could not be loaded`));
    };
    document.head.append(el);
  });
  loads.set(file, loading);
  return loading;
}

/** The libraries only PDFs and the writer's fonts need: loaded once the first view is drawn. */
export const LATE_LIBRARIES = Object.freeze(['pdf-lib.min.js', 'fontkit.umd.min.js']);

/**
 * Loads the late libraries side by side and then calls `done`, whether they loaded or not (the
 * PDF writer then finds its library missing and says so).
 */
export function loadLateLibraries(done, load = loadScript) {
  return Promise.allSettled(LATE_LIBRARIES.map((file) => load(file))).then(() => done());
}
