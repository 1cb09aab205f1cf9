// The settings on the right: the Block pane (Content, Layout, Look) for the selected component and
// the Template pane (Page, CSS) when nothing is selected. Every change goes to the canvas at once.
import { ACROSS, ALONG, BOX, boxFields, boxStyle } from '../model/boxes.js';
import { conditionGroups, conditionsFor, docConditions } from '../model/conditions.js';
import { cssProblems } from '../model/css-text.js';
import { KINDS, choicesFor, optionsOf } from '../model/kinds.js';
import { lengthOf } from '../model/lengths.js';
import { COLOURS, PAGE, cleanPage } from '../model/page.js';
import { isOwnClass } from '../model/parts.js';
import { VARIANTS, lookClass, lookOptions } from '../model/variants.js';
import { field, h } from './dom.js';
import { fieldsTab } from './fields-tab.js';
import { blockCssTab, partStyles } from './styling.js';
import { layoutTools, restyle } from './tools.js';

const NOTHING_SELECTED =
  'Click a block on the page to change it. Click a part of it, such as its title, to style just that part. Click the empty page for the template\'s settings.';
export const BAD_SIZE = 'Type a size such as 120pt, 40mm or 50%, or leave it empty for the picture\'s own.';
const badClass = (name) => `“${name}” can't be a class name here: use letters, digits, - and _, and not blk…, b-… or col.`;

// The properties a container's layout fields stand for; the rest of its style is the user's.
const LAYOUT_PROPS = ['flex-direction', 'display', 'grid-template-columns', 'justify-content', 'justify-items', 'align-items', 'gap', 'flex-wrap', 'break-inside'];

const BACKGROUNDS = [
  ['', 'None'], ['var(--accent)', 'Accent'], ['var(--accent-pale)', 'Pale accent'], ['var(--line)', 'Lines'],
  ['var(--ink)', 'Text'], ['#FFFFFF', 'White'],
];

const select = (choices, value, onchange, attrs = {}) =>
  h('select', { onchange: (e) => onchange(e.target.value), ...attrs },
    choices.map(([v, label]) => h('option', { value: v, ...(v === value && { selected: true }) }, label)));
const number = (value, min, max, step, onchange, attrs = {}) =>
  h('input', { type: 'number', min, max, step, value: value ?? '', onchange: (e) => onchange(e.target.value), ...attrs });
const textInput = (value, onchange, attrs = {}) => h('input', { type: 'text', value: value ?? '', onchange: (e) => onchange(e.target.value), ...attrs });
const tabs = (names, current, choose) =>
  h('div', { class: 'tb-tabs', role: 'tablist' }, names.map((n) =>
    h('button', { type: 'button', class: `tb-tab${n === current ? ' on' : ''}`, 'data-tab': n, onclick: () => choose(n) }, n)));

/** A container's layout fields written as its style. */
export function applyBox(model, changes) {
  for (const [k, v] of Object.entries(changes)) model.set(k, v);
  const f = boxFields(model.attributes);
  // Fields at their defaults are not kept on the component.
  for (const k of Object.keys(BOX)) if (k !== 'name' && model.get(k) === BOX[k]) model.unset(k);
  restyle(model, LAYOUT_PROPS, boxStyle(f));
}

function contentTab(model, ctx) {
  const type = model.get('type');
  const out = [];
  if (type === 'inv-block') {
    const kind = model.get('kind');
    const opts = optionsOf(kind, model.attributes);
    for (const opt of KINDS[kind]?.opts ?? []) {
      const set = (v) => ctx.change(() => { model.set(opt.name, v); model.trigger('tb:redraw'); });
      if (opt.type === 'check') {
        out.push(h('label', { class: 'tb-check' }, h('input', { type: 'checkbox', checked: opts[opt.name], 'data-opt': opt.name, onchange: (e) => set(e.target.checked) }), opt.label));
      } else if (opt.type === 'select') {
        out.push(field(opt.label, select(choicesFor(opt, ctx.doc()), opts[opt.name], set, { 'data-opt': opt.name })));
      } else {
        out.push(field(opt.label, textInput(opts[opt.name], set, { 'data-opt': opt.name })));
      }
    }
  } else if (type === 'text') {
    out.push(h('p', { class: 'tb-hint' }, 'Double-click the text on the page to edit it.'));
  } else if (type === 'inv-image') {
    const size = (prop) => (v) => {
      if (v.trim() && !lengthOf(v)) return ctx.say(BAD_SIZE);
      ctx.change(() => { model.set(prop, v.trim()); model.trigger('tb:redraw'); });
    };
    out.push(field('Width', textInput(model.get('iw'), size('iw'))), field('Height', textInput(model.get('ih'), size('ih'))));
  }
  if (type === 'inv-block' || type === 'inv-box' || type === 'text' || type === 'inv-image') {
    const conditions = ctx.doc() ? docConditions(ctx.doc(), ctx.settings) : conditionsFor(ctx.settings);
    const cond = model.get('showIf') || '';
    const mode = !cond ? 'always' : model.get('showNot') ? 'except' : 'only';
    const setShown = (m, c) => ctx.change(() => {
      if (m === 'always') { model.unset('showIf'); model.unset('showNot'); } else {
        model.set('showIf', c || conditions[0]?.[0] || '');
        if (m === 'except') model.set('showNot', true); else model.unset('showNot');
      }
      model.trigger('tb:redraw');
    }, true);
    out.push(field(`On the ${ctx.mode}`, select([['always', 'Always'], ['only', 'Only when'], ['except', 'Except when']], mode, (m) => setShown(m, cond), { 'data-opt': 'shown' })));
    if (mode !== 'always') {
      out.push(field('Condition', h('select', { 'data-opt': 'condition', onchange: (e) => setShown(mode, e.target.value) },
        conditionGroups(conditions, ctx.mode).map(([group, list]) => {
          const options = list.map(([p, label]) => h('option', { value: p, ...(p === cond && { selected: true }) }, label));
          return group ? h('optgroup', { label: group }, options) : options;
        }))));
      out.push(h('p', { class: 'tb-hint' }, shownText(model, ctx)));
    }
    const own = (model.getClasses?.() ?? []).filter(isOwnClass);
    out.push(field('Classes of your own', textInput(own.join(' '), (v) => {
      const names = v.split(/[\s,]+/).filter(Boolean);
      const bad = names.find((n) => !isOwnClass(n));
      if (bad) return ctx.say(badClass(bad));
      ctx.change(() => {
        for (const n of own) model.removeClass(n);
        for (const n of names) model.addClass(n);
      });
    }, { placeholder: 'e.g. highlight' })));
  }
  return out;
}

function layoutTab(model, ctx) {
  const out = [];
  if (model.get('type') === 'inv-box') {
    const f = boxFields(model.attributes);
    const set = (changes) => ctx.change(() => applyBox(model, changes), true);
    out.push(field('What it holds sits', select([['column', 'Stacked'], ['row', 'Side by side'], ['grid', 'In a grid']], f.dir, (dir) => {
      const changes = { dir };
      if (dir === 'column' && f.across === 'flex-start') changes.across = 'stretch';
      if (dir === 'grid' && ['flex-start', 'space-between'].includes(f.along)) changes.along = 'stretch';
      if (dir === 'row') {
        if (f.along === 'stretch') changes.along = 'flex-start';
        if (f.across === 'stretch') changes.across = 'flex-start';
      }
      set(changes);
    }, { 'data-opt': 'dir' })));
    if (f.dir === 'grid') out.push(field('Columns', number(f.cols, 1, 6, 1, (v) => set({ cols: Math.round(Number(v)) || 2 }))));
    out.push(field(f.dir === 'column' ? 'Top to bottom' : 'Left to right', select(ALONG, f.along, (along) => set({ along }))));
    out.push(field('Across', select(f.dir === 'grid' ? ACROSS.filter(([v]) => v !== 'baseline') : ACROSS, f.across, (across) => set({ across }))));
    out.push(field('Gap (pt)', number(f.gap, 0, 200, 1, (v) => {
      const gap = Number(v);
      if (Number.isFinite(gap) && gap >= 0 && gap <= 200) set({ gap });
    }, { 'data-opt': 'gap' })));
    if (f.dir === 'row') out.push(h('label', { class: 'tb-check' }, h('input', { type: 'checkbox', checked: f.wrap, onchange: (e) => set({ wrap: e.target.checked }) }), 'Wrap onto new lines'));
    out.push(h('label', { class: 'tb-check' }, h('input', { type: 'checkbox', checked: f.keep !== 'no', 'data-opt': 'keep', onchange: (e) => set({ keep: e.target.checked ? '' : 'no' }) }), 'Kept on one page when it fits'));
  }
  const align = model.getStyle()['text-align'] ?? '';
  out.push(field('Align', h('div', { class: 'tb-row' }, [['left', 'Left'], ['center', 'Centre'], ['right', 'Right']].map(([v, label]) =>
    h('button', { type: 'button', class: `tb-btn${align === v ? ' on' : ''}`, onclick: () => ctx.change(() => restyle(model, ['text-align'], align === v ? {} : { 'text-align': v }), true) }, label)))));
  out.push(...layoutTools(model, ctx, applyBox));
  return out;
}

function lookTab(model, ctx) {
  const out = [];
  const kind = model.get('kind');
  if (model.get('type') === 'inv-block' && VARIANTS[kind]) {
    const current = model.get('variant') || VARIANTS[kind][0][0];
    out.push(field('Style', select(VARIANTS[kind].map(([id, label]) => [id, label]), current, (id) => ctx.change(() => {
      for (const [other] of VARIANTS[kind]) { const c = lookClass(kind, other); if (c) model.removeClass(c); }
      const cls = lookClass(kind, id);
      if (cls) model.addClass(cls);
      if (id === VARIANTS[kind][0][0]) model.unset('variant'); else model.set('variant', id);
      for (const [k, v] of Object.entries(lookOptions(kind, id))) model.set(k, v);
      model.trigger('tb:redraw');
    }, true), { 'data-opt': 'variant' })));
  }
  if (model.get('type') !== 'inv-image') {
    const style = model.getStyle();
    const bg = style.background ?? style['background-color'] ?? '';
    const known = BACKGROUNDS.some(([v]) => v === bg);
    const colour = h('input', { type: 'color', value: /^#[0-9a-f]{6}$/i.test(bg) ? bg : '#FFFFFF', 'data-opt': 'bg-colour',
      onchange: (e) => ctx.change(() => restyle(model, ['background', 'background-color'], { background: e.target.value.toUpperCase() }), true) });
    out.push(field('Background colour', h('div', { class: 'tb-row' },
      select([...BACKGROUNDS, ...(known ? [] : [[bg, bg]])], bg, (v) => ctx.change(() => restyle(model, ['background', 'background-color'], { background: v }), true), { 'data-opt': 'background' }),
      colour)));
    const pt = (v) => (String(v).trim() === '' ? '' : Number.isFinite(Number(v)) ? `${Number(v)}pt` : null);
    const width = /^([\d.]+)pt/.exec(style['border-width'] ?? style.border ?? '')?.[1] ?? '';
    out.push(field('Border (pt)', number(width, 0, 20, 0.5, (v) => {
      const w = pt(v);
      if (w === null) return;
      ctx.change(() => restyle(model, ['border', 'border-width', 'border-style', 'border-color'], w ? { border: `${w} solid var(--line)` } : {}), true);
    })));
    const radius = /^([\d.]+)pt$/.exec(style['border-radius'] ?? '')?.[1] ?? '';
    out.push(field('Rounded corners (pt)', number(radius, 0, 100, 0.5, (v) => {
      const r = pt(v);
      if (r !== null) ctx.change(() => restyle(model, ['border-radius'], r ? { 'border-radius': r } : {}), true);
    })));
    if (ctx.canPick) out.push(...backgroundFields(model, ctx));
  }
  out.push(...partStyles(model, ctx));
  return out;
}

const FITS = [['cover', 'Fill the block (cropped)'], ['contain', 'Whole picture'], ['100% 100%', 'Stretch to the block'], ['own', 'A size of my own']];
const ANCHORS = [['center', 'Centre'], ['top', 'Top'], ['bottom', 'Bottom'], ['left', 'Left'], ['right', 'Right'],
  ['left top', 'Top left'], ['right top', 'Top right'], ['left bottom', 'Bottom left'], ['right bottom', 'Bottom right']];

// A picture behind the block: chosen from the library, fitted and anchored; it does not repeat.
function backgroundFields(model, ctx) {
  const has = Boolean(model.get('bgAsset'));
  const style = model.getStyle();
  const out = [field('Background image', h('div', { class: 'tb-row' },
    h('button', { type: 'button', class: 'tb-btn', 'data-tb': 'bg-choose', onclick: () => ctx.pickBackground(model) }, has ? 'Change…' : 'Choose…'),
    has ? h('button', { type: 'button', class: 'tb-btn', 'data-tb': 'bg-remove', onclick: () => ctx.change(() => {
      model.unset('bgAsset');
      restyle(model, ['background-size', 'background-position', 'background-repeat'], {});
      ctx.backgroundsChanged();
    }, true) }, 'Remove') : null))];
  if (!has) return out;
  const size = style['background-size'] ?? 'cover';
  const fit = FITS.some(([v]) => v === size) ? size : 'own';
  out.push(field('Fit', select(FITS, fit, (v) => ctx.change(() => restyle(model, ['background-size'], { 'background-size': v === 'own' ? '40% auto' : v }), true), { 'data-opt': 'bg-fit' })));
  if (fit === 'own') {
    out.push(field('Picture width', textInput(size.replace(/ auto$/, ''), (v) => {
      const w = lengthOf(v);
      if (!w) return ctx.say(BAD_SIZE);
      ctx.change(() => restyle(model, ['background-size'], { 'background-size': `${w} auto` }), true);
    })));
  }
  out.push(field('Anchor', select(ANCHORS, style['background-position'] ?? 'center', (v) => ctx.change(() => restyle(model, ['background-position'], { 'background-position': v }), true))));
  return out;
}

function shownText(model, ctx) {
  return ctx.shownNow(model) ? `The sample ${ctx.mode} shows it.` : `The sample ${ctx.mode} leaves it out, so it is faded here.`;
}

/** The Block pane of a selected component. */
export function blockPane(model, ctx) {
  const tab = ctx.view.blockTab;
  const body = { Content: contentTab, Layout: layoutTab, Look: lookTab, CSS: blockCssTab }[tab](model, ctx);
  return [
    h('h3', { class: 'tb-sel' }, model.getName?.() ?? model.get('name') ?? 'Block'),
    tabs(['Content', 'Layout', 'Look', 'CSS'], tab, (t) => { ctx.view.blockTab = t; ctx.redraw(); }),
    h('div', { class: 'tb-tabbody' }, body.length ? body : h('p', { class: 'tb-hint' }, 'Nothing to set here for this part.')),
  ];
}

function pageTab(ctx) {
  const p = ctx.page;
  const set = (key) => (v) => ctx.setPage({ ...ctx.page, [key]: v });
  // Typing shows on the page at once; the finished change (change event) is the undo step.
  const shows = (key) => (e) => ctx.previewPage({ ...ctx.page, [key]: e.target.value });
  const pageNumber = (key, min, max, step, attrs = {}) => number(p[key], min, max, step, set(key), { 'data-page': key, oninput: shows(key), ...attrs });
  const colours = COLOURS.map(([key, label, empty]) => {
    const fallback = { accent: ctx.accent || '#2378D6', text: '#16233B', labels: '#8A93A8', soft: '#4A5568', lines: '#D3DEEC' }[key];
    return field(label, h('div', { class: 'tb-row' },
      h('input', { type: 'color', value: p[key] || fallback, 'data-page': key, oninput: shows(key), onchange: (e) => set(key)(e.target.value) }),
      p[key] ? h('button', { type: 'button', class: 'tb-btn', onclick: () => set(key)('') }, key === 'accent' ? "Use the issuer's" : 'Use the default')
        : h('span', { class: 'tb-hint' }, empty)));
  });
  return [
    h('h4', {}, 'Paper'),
    field('Size', select([['A4', 'A4'], ['Letter', 'Letter']], p.size, set('size'), { 'data-page': 'size' })),
    field('Margins (mm)', pageNumber('margin', 0, 100, 0.5)),
    h('div', { class: 'tb-row' }, [['mTop', 'Top'], ['mRight', 'Right'], ['mBottom', 'Bottom'], ['mLeft', 'Left']].map(([k, label]) =>
      field(label, pageNumber(k, 0, 100, 0.5, { placeholder: String(p.margin) })))),
    h('h4', {}, 'Text'),
    field('Font', select([['', 'Tarnwick Sans'], ...ctx.families.filter((f) => f !== 'Tarnwick Sans').map((f) => [f, f])], p.font, set('font'), { 'data-page': 'font' })),
    field('Size (pt)', pageNumber('fontSize', 6, 16, 0.5)),
    field('Line spacing', pageNumber('lineHeight', 1, 2.5, 0.05)),
    h('h4', {}, 'Colours'),
    ...colours,
    h('p', { class: 'tb-hint' }, "The blocks use these colours, so a change here reaches every block that uses it. With the issuer's colour as the accent, each issuer's invoices keep their own."),
  ];
}

function cssTab(ctx) {
  const problems = cssProblems(ctx.customCss);
  const count = problems.length
    ? h('p', { class: 'tb-warn' }, `${problems.length} ${problems.length === 1 ? 'thing' : 'things'} the PDF won't draw or load, marked in the margin.`)
    : null;
  const area = h('textarea', { class: 'tb-code', spellcheck: 'false', 'data-page': 'custom-css', oninput: (e) => ctx.setCustomCss(e.target.value) });
  area.value = ctx.customCss;
  area.addEventListener('keydown', (e) => e.stopPropagation());
  return [area, count, ...problems.map((p) => h('p', { class: 'tb-hint' }, `Line ${p.line}: ${p.message}`))];
}

/** The Template pane: Fields (document types), Page and CSS. */
export function templatePane(ctx) {
  const names = ctx.mode === 'document' ? ['Fields', 'Page', 'CSS'] : ['Page', 'CSS'];
  const tab = names.includes(ctx.view.templateTab) ? ctx.view.templateTab : names[0];
  const body = { Fields: fieldsTab, Page: pageTab, CSS: cssTab }[tab](ctx);
  return [
    h('p', { class: 'tb-hint' }, NOTHING_SELECTED),
    tabs(names, tab, (t) => { ctx.view.templateTab = t; ctx.redraw(); }),
    h('div', { class: 'tb-tabbody' }, body),
  ];
}

export { cleanPage, PAGE };
