// The framework's page interface, taken once at start: the command call and the current window.
// Outside the application both are null and the page runs in memory mode.

let invokeFn = null;
let appWindow = null;

/** Takes the handles from the framework object (window.__TARNWICK__), or none. */
export function connect(framework) {
  invokeFn = typeof framework?.invoke === 'function' ? framework.invoke : null;
  appWindow = framework?.window ?? null;
}

/** The command function, or null outside the application. */
export const invoke = () => invokeFn;

/** The current window ({onCloseRequested, destroy, setTheme}), or null. */
export const currentWindow = () => appWindow;

/** Calls a command through the framework; outside the application it fails with a sentence. */
export function command(name, args, options) {
  if (!invokeFn) return Promise.reject('This works only inside the Tarnwick app.');
  return options ? invokeFn(name, args, options) : invokeFn(name, args ?? {});
}
