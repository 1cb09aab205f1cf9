// Styling a selected component: the style target (a part of it, on this one, every one of its
// kind or everything with a class of the user's own) with the properties the PDF draws, and the
// rules of custom.css that reach it (Block › CSS).
import { cssProblems, cssRules } from '../model/css-text.js';
import { PARTS } from '../model/parts.js';
import { STYLE_PROPS, pieceOf, styleValue, targetParts, targetScopes, targetSelector } from '../model/targets.js';
import { field, h } from './dom.js';

const ID = /^[A-Za-z][\w-]*$/;
const SHOW_MATCH_MS = 1200;
// Pseudo-classes that say which element is meant; the others (hover, focus …) are states, dropped
// when a rule is matched against the page.
const KEPT_PSEUDO = /^:(not|is|where|has|nth-|first|last|only|empty)/;

/** The component's id attribute, given one first when it has none, so the saved page keeps it. */
export function idFor(model) {
  const own = model.getAttributes().id;
  if (typeof own === 'string' && ID.test(own)) return own;
  const made = ID.test(String(model.getId())) ? String(model.getId()) : `b${model.cid}`;
  model.addAttributes({ id: made });
  return made;
}

/** The selector of the held target, and the component when it is its own style. */
function selectorNow(model, ctx) {
  const t = ctx.target;
  const props = { type: model.get('type'), kind: model.get('kind'), classes: model.getClasses() };
  const needsId = t.scope === 'one' && t.part;
  return targetSelector(props, t, needsId ? idFor(model) : '');
}

function styleAt(model, ctx, sel) {
  if (!sel) return { ...model.getStyle() };
  return { ...(ctx.editor.Css.getRule(sel)?.getStyle() ?? {}) };
}

function writeStyle(model, ctx, sel, style) {
  if (!sel) model.setStyle(style);
  else ctx.editor.Css.setRule(sel, style);
}

/** Outlines what a selector matches on the canvas for a moment. */
function showMatches(model, ctx) {
  const doc = ctx.editor.Canvas.getDocument();
  const sel = selectorNow(model, ctx);
  let els = [];
  try {
    els = sel ? [...doc.querySelectorAll(sel)] : [model.getEl()].filter(Boolean);
  } catch {
    els = [];
  }
  for (const el of els) el.classList.add('tb-match');
  setTimeout(() => { for (const el of els) el.classList.remove('tb-match'); }, SHOW_MATCH_MS);
}

/** The target held for the selected component: reset to the whole of it when another is selected. */
export function holdTarget(ctx, model) {
  if (ctx.target?.cid !== model?.cid) ctx.target = { cid: model?.cid, part: '', scope: 'one' };
  return ctx.target;
}

/** The innermost part of a block that holds the clicked element, or '' for the block itself. */
export function partAt(model, el) {
  const root = model.getEl();
  const parts = PARTS[model.get('kind')] ?? [];
  for (let n = el; n && n !== root && root?.contains(n); n = n.parentElement) {
    const found = parts.find(([sel]) => { try { return n.matches(sel); } catch { return false; } });
    if (found) return found[0];
  }
  return '';
}

/** "Styles of its parts": the target, then the properties by sector. */
export function partStyles(model, ctx) {
  const props = { type: model.get('type'), kind: model.get('kind'), classes: model.getClasses() };
  const t = holdTarget(ctx, model);
  const retarget = (change) => {
    Object.assign(t, change);
    ctx.redraw();
    showMatches(model, ctx);
  };
  const sel = selectorNow(model, ctx);
  const style = styleAt(model, ctx, sel);
  const set = (prop) => (text) => {
    const v = styleValue(prop, text);
    if (v === null) return ctx.say(`“${text}” is not a value for ${prop} here.`);
    const next = styleAt(model, ctx, sel);
    if (v === '') delete next[prop];
    else next[prop] = v;
    ctx.change(() => writeStyle(model, ctx, sel, next), true);
  };
  const control = ([prop, , check]) => (Array.isArray(check)
    ? h('select', { 'data-style': prop, onchange: (e) => set(prop)(e.target.value) },
      check.map(([v, label]) => h('option', { value: v, ...(v === (style[prop] ?? '') && { selected: true }) }, label)))
    : h('input', { type: 'text', 'data-style': prop, value: style[prop] ?? '', onchange: (e) => set(prop)(e.target.value) }));
  return [
    h('h4', {}, 'Styles of its parts'),
    field('Part', h('select', { 'data-target': 'part', onchange: (e) => retarget({ part: e.target.value }) },
      targetParts(props).map(([v, label]) => h('option', { value: v, ...(v === t.part && { selected: true }) }, label)))),
    field('On', h('select', { 'data-target': 'scope', onchange: (e) => retarget({ scope: e.target.value }) },
      targetScopes(props).map(([v, label]) => h('option', { value: v, ...(v === t.scope && { selected: true }) }, label)))),
    h('p', { class: 'tb-hint', 'data-target': 'selector' }, `Styles ${sel || `#${model.getId()}`}`),
    ...Object.entries(STYLE_PROPS).map(([sector, list]) =>
      h('details', { class: 'tb-sector', ...(sector === 'Text' && { open: true }) }, h('summary', {}, sector),
        list.map((entry) => field(entry[1], control(entry))))),
  ];
}

// One selector of a rule's list, reduced to what says which element is meant; '' when skipped.
function matchable(part) {
  const s = part.trim().replace(/::?[a-z-]+(\([^)]*\))?/gi, (m) => (KEPT_PSEUDO.test(m) ? m : ''));
  if (!s || /^(html|body|:root|\*)$/i.test(s)) return '';
  return s;
}

/**
 * The rules of custom.css that reach a block: its own (matching it or inside it, with how many
 * other blocks they also style) and those around it (matching only a container around it).
 */
export function rulesFor(el, customCss) {
  const doc = el.ownerDocument;
  const own = [];
  const around = [];
  for (const [index, rule] of cssRules(customCss).entries()) {
    let mine = false;
    const others = new Set();
    const holders = new Set();
    for (const part of rule.sel.split(',')) {
      const sel = matchable(part);
      if (!sel) continue;
      let found = [];
      try {
        found = [...doc.querySelectorAll(sel)];
      } catch {
        continue;
      }
      for (const m of found) {
        if (m === el || el.contains(m)) mine = true;
        else if (m.contains(el)) holders.add(m);
        else others.add(m.closest('.blk') ?? m);
      }
    }
    if (mine) own.push({ index, rule, others: others.size });
    else if (holders.size) around.push({ index, rule, holder: [...holders].pop() });
  }
  return { own, around };
}

const declLines = (body) => body.split(';').map((d) => d.trim()).filter(Boolean).join(';\n') + (body.trim() ? ';' : '');

/** Block › CSS: the rules of custom.css that reach the selected component, editable in place. */
export function blockCssTab(model, ctx) {
  const el = model.getEl();
  if (!el) return [];
  const piece = Boolean(pieceOf({ type: model.get('type'), kind: model.get('kind'), classes: model.getClasses() }));
  const what = piece ? 'part' : 'block';
  const { own, around } = rulesFor(el, ctx.customCss);
  const out = [];
  for (const { index, rule, others } of own) {
    const body = ctx.customCss.slice(rule.open + 1, rule.close);
    const area = h('textarea', { class: 'tb-code', spellcheck: 'false', 'data-rule': rule.sel,
      rows: Math.min(12, Math.max(2, declLines(body).split('\n').length + 1)) });
    area.value = declLines(body);
    area.addEventListener('keydown', (e) => e.stopPropagation());
    area.addEventListener('input', () => {
      const now = cssRules(ctx.customCss)[index];
      if (!now) return;
      const text = ctx.customCss;
      ctx.setCustomCss(`${text.slice(0, now.open + 1)}\n  ${area.value.split('\n').map((l) => l.trim()).filter(Boolean).join('\n  ')}\n${text.slice(now.close)}`, 150);
    });
    out.push(h('div', { class: 'tb-rule' }, h('code', {}, rule.sel), area,
      others ? h('p', { class: 'tb-warn' }, `Also styles ${others} other ${others === 1 ? 'part' : 'parts'} of the page: a change here changes ${others === 1 ? 'it' : 'them'} too.`) : null,
      ...cssProblems(`${rule.sel}{${body}}`).map((p) => h('p', { class: 'tb-warn' }, p.message))));
  }
  if (!own.length) out.push(h('p', { class: 'tb-hint' }, `No rules of custom.css style this ${what} yet.`));
  for (const { rule, holder } of around) {
    const holderModel = holder.__gjsv?.model;
    out.push(h('p', { class: 'tb-hint' }, h('code', {}, rule.sel), ' ',
      holderModel ? h('button', { type: 'button', class: 'tb-link', onclick: () => ctx.editor.select(holderModel) }, `Select ${holderModel.getName?.() ?? 'Container'}`) : null));
  }
  out.push(h('button', { type: 'button', class: 'tb-btn', 'data-tb': 'add-rule', onclick: () => {
    const id = idFor(model);
    const text = ctx.customCss.replace(/\s*$/, '\n');
    ctx.setCustomCss(`${text}#${id} {\n\n}\n`, 0);
    ctx.redraw();
    const areas = ctx.rightEl().querySelectorAll('textarea[data-rule]');
    areas[areas.length - 1]?.focus();
  } }, `Add a rule for this ${what}`));
  out.push(h('p', { class: 'tb-hint' }, 'These are rules of custom.css, as in Template › CSS; a change applies at once. The class names of a block\'s parts are listed there.'));
  return out;
}
