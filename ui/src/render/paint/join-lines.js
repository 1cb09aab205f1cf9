// Table cells draw their borders cell by cell; a row of cells would give one short line per cell.
// Touching horizontal lines are joined into one, so the PDF and the preview draw clean rules.

const same = (a, b) =>
  a.color === b.color &&
  (a.w ?? 0.7) === (b.w ?? 0.7) &&
  (a.a ?? 1) === (b.a ?? 1) &&
  JSON.stringify(a.dash ?? null) === JSON.stringify(b.dash ?? null);

const horizontal = (it) => it?.t === 'line' && Math.abs(it.y1 - it.y2) <= 0.01;

/**
 * Joins touching horizontal lines of the same y (to 0.01), colour, width, alpha and dash pattern
 * whose start lies at or after the previous one's start and within 0.6 px of its end. The joined
 * line takes the later segment's place in the drawing order, so it still paints over the cell
 * backgrounds drawn before it.
 * @param {object[]} items
 * @returns {object[]}
 */
export function joinLines(items) {
  const list = Array.isArray(items) ? items : [];
  const out = [];
  // Open runs by position in `out`; a run is extended by a later segment that touches its end.
  const open = [];
  for (const it of list) {
    if (!horizontal(it)) {
      out.push(it);
      continue;
    }
    const x1 = Math.min(it.x1, it.x2);
    const x2 = Math.max(it.x1, it.x2);
    const run = open.find(
      (r) => Math.abs(r.line.y1 - it.y1) <= 0.01 && same(r.line, it) && x1 >= r.x1 && x1 <= r.x2 + 0.6,
    );
    if (run) {
      const joined = { ...it, x1: run.x1, x2: Math.max(run.x2, x2), y1: run.line.y1, y2: run.line.y1 };
      if (run.line.top !== undefined) {
        joined.top = Math.min(run.line.top, it.top ?? run.line.top);
        joined.bottom = Math.max(run.line.bottom, it.bottom ?? run.line.bottom);
      }
      out[run.at] = null;
      run.at = out.length;
      run.line = joined;
      run.x2 = joined.x2;
      out.push(joined);
    } else {
      open.push({ line: { ...it, x1, x2 }, x1, x2, at: out.length });
      out.push({ ...it, x1, x2 });
    }
  }
  return out.filter((it) => it !== null);
}
