// Dotted paths into the records the forms edit ("bank.iban", "ids.2.value", "i18n.mk.city").
// A path comes from the page's own markup, but a record is outside data: a step that could
// reach an object's prototype is refused, so no path ever changes Object.prototype.

const UNSAFE = new Set(['__proto__', 'prototype', 'constructor']);

const stepsOf = (path) => {
  const steps = String(path ?? '').split('.');
  return steps.every((s) => s !== '' && !UNSAFE.has(s)) ? steps : null;
};

const isContainer = (v) => v !== null && typeof v === 'object';

/** The value at path, or undefined when a step is missing (own keys only). */
export function getPath(obj, path) {
  const steps = stepsOf(path);
  if (!steps) return undefined;
  let at = obj;
  for (const step of steps) {
    if (!isContainer(at) || !Object.hasOwn(at, step)) return undefined;
    at = at[step];
  }
  return at;
}

/**
 * Sets the value at path, creating plain objects on the way where a step is missing or not an
 * object. Answers false (and changes nothing) for a path with an empty or unsafe step.
 */
export function setPath(obj, path, value) {
  const steps = stepsOf(path);
  if (!steps || !isContainer(obj)) return false;
  let at = obj;
  for (const step of steps.slice(0, -1)) {
    if (!Object.hasOwn(at, step) || !isContainer(at[step])) at[step] = {};
    at = at[step];
  }
  at[steps[steps.length - 1]] = value;
  return true;
}
