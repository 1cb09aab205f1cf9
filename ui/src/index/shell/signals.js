// A small seam of named events between parts of the shell that must not import each other (the
// lock and the loading of the workspace, for one). Listeners run at once, in the order they were
// added, when the event is emitted.

const LISTENERS = new Map();

/** Runs fn(...args) on every emit of name. */
export function on(name, fn) {
  if (!LISTENERS.has(name)) LISTENERS.set(name, []);
  LISTENERS.get(name).push(fn);
}

/** Calls every listener of name with args. */
export function emit(name, ...args) {
  for (const fn of LISTENERS.get(name) ?? []) fn(...args);
}
