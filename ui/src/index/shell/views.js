// The views: state -> markup, one per screen, found by view name. The screens register their
// own; `after` runs once the markup is in the page (to fill previews and live parts).
const VIEW_DRAW = new Map();

/**
 * Registers the drawing of a view.
 * @param {string} name a view of VIEWS
 * @param {() => object} draw gives the markup (an `html` result)
 * @param {(root: Element) => void} [after] fills live parts after the markup is in place
 */
export function registerView(name, draw, after) {
  VIEW_DRAW.set(name, { draw, after });
}

/** The drawing of a view; unknown views draw the invoice list. */
export const viewFor = (name) => VIEW_DRAW.get(name) ?? VIEW_DRAW.get('invoices');
