// The idle lock's clock: when the page was last used, and the check every 20 seconds that locks a
// protected folder after its lock time without use. The time comes from one replaceable now(),
// so an automated test can move it forward instead of waiting minutes.
import { IDLE_CHECK_MS, idleDue } from '../rules/protection-rules.js';
import { S } from '../state.js';

const systemNow = () => Date.now();
let nowFn = systemNow;
let lastUse = systemNow();
let timer = 0;

/** The time in milliseconds, from the clock in force. */
export const now = () => nowFn();

/** Replaces the clock (no argument: the system clock again). Only tests do this. */
export function setNow(fn) {
  nowFn = typeof fn === 'function' ? fn : systemNow;
}

/** When the page was last used (milliseconds, on the clock in force). */
export const lastUsed = () => lastUse;

/** Marks the page as used now (every input event, and entering the app). */
export function touch() {
  lastUse = now();
}

/** Runs lock('idle') when the idle lock is due; the timer calls it every 20 seconds. */
export function checkIdle(lock) {
  const v = S.vault;
  const due = idleDue({
    protected: Boolean(v?.protected), signedIn: Boolean(v?.me), lockMinutes: v?.lockMinutes, lastUse, now: now(),
  });
  if (due) lock('idle');
  return due;
}

const USE_EVENTS = ['pointerdown', 'keydown', 'wheel'];

// The web view sends a mouse move without any movement whenever the page under a resting pointer
// changes (a redraw, a toast going away); only a pointer that really moved counts as use.
let lastPoint = '';
function pointerMoved(event) {
  const point = `${event.screenX},${event.screenY}`;
  if (point === lastPoint) return;
  lastPoint = point;
  touch();
}

/**
 * Listens for use anywhere in the document and starts the 20-second check (once). A window that
 * is hidden or covered gets its timers slowed down by the web view, so the check also runs the
 * moment the window is shown or focused again: a due lock happens before anything is seen.
 */
export function watchIdle(lock) {
  if (timer) return;
  const opts = { capture: true, passive: true };
  for (const type of USE_EVENTS) document.addEventListener(type, touch, opts);
  document.addEventListener('mousemove', pointerMoved, opts);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible') checkIdle(lock);
  });
  window.addEventListener('focus', () => checkIdle(lock));
  touch();
  timer = setInterval(() => checkIdle(lock), IDLE_CHECK_MS);
}
