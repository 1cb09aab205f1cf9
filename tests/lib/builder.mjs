// The template builder in end-to-end tests: opening it through its named openers, reading the
// canvas frame, and placing blocks by clicking a tile and then the page.
import { actions, click, until } from './page-actions.mjs';

export const loaded = (session) => until(session, 'return window.__tarnwickTest?.S.loaded === true;', 'the data', 20000);

/** Opens the builder through its named opener; window.__built holds the outcome once it ends. */
export async function openBuilder(session, name, ...args) {
  await session.execute(`window.__built = null;
    window.__tarnwickTest.openScreen(arguments[0], ...arguments[1]).then(
      (entry) => { window.__built = { ok: true, id: entry?.id ?? null }; },
      (e) => { window.__built = { ok: false, error: String(e?.message ?? e) }; });
    return true;`, name, args);
  await until(session, `const doc = window.TarnwickBuilder?.current?.()?.Canvas.getDocument();
    const frame = window.TarnwickBuilder?.current?.()?.Canvas.getFrameEl();
    return (doc?.body && doc.readyState === 'complete' && frame.getBoundingClientRect().width > 700 && doc.body.getBoundingClientRect().width > 700
      && document.querySelector('.tbuild .tb-right h4, .tbuild .tb-right h3')) || window.__built;`,
  'an editable canvas', 30000);
}

// In-frame expressions: the canvas's document and an element's box in the top window.
export const FRAME = `const frame = window.TarnwickBuilder.current().Canvas.getFrameEl(); const doc = frame.contentDocument;
  const outer = frame.getBoundingClientRect();
  const at = (r, fx = 0.5, fy = 0.5) => ({ x: Math.round(outer.left + r.left + r.width * fx), y: Math.round(outer.top + r.top + r.height * fy) });`;

export async function pointerClick(session, { x, y }) {
  await actions(session, [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: [
    { type: 'pointerMove', x, y, origin: 'viewport' }, { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }]);
}

/** Clicks a tile, then the empty page under everything on it: the block goes to the end. */
export async function placeAtEnd(session, tile) {
  const before = await session.execute('return window.TarnwickBuilder.current().getWrapper().components().length;');
  await click(session, `.tb-tile[data-block="${tile}"]`);
  await until(session, 'return document.querySelector(".tb-status")?.textContent.includes(arguments[0]);', 'the placing hint', 5000, tile);
  const spot = await session.execute(`${FRAME}
    const wrapper = window.TarnwickBuilder.current().getWrapper().getEl();
    const last = wrapper.lastElementChild?.getBoundingClientRect();
    const body = wrapper.getBoundingClientRect();
    return at({ left: body.left, width: body.width, top: (last ? last.bottom : body.top) + 30, height: 0 });`);
  await pointerClick(session, spot);
  await until(session, 'return window.TarnwickBuilder.current().getWrapper().components().length === arguments[0];', `${tile} on the page`, 5000, before + 1);
}

