// The colour set a template draws with, derived from the issuer's accent colour, and its CSS
// variables. The colour arithmetic (mix, luminance, readable text colours) belongs to the engine.
import { E } from './engine-ref.js';

/** Keys of a colour set, in the order their CSS variables are written. */
export const COLOR_KEYS = [
  'accent', 'accentSoft', 'accentPale', 'accentLight', 'accentText', 'onAccent', 'onAccentMuted',
  'onAccentLight', 'ink', 'text', 'soft', 'grey', 'line', 'line2', 'navy',
];

// The default accent has hand-picked tints; any other accent gets computed ones.
const OWN_PALE = '#EDF5FE';
const OWN_LIGHT = '#4A9BF2';

/**
 * The colour set of an accent; an accent the engine cannot read counts as the default one.
 * @param {unknown} accent
 * @returns {Object<string, string>} ColorSet
 */
export function colors(accent) {
  const e = E();
  const { C } = e;
  const acc = (typeof accent === 'string' && e.normHex(accent)) || e.DEFAULT_ACCENT;
  const own = acc === e.DEFAULT_ACCENT;
  const accentLight = own ? OWN_LIGHT : e.mix(acc, C.white, 0.12);
  return {
    accent: acc,
    accentSoft: e.mix(acc, C.white, 0.9),
    accentPale: own ? OWN_PALE : e.mix(acc, C.white, 0.92),
    accentLight,
    accentText: e.onWhite(acc),
    onAccent: e.onFill(acc),
    onAccentMuted: e.mix(e.onFill(acc), acc, 0.28),
    onAccentLight: own ? C.white : e.onFill(accentLight),
    ink: C.ink,
    text: C.text,
    soft: C.soft,
    grey: C.grey,
    line: C.line,
    line2: C.line2,
    navy: C.navy,
  };
}

/** ":root{--accent:#...;--accent-soft:...}" with all fifteen variables in the fixed order. */
export function cssVars(set) {
  const decls = COLOR_KEYS.map((k) => `--${k.replace(/[A-Z]/g, (c) => '-' + c.toLowerCase())}:${set?.[k] ?? ''}`);
  return `:root{${decls.join(';')}}`;
}
