// The colour theme: "system" follows the computer's setting, "light" and "dark" force one. The
// head script of the page applies the stored choice before the first paint; this keeps it, and
// the window's own title bar, in line with later choices.
import { currentWindow } from '../data/bridge.js';
import { KEYS, keepSetting, loadSetting } from '../data/store.js';

export const THEMES = Object.freeze(['system', 'light', 'dark']);
export const THEME_LABEL = Object.freeze({ system: 'Match system', light: 'Light', dark: 'Dark' });

/** The stored theme; anything else than the three names counts as system. */
export const storedTheme = () => {
  const t = loadSetting(KEYS.theme);
  return THEMES.includes(t) ? t : 'system';
};

/** system -> light -> dark -> system. */
export const nextTheme = (t) => THEMES[(THEMES.indexOf(t) + 1) % THEMES.length];

let theme = 'system';
export const currentTheme = () => theme;

/** Applies and stores a theme, and asks the window to draw its title bar the same way. */
export function setTheme(t) {
  theme = THEMES.includes(t) ? t : 'system';
  const root = document.documentElement;
  if (theme === 'system') root.removeAttribute('data-theme');
  else root.setAttribute('data-theme', theme);
  keepSetting(KEYS.theme, theme);
  const win = currentWindow();
  if (win?.setTheme) win.setTheme(theme === 'system' ? null : theme).catch(() => {});
}

/** At load: the head script already set the colours; the title bar follows a stored choice. */
export function startTheme() {
  theme = storedTheme();
  if (theme !== 'system') setTheme(theme);
}
