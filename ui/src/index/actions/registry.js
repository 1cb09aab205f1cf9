// The named actions of the page, reached from one delegated listener per event type:
//   click  -> ACTIONS[data-act](ctx), ctx = {el, act, id, v, inv, event}
//   submit -> SUBMITS[data-submit](form, event)
//   change -> CHANGES, input -> INPUTS: ordered rows [test(el), run(el, event)], the first match runs
// Each screen registers its own rows; the rights check runs before any action.

export const ACTIONS = Object.create(null);
export const SUBMITS = Object.create(null);
export const CHANGES = [];
export const INPUTS = [];

/** Adds a table of click actions: {'tab-go': (ctx) => ...}. */
export function registerActions(table) {
  Object.assign(ACTIONS, table);
}

/** Adds a table of form actions by data-submit. */
export function registerSubmits(table) {
  Object.assign(SUBMITS, table);
}

/** Adds a change row; rows are tested in the order they were added. */
export function onChange(test, run) {
  CHANGES.push([test, run]);
}

/** Adds an input row; rows are tested in the order they were added. */
export function onInput(test, run) {
  INPUTS.push([test, run]);
}

export const hasAction = (act) => typeof ACTIONS[act] === 'function';
