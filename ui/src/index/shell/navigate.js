// Named navigation: each screen registers the ways into it under a name, and other screens go
// there by that name. So no screen imports another, and a screen that is not built yet is simply
// a name without an opener.

const OPENERS = new Map();

/** Adds a screen's openers: registerOpeners({ 'client-form': clientDialog }). A name given before throws. */
export function registerOpeners(table) {
  for (const name of Object.keys(table)) {
    if (OPENERS.has(name)) throw new Error(`The opener ${name} is registered twice.`);
  }
  for (const [name, open] of Object.entries(table)) OPENERS.set(name, open);
}

export const hasOpener = (name) => OPENERS.has(name);

/** Runs the opener registered under name with args and gives its answer; an unknown name throws. */
export function openScreen(name, ...args) {
  const open = OPENERS.get(name);
  if (!open) throw new Error(`No screen opens ${name}.`);
  return open(...args);
}
