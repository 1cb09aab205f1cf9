// A small element maker for the builder's own interface: h('div', {class: 'x', onclick}, ...kids).
// Texts are set as text, never as markup.

export function h(tag, attrs = {}, ...kids) {
  const el = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs ?? {})) {
    if (value === undefined || value === null || value === false) continue;
    if (name.startsWith('on') && typeof value === 'function') el.addEventListener(name.slice(2), value);
    else if (name === 'value') el.value = value;
    else if (name === 'checked') el.checked = Boolean(value);
    else el.setAttribute(name, value === true ? '' : String(value));
  }
  for (const kid of kids.flat(Infinity)) {
    if (kid === null || kid === undefined || kid === false) continue;
    el.append(kid instanceof Node ? kid : document.createTextNode(String(kid)));
  }
  return el;
}

/** A labelled field: the label above its control. */
export const field = (label, control, hint) =>
  h('label', { class: 'tb-field' }, h('span', { class: 'tb-flabel' }, label), control, hint ? h('span', { class: 'tb-hint' }, hint) : null);
