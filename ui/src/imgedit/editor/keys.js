// What a key does inside the editor, decided from the key and the editor's situation only, so
// the table can be checked without a page.

/** Tool keys (upper case, as the rail's tooltips show them). */
export const TOOL_KEYS = Object.freeze({ V: 'move', H: 'hand', C: 'crop', T: 'text', B: 'paint', U: 'shape', E: 'erase', R: 'restore', A: 'adjust' });

/**
 * The command for a key event { key, ctrl, shift, repeat } in a situation { typing (in a field),
 * layer (a layer is selected), textLayer (it is a text), cropping }: a name such as "undo",
 * "tool:move", "nudge:1,0", or null.
 */
export function keyCommand(ev, at = {}) {
  const key = ev.key;
  if (key === 'Escape') return at.typing ? 'leave-field' : 'escape';
  if (at.typing) return null;
  const lower = key.length === 1 ? key.toLowerCase() : key;
  if (ev.ctrl) {
    if (lower === 'z') return ev.shift ? 'redo' : 'undo';
    if (lower === 'y') return 'redo';
    if (lower === '0') return 'fit';
    if (lower === 'd') return 'duplicate';
    return null;
  }
  if ((key === 'Delete' || key === 'Backspace') && !at.cropping) return 'delete';
  const step = ev.shift ? 10 : 1;
  const arrows = { ArrowLeft: [-step, 0], ArrowRight: [step, 0], ArrowUp: [0, -step], ArrowDown: [0, step] };
  if (arrows[key]) return `nudge:${arrows[key].join(',')}`;
  if (key === '[') return 'brush-smaller';
  if (key === ']') return 'brush-larger';
  if (key === '+' || key === '=') return 'zoom-in';
  if (key === '-') return 'zoom-out';
  if (key === 'Enter' && at.textLayer) return 'edit-text';
  if (key === ' ') return 'pan-hold';
  const tool = TOOL_KEYS[key.toUpperCase()];
  if (tool && key.length === 1 && !ev.repeat) return `tool:${tool}`;
  return null;
}

/** What Escape does first: stop picking a colour, end a crop, clear the selection, then close. */
export function escapeStep(at) {
  if (at.picking) return 'stop-picking';
  if (at.cropping) return 'end-crop';
  if (at.selected) return 'clear-selection';
  return 'close';
}
