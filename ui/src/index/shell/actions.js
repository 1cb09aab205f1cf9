// The named actions of the page, reached from one delegated listener per event type:
//   click  -> ACTIONS[data-act].run(ctx), ctx = {el, act, id, v, inv, event}
//   submit -> SUBMITS[data-submit](form, event)
//   change -> CHANGES, input -> INPUTS: ordered rows [test(el), run(el, event)], the first match runs
// Each screen registers its own actions, each with what it needs beside it, and every name begins
// with one of that screen's prefixes, so no two screens can take the same name and no action is
// left without a rights check. The rights check runs before any action.
import { E } from '../modules.js';

/**
 * The prefixes of each screen's action names ("invoice-save", "client-del"). A prefix belongs to
 * one screen only; screens still to come are listed so that names already in the rights
 * catalogue keep to them.
 */
export const ACTION_PREFIXES = Object.freeze({
  shell: Object.freeze(['tab', 'dlg', 'side']),
  invoices: Object.freeze(['invoice', 'inv']),
  clients: Object.freeze(['client', 'cid']),
  issuers: Object.freeze(['issuer', 'iid']),
  'data-dialog': Object.freeze(['data', 'rc', 'lock', 'lk']),
  people: Object.freeze(['person', 'pw']),
  activity: Object.freeze(['log']),
  documents: Object.freeze(['doc']),
  persons: Object.freeze(['pers']),
  templates: Object.freeze(['tpl', 'doctype']),
  studio: Object.freeze(['pv', 'st', 'cz']),
  languages: Object.freeze(['lang', 'lt']),
  media: Object.freeze(['media', 'logos']),
  extras: Object.freeze(['extras']),
});

/** Registered click actions by name: {screen, need, run}. */
export const ACTIONS = Object.create(null);
export const SUBMITS = Object.create(null);
export const CHANGES = [];
export const INPUTS = [];

/** The screen whose prefix the name begins with ("invoice-save": invoices), or null. */
export function screenOfAct(name) {
  const prefix = /^([a-z]+)-[a-z0-9]/.exec(String(name))?.[1];
  return Object.keys(ACTION_PREFIXES).find((screen) => ACTION_PREFIXES[screen].includes(prefix)) ?? null;
}

// A need is what E.can decides on: nothing, "write", "admin" or a right name; or a function of
// data-v giving one of those where the need depends on where the button is.
const isNeed = (need) => typeof need === 'function' || need === E.NO_NEED || need === 'write'
  || need === 'admin' || E.RIGHTS.includes(need);

function checkAction(screen, name, entry) {
  if (Object.hasOwn(ACTIONS, name)) throw new Error(`The action ${name} is registered twice.`);
  if (screenOfAct(name) !== screen) {
    throw new Error(`The action ${name} does not begin with a prefix of the ${screen} screen (${ACTION_PREFIXES[screen].join(', ')}).`);
  }
  if (typeof entry?.run !== 'function') throw new Error(`The action ${name} has nothing to run.`);
  if (!isNeed(entry.need)) throw new Error(`The action ${name} names no need (use NO_NEED when it needs nothing).`);
}

/**
 * Adds a screen's click actions: registerActions('invoices', {'invoice-save': {need: 'write', run}}).
 * need: E.NO_NEED, "write", "admin", a right name, or (v) => one of those. Throws, adding none of
 * them, on a name registered before, a name without one of the screen's prefixes, or an entry
 * without a run function or a need.
 */
export function registerActions(screen, table) {
  if (!Object.hasOwn(ACTION_PREFIXES, screen)) throw new Error(`There is no screen named ${screen}.`);
  const entries = Object.entries(table);
  for (const [name, entry] of entries) checkAction(screen, name, entry);
  for (const [name, { need, run }] of entries) ACTIONS[name] = Object.freeze({ screen, need, run });
}

/**
 * What the action act needs where its button is now (v: its data-v): the registered need, or for
 * an action no screen has registered yet, what the rights catalogue names.
 */
export function actionNeed(act, v) {
  const action = typeof act === 'string' ? ACTIONS[act] : undefined;
  if (!action) return E.needFor(act, v);
  return typeof action.need === 'function' ? action.need(v) : action.need;
}

/** Adds a table of form actions by data-submit; a name registered before throws. */
export function registerSubmits(table) {
  for (const name of Object.keys(table)) {
    if (Object.hasOwn(SUBMITS, name)) throw new Error(`The form action ${name} is registered twice.`);
  }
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

export const hasAction = (act) => typeof act === 'string' && Object.hasOwn(ACTIONS, act);
