// The arranging tools of the Layout tab: a block's place in a row or grid, pinning it to a corner
// or over the whole paper, putting blocks in a container and taking them out again, the quick
// layouts of a container, and the spacing around and inside a block.
import { CORNERS, QUICK_LAYOUTS, coverStyle, cornerOf, pinnedAt, shareFlex, shareOf, spacingValue } from '../model/arrange.js';
import { ACROSS, boxFields } from '../model/boxes.js';
import { lengthOf } from '../model/lengths.js';
import { box } from '../model/sets.js';
import { field, h } from './dom.js';

export const TOOLS_MSG = Object.freeze({
  notTogether: 'To put several blocks in one container, pick blocks that are in the same place.',
  bottomOnPage: 'On the page itself the bottom moves with the length of the invoice. To pin it to the foot of every page, put it in the Page footer.',
  badSpacing: 'Type a spacing such as 6, 5mm or 10%; outside also auto or a negative number.',
  badLength: 'Type a size such as 120pt, 40mm or 50%.',
});

const PX_TO_PT = 0.75;
const PIN_PROPS = ['position', 'top', 'right', 'bottom', 'left', 'z-index'];
const SIDES = [['top', 'Top'], ['right', 'Right'], ['bottom', 'Bottom'], ['left', 'Left']];

/** The style of a component without the given properties, plus these (empty values left out). */
export function restyle(model, drop, add) {
  const style = { ...model.getStyle() };
  for (const p of drop) delete style[p];
  for (const [p, v] of Object.entries(add)) if (v !== '' && v !== undefined && v !== null) style[p] = v;
  model.setStyle(style);
}

const select = (choices, value, onchange, attrs = {}) =>
  h('select', { onchange: (e) => onchange(e.target.value), ...attrs },
    choices.map(([v, label]) => h('option', { value: v, ...(v === value && { selected: true }) }, label)));
const input = (value, onchange, attrs = {}) =>
  h('input', { type: 'text', value: value ?? '', onchange: (e) => onchange(e.target.value), ...attrs });

const isBox = (m) => m?.get('type') === 'inv-box';
const holderWord = (parent) => (parent.getClasses().includes('cols') ? 'columns' : 'container');

/** Moves components into a holder at a place, keeping their styles. */
function moveInto(components, holder, at) {
  components.forEach((c, i) => {
    c.remove({ temporary: true });
    holder.components().add(c, { at: at + i });
  });
}

/** Puts the selected blocks in a new container at the first one's place. */
export function putInContainer(models, ctx) {
  const parent = models[0]?.parent();
  if (!parent || models.some((m) => m.parent() !== parent)) return ctx.say(TOOLS_MSG.notTogether);
  const ordered = [...models].sort((a, b) => a.index() - b.index());
  ctx.change(() => {
    const at = ordered[0].index();
    const def = ordered.length > 1 ? box({ dir: 'row' }) : box({ dir: 'column', across: 'stretch' });
    const made = parent.components().add(def, { at });
    const holder = Array.isArray(made) ? made[0] : made;
    moveInto(ordered, holder, 0);
    ctx.editor.select(holder);
  }, true);
}

/** Takes everything out of a container into its place, and removes the container. */
export function takeOut(model, ctx) {
  const parent = model.parent();
  if (!parent) return;
  ctx.change(() => {
    const kids = [...model.components().models];
    moveInto(kids, parent, model.index());
    model.remove();
    ctx.editor.select(kids[0] ?? null);
  }, true);
}

/** A quick layout: side by side without wrapping, enough stacked containers, each filling its share. */
export function quickLayout(model, shares, ctx, applyBox) {
  ctx.change(() => {
    applyBox(model, { dir: 'row', wrap: false });
    while (model.components().length < shares.length) model.components().add(box({ dir: 'column', across: 'stretch' }));
    shares.forEach((share, i) => restyle(model.components().at(i), ['flex'], { flex: shareFlex(share) }));
  }, true);
}

// The block's place in its holder: its width in a row, its columns in a grid, its cross position.
function placeFields(model, ctx) {
  const parent = model.parent();
  if (!isBox(parent) && !parent?.getClasses().includes('cols')) return [];
  const f = boxFields(parent.attributes);
  const style = model.getStyle();
  const out = [];
  const word = holderWord(parent);
  if (f.dir === 'row' || parent.getClasses().includes('cols')) {
    const flex = style.flex ?? '';
    const share = shareOf(flex);
    const now = !flex ? 'fit' : flex === '1 1 0' ? 'fill' : share ? 'share' : /^0 0 \S+$/.test(flex) ? 'fixed' : 'css';
    const choices = [['fit', 'Fits what it holds'], ['fill', 'Fills the room left'], ['fixed', 'A fixed width'], ['share', 'A share of the room left'],
      ...(now === 'css' ? [['css', `From CSS: ${flex}`]] : [])];
    out.push(field(`Width in the ${word}`, select(choices, now, (v) => ctx.change(() => {
      const width = `${Math.round((model.getEl()?.getBoundingClientRect().width ?? 0) * PX_TO_PT * 100) / 100}pt`;
      const next = { fit: '', fill: '1 1 0', fixed: `0 0 ${width}`, share: shareFlex(2) }[v];
      if (next !== undefined) restyle(model, ['flex'], { flex: next });
    }, true), { 'data-opt': 'place' })));
    if (now === 'share' || now === 'fill') {
      out.push(field('Share', h('input', { type: 'number', min: 1, max: 12, step: 1, value: share || 1, 'data-opt': 'share',
        onchange: (e) => {
          const n = Math.round(Number(e.target.value));
          if (n >= 1 && n <= 12) ctx.change(() => restyle(model, ['flex'], { flex: shareFlex(n) }), true);
        } }), 'Blocks that fill split the room left by their shares: 1 and 2 make a third and two thirds.'));
    }
    if (now === 'fixed') {
      out.push(field('Width', input(flex.slice(4), (v) => {
        const w = lengthOf(v);
        if (!w) return ctx.say(TOOLS_MSG.badLength);
        ctx.change(() => restyle(model, ['flex'], { flex: `0 0 ${w}` }), true);
      }, { 'data-opt': 'fixed-width' })));
    }
  } else if (f.dir === 'grid') {
    const span = Number(/^span (\d)$/.exec(style['grid-column'] ?? '')?.[1] ?? 1);
    out.push(field('Spans columns', h('input', { type: 'number', min: 1, max: 6, step: 1, value: span, onchange: (e) => {
      const n = Math.round(Number(e.target.value));
      if (n >= 1 && n <= 6) ctx.change(() => restyle(model, ['grid-column'], n > 1 ? { 'grid-column': `span ${n}` } : {}), true);
    } })));
  }
  out.push(field('Across', select([['', `As the ${word} says`], ...ACROSS], style['align-self'] ?? '',
    (v) => ctx.change(() => restyle(model, ['align-self'], { 'align-self': v }), true))));
  return out;
}

// Pinned or in the flow; the corner and the distances; covering the whole paper.
function positionFields(model, ctx) {
  const area = model.get('area');
  if (isBox(model) && (area === 'header' || area === 'footer')) return [];
  const style = model.getStyle();
  const pinned = style.position === 'absolute';
  const onPage = model.parent() === ctx.editor.getWrapper();
  const out = [field('Position', select([['flow', 'In the flow'], ['pinned', 'Pinned']], pinned ? 'pinned' : 'flow', (v) => ctx.change(() => {
    if (v === 'flow') restyle(model, PIN_PROPS, {});
    else restyle(model, ['position'], { position: 'absolute', ...(!style.top && !style.bottom && { top: '0pt' }), ...(!style.left && !style.right && { left: '0pt' }) });
  }, true), { 'data-opt': 'position' }))];
  if (pinned) {
    out.push(field('Measured from', select(CORNERS.filter(([id]) => !(onPage && id.startsWith('bottom'))).map(([id, label]) => [id, label]), cornerOf(style), (corner) => {
      const el = model.getEl();
      const holder = el?.offsetParent;
      if (!el || !holder) return;
      const box = { top: el.offsetTop * PX_TO_PT, left: el.offsetLeft * PX_TO_PT, width: el.offsetWidth * PX_TO_PT, height: el.offsetHeight * PX_TO_PT };
      ctx.change(() => model.setStyle(pinnedAt(model.getStyle(), corner, box, { width: holder.clientWidth * PX_TO_PT, height: holder.clientHeight * PX_TO_PT })), true);
    }, { 'data-opt': 'corner' })));
    out.push(h('div', { class: 'tb-row' }, SIDES.map(([side, label]) => field(label, input(/^(-?[\d.]+)pt$/.exec(style[side] ?? '')?.[1] ?? style[side] ?? '', (v) => {
      const d = lengthOf(v);
      if (d === null) return ctx.say(TOOLS_MSG.badLength);
      ctx.change(() => restyle(model, [side], { [side]: d }), true);
    }, { 'data-pin': side, ...(onPage && side === 'bottom' && { disabled: true, title: TOOLS_MSG.bottomOnPage }) })))));
    if (onPage) out.push(h('p', { class: 'tb-hint' }, TOOLS_MSG.bottomOnPage));
  }
  out.push(h('button', { type: 'button', class: 'tb-btn', 'data-tb': 'cover', onclick: () => ctx.change(() => restyle(model, [...PIN_PROPS, 'width', 'height'], coverStyle(ctx.page)), true) }, 'Cover the whole page'));
  return out;
}

// Outside and inside, each with All and the four sides; an empty side shows its present value.
function spacingFields(model, ctx) {
  const style = model.getStyle();
  const el = model.getEl();
  const now = el ? el.ownerDocument.defaultView.getComputedStyle(el) : null;
  const ring = (prop, title) => h('fieldset', { class: 'tb-ring' }, h('legend', {}, `${title} · ${prop}`),
    field('All', input(style[prop] ?? '', (v) => {
      const value = spacingValue(prop, v);
      if (value === null) return ctx.say(TOOLS_MSG.badSpacing);
      ctx.change(() => restyle(model, [prop, ...SIDES.map(([s]) => `${prop}-${s}`)], { [prop]: value }), true);
    }, { 'data-space': prop })),
    h('div', { class: 'tb-row' }, SIDES.map(([side, label]) => field(label, input(style[`${prop}-${side}`] ?? '', (v) => {
      const value = spacingValue(prop, v);
      if (value === null) return ctx.say(TOOLS_MSG.badSpacing);
      ctx.change(() => restyle(model, [`${prop}-${side}`], { [`${prop}-${side}`]: value }), true);
    }, { 'data-space': `${prop}-${side}`, placeholder: now ? `${Math.round(parseFloat(now[`${prop}-${side}`]) * PX_TO_PT * 10) / 10}pt` : '' })))));
  return [h('h4', {}, 'Spacing'), ring('margin', 'Outside'), ring('padding', 'Inside')];
}

/** The tools below a container's own fields and every block's place. */
export function layoutTools(model, ctx, applyBox) {
  const out = [];
  if (isBox(model)) {
    out.push(field('Quick layouts', h('div', { class: 'tb-row' }, QUICK_LAYOUTS.map(([label, shares]) =>
      h('button', { type: 'button', class: 'tb-btn', 'data-quick': label, onclick: () => quickLayout(model, shares, ctx, applyBox) }, label)))));
    out.push(h('button', { type: 'button', class: 'tb-btn', 'data-tb': 'take-out', onclick: () => takeOut(model, ctx) }, 'Take everything out'));
  }
  out.push(...placeFields(model, ctx), ...positionFields(model, ctx));
  const several = ctx.editor.getSelectedAll().length > 1;
  out.push(h('button', { type: 'button', class: 'tb-btn', 'data-tb': 'put-in', onclick: () => putInContainer(ctx.editor.getSelectedAll(), ctx) },
    several ? 'Put these in a container' : 'Put in a container'));
  out.push(...spacingFields(model, ctx));
  return out;
}
