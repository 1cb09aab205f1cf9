// Colour arithmetic on "#RRGGBB" texts (mixing, luminance, readable text colours), the fixed
// colours of the designs, and the default mark drawn when an issuer has no logo.

import { DEFAULT_ACCENT } from './normalise-issuer.js';
import { normHex } from './normalise-party.js';

/** The fixed colours of the designs. */
export const C = Object.freeze({
  ink: '#16233B',
  text: '#2B3445',
  soft: '#4A5568',
  grey: '#8A93A8',
  line: '#E3E8F0',
  line2: '#D3DEEC',
  navy: '#1E2A3A',
  white: '#FFFFFF',
});

const BLACK = '#000000';

/** The red, green and blue channels of a colour; a colour normHex refuses counts as black. */
function channels(colour) {
  const hex = normHex(colour) || BLACK;
  return [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
}

const hex2 = (v) => v.toString(16).toUpperCase().padStart(2, '0');

/** a mixed with b by t (0: a, 1: b), each channel rounded with halves going up. */
export function mix(a, b, t) {
  const ca = channels(a);
  const cb = channels(b);
  return '#' + ca.map((v, i) => hex2(Math.min(255, Math.max(0, Math.round(v + (cb[i] - v) * t))))).join('');
}

/** Relative luminance, from 0 (black) to 1 (white). */
export function lum(colour) {
  const [r, g, b] = channels(colour).map((c) => {
    const v = c / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The text colour that reads on a filled background: ink on light fills, white on dark ones. */
export const onFill = (background) => (lum(background) > 0.4 ? C.ink : C.white);

/** An accent dark enough to read on white: light accents are darkened. */
export const onWhite = (accent) => (lum(accent) > 0.3 ? mix(accent, BLACK, 0.45) : normHex(accent) || BLACK);

// Colours reach the markup as attribute values; they are escaped because the mark is also put
// into the page itself, not only into images.
const attr = (v) =>
  String(v).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);

/** The default mark as SVG text: an open ring in colour 1 and a corner in colour 2. */
export function markSvg(size, colour1, colour2) {
  const ring = colour1 || DEFAULT_ACCENT;
  const corner = colour2 || C.navy;
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 52 52" width="${attr(size)}" height="${attr(size)}" aria-hidden="true">` +
    `<path d="M30.34 50.62A25 25 0 1 1 50.62 30.34L42.74 28.95A17 17 0 1 0 28.95 42.74Z" fill="${attr(ring)}"/>` +
    `<path d="M45 33L52 33L52 52L34 52L34 45L45 45Z" fill="${attr(corner)}"/>` +
    '</svg>'
  );
}
