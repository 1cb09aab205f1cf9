// The page's own settings in the webview's local storage (which lives in the default data
// folder). Storage can be switched off or full: reading then gives null and writing is skipped.

export const KEYS = Object.freeze({
  theme: 'tarnwick.theme',
  scope: 'tarnwick.scope',
  sidebar: 'tarnwick.sidebar',
  person: 'tarnwick.person',
});

/** The key of a remembered panel width. */
export const splitKey = (key) => `tarnwick.split.${key}`;

export function loadSetting(key) {
  try {
    return globalThis.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function keepSetting(key, value) {
  try {
    globalThis.localStorage.setItem(key, String(value));
  } catch {
    // Without storage the setting lasts until the page closes.
  }
}

export function forgetSetting(key) {
  try {
    globalThis.localStorage.removeItem(key);
  } catch {
    // Nothing was stored then either.
  }
}
