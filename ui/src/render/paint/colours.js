// Computed CSS colours as the drawers want them: "#RRGGBB" with an alpha apart.

const hex2 = (n) => Math.round(Math.min(255, Math.max(0, n))).toString(16).toUpperCase().padStart(2, '0');

function channel(part) {
  const t = part.trim();
  if (t.endsWith('%')) return (parseFloat(t) / 100) * 255;
  return parseFloat(t);
}

function alphaOf(part) {
  if (part === undefined) return 1;
  const t = part.trim();
  const v = t.endsWith('%') ? parseFloat(t) / 100 : parseFloat(t);
  return Number.isFinite(v) ? Math.min(1, v) : NaN;
}

/**
 * A computed colour ("rgb(1, 2, 3)", "rgba(1, 2, 3, 0.5)", "rgb(1 2 3 / 50%)") as {hex, a}, or
 * null when it cannot be read or draws nothing (alpha 0 or below).
 */
export function parseColour(value) {
  const m = /^rgba?\(([^)]*)\)$/i.exec(String(value ?? '').trim());
  if (!m) return null;
  const [main, slash] = m[1].split('/');
  const parts = main.split(/[\s,]+/).filter(Boolean);
  if (parts.length < 3 || parts.length > 4) return null;
  const alphaText = slash ?? parts[3];
  if (slash !== undefined && parts.length !== 3) return null;
  const rgb = parts.slice(0, 3).map(channel);
  const a = alphaOf(alphaText);
  if (rgb.some((v) => !Number.isFinite(v)) || !Number.isFinite(a) || a <= 0) return null;
  return { hex: `#${rgb.map(hex2).join('')}`, a };
}
