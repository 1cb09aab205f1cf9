// The template builder's dialog on the canvas library: blocks and layers on the left, the page in
// the middle (a frame as wide as the paper that loads nothing from the network and runs no script
// of the template), the settings on the right. It stores nothing: saving resolves to the code,
// the settings and the project, and the page's side makes a template package of them.
import { CUSTOM_HEAD } from '../model/base-css.js';
import { cleanCss } from '../model/clean-css.js';
import { cleanProject } from '../model/clean-project.js';
import { generate } from '../model/generate.js';
import { KINDS, offeredKinds } from '../model/kinds.js';
import { cleanPage, marginsOf, pageCss } from '../model/page.js';
import { newProject } from '../model/project.js';
import { DOC_STARTER, SETS, STARTER, TEXT_START, TWO_COLUMNS, block, box, image, piece, text } from '../model/sets.js';
import { usedAssets } from '../model/used.js';
import { canvasBaseCss, frameContent, paperCss } from './canvas-css.js';
import { h } from './dom.js';
import { imagePath } from './images.js';
import { FIELDS_MSG, unlabelled } from './fields-tab.js';
import { blockPane, templatePane } from './panes.js';
import { UI_CSS } from './ui-css.js';
import { holdTarget, idFor, partAt } from './styling.js';
import { restyle } from './tools.js';
import { registerTypes, shownNow } from './types.js';

export const MSG = Object.freeze({
  notLoaded: 'The template builder did not load.',
  noName: 'Give the template a name.',
  noBlock: 'Add at least one block to the page.',
  imageFailed: (e) => `The image could not be added: ${e}`,
  discard: 'Discard this template?',
});

const SET_KINDS = { header: 'header', parties: 'parties', details: 'details', footer: 'footer' };

/** The Blocks panel's tiles: [category, label, component definition]. */
export function tilesFor(mode, hasItems = false, images = false) {
  const kinds = offeredKinds(mode, hasItems).filter((k) => !['header', 'parties', 'details', 'footer'].includes(k));
  const cat = mode === 'document' ? 'Document' : 'Invoice';
  const tiles = [];
  if (mode !== 'document') tiles.push([cat, 'Header (set)', SETS.header[1]]);
  for (const kind of kinds) {
    if (kind === 'from' && mode !== 'document') tiles.push([cat, 'From and to (set)', SETS.parties[1]]);
    if (kind === 'fact') tiles.push([cat, 'Invoice details (set)', SETS.details[1]]);
    tiles.push([cat, KINDS[kind].label, block(kind)]);
  }
  tiles.push([cat, 'Page footer (set)', SETS.footer[1]]);
  tiles.push(
    ['Layout', 'Container', box({ dir: 'column', across: 'stretch' })],
    ['Layout', 'On every page', SETS.page[1]],
    ...(images ? [['Layout', 'Image', image('', 'Image')]] : []),
    ['Layout', 'Two columns', TWO_COLUMNS],
    ['Layout', 'Text', text(TEXT_START)],
    ['Layout', 'Line', piece('rule')],
    ['Layout', 'Space', piece('space')],
    ['Layout', 'Shape', piece('shape')],
  );
  return tiles;
}

let stylesAdded = false;
function addStyles(grapesCssUrl) {
  if (stylesAdded) return;
  stylesAdded = true;
  if (grapesCssUrl) document.head.append(h('link', { rel: 'stylesheet', href: grapesCssUrl }));
  document.head.append(h('style', { id: 'tb-styles' }, UI_CSS));
}

const holders = new Set(['wrapper', 'inv-box']);

/**
 * Opens the builder. Options as the page gives them (all optional): name, project, page, kind,
 * document, customCss, context, settings, fill, colors, fontCss, varsCss, families, assetUrls,
 * components, grapesCss (the canvas library's style sheet address).
 * @returns {Promise<object|null>} the BuilderResult, or null when cancelled
 */
export function open(options = {}) {
  const grapesjs = globalThis.grapesjs;
  if (!grapesjs?.init) return Promise.reject(new Error(MSG.notLoaded));
  addStyles(options.grapesCss);
  return new Promise((resolve) => start(grapesjs, options, resolve));
}

export const state = { current: null, confirm: async (question) => globalThis.confirm?.(question) ?? true };

function start(grapesjs, o, resolve) {
  const mode = o.kind === 'document' ? 'document' : 'invoice';
  const doc = mode === 'document' ? structuredClone(o.document ?? {}) : null;
  let page = cleanPage(o.page);
  let customCss = typeof o.customCss === 'string' && o.customCss.trim() ? o.customCss : CUSTOM_HEAD;
  let changed = false;
  let armed = null;
  const added = {}; // images added while open: path -> bytes
  const view = { blockTab: 'Content', templateTab: mode === 'document' ? 'Fields' : 'Page' };
  const fill = o.fill ?? ((code) => ({ html: code }));
  // The preview data; in document mode made anew from the edited fields after every change.
  let preview = o.context ?? {};
  const context = () => preview;
  const assetUrls = { ...(o.assetUrls ?? {}) };

  // The project: cleaned of anything that could run or fetch before the canvas sees it.
  const given = o.project ? cleanProject(o.project) : null;
  const project = given?.project ?? newProject(structuredClone(o.components ?? (mode === 'document' ? DOC_STARTER : STARTER)));

  const say = (text, bad = true) => {
    message.textContent = text;
    message.classList.toggle('bad', bad && Boolean(text));
  };
  const nameInput = h('input', { type: 'text', class: 'tb-name', maxlength: 120, value: o.name || 'New template', 'aria-label': 'Template name', oninput: () => { changed = true; } });
  const status = h('span', { class: 'tb-status' });
  const message = h('div', { class: 'tb-msg', role: 'status' });
  const blocksEl = h('div', { class: 'tb-blocks' });
  const layersEl = h('div', { class: 'tb-layers', hidden: true });
  const rightEl = h('div', { class: 'tb-right' });
  const canvasEl = h('div', { class: 'tb-canvas' });
  const leftTab = (name, show) => h('button', { type: 'button', class: `tb-tab${show ? ' on' : ''}`, 'data-left': name, onclick: (e) => {
    for (const b of e.target.parentNode.children) b.classList.toggle('on', b === e.target);
    blocksEl.hidden = name !== 'Blocks';
    layersEl.hidden = name !== 'Layers';
  } }, name);
  const dialog = h('div', { class: 'tbuild', role: 'dialog', 'aria-modal': 'true', 'aria-label': 'Template builder' },
    h('div', { class: 'tb-head' },
      h('strong', {}, mode === 'document' ? 'Document type builder' : 'Template builder'),
      h('span', { class: 'tb-badge' }, 'Preview'),
      nameInput, status,
      h('span', { class: 'tb-grow' }),
      h('button', { type: 'button', class: 'btn', 'data-tb': 'undo', onclick: () => { editor.UndoManager.undo(); redraw(); } }, 'Undo'),
      h('button', { type: 'button', class: 'btn', 'data-tb': 'redo', onclick: () => { editor.UndoManager.redo(); redraw(); } }, 'Redo')),
    h('div', { class: 'tb-main' },
      h('div', { class: 'tb-left' },
        h('div', { class: 'tb-tabs' }, leftTab('Blocks', true), leftTab('Layers', false)),
        h('p', { class: 'tb-hint tb-blocks-hint' }, `Drag a block onto the page, or click it and then click on the page where it goes. Each one fills itself in for every ${mode}.`),
        blocksEl, layersEl),
      canvasEl,
      rightEl),
    h('div', { class: 'tb-foot' },
      message,
      h('span', { class: 'tb-hint' }, 'Only styles the PDF can draw are offered. Delete a block with the Delete key.'),
      h('button', { type: 'button', class: 'btn', 'data-tb': 'cancel', onclick: () => cancel() }, 'Cancel'),
      h('button', { type: 'button', class: 'btn primary', 'data-tb': 'save', onclick: () => save() }, mode === 'document' ? 'Save document type' : 'Save template')));
  document.body.append(dialog);

  const env = {
    fill, context, doc: () => doc, mode,
    assetUrl: (path) => (typeof path === 'string' ? assetUrls[path] ?? '' : ''),
  };
  const origin = globalThis.location?.origin && globalThis.location.origin !== 'null' ? globalThis.location.origin : '';
  const paperWidth = () => (page.size === 'Letter' ? '816px' : '793.7px');
  const editor = grapesjs.init({
    container: canvasEl,
    height: '100%',
    width: 'auto',
    fromElement: false,
    storageManager: false,
    panels: { defaults: [] },
    blockManager: { appendTo: null, blocks: [] },
    layerManager: { appendTo: layersEl },
    selectorManager: { componentFirst: true },
    styleManager: { sectors: [] },
    assetManager: { assets: [], upload: false },
    // No media query: the styles chosen are the page's own, as the PDF draws them.
    deviceManager: { devices: [{ id: 'paper', name: 'Paper', width: paperWidth(), widthMedia: '' }] },
    canvas: { frameContent: frameContent(origin), styles: [], scripts: [] },
    parser: { optionsHtml: { allowScripts: false, allowUnsafeAttr: false, allowUnsafeAttrValue: false } },
    undoManager: { trackSelection: false },
    showOffsets: false,
    noticeOnUnload: false,
    projectData: project,
    plugins: [(ed) => registerTypes(ed, env)],
  });
  state.current = editor;

  // The Page settings as a model the editor's undo watches (it records models marked _undo);
  // undo and redo draw the page again.
  const Model = Object.getPrototypeOf(editor.Devices.get('paper').constructor.prototype).constructor;
  const pageModel = new Model({ ...page, _undo: true });
  pageModel.on('change', () => {
    page = cleanPage(pageModel.toJSON());
    markChanged();
    editor.Devices.get('paper')?.set('width', paperWidth());
    applyCanvasCss();
    redraw();
  });
  editor.UndoManager.add(pageModel);

  // The canvas's own style sheets: the fixed one, the Page settings, custom.css (last, so it wins).
  const styles = {};
  const canvasCss = () => {
    const cleaned = cleanCss(customCss);
    const own = cleaned.css.replace(/url\((["']?)(assets\/[^"')]+)\1\)/g, (m, q, p) => (assetUrls[p] ? `url("${assetUrls[p]}")` : m));
    let backgrounds = '';
    const walk = (c) => {
      const path = c.get('bgAsset');
      const id = path && c.getAttributes().id;
      if (id && assetUrls[path]) backgrounds += `#${id}{background-image:url("${assetUrls[path]}")}\n`;
      c.components().forEach(walk);
    };
    const wrapper = editor.getWrapper();
    if (wrapper) walk(wrapper);
    return { page: paperCss(page) + pageCss(page, o.colors ?? (() => ({}))), backgrounds, custom: own, warnings: cleaned.warnings };
  };
  const applyCanvasCss = () => {
    const doc = editor.Canvas.getDocument();
    if (!doc?.head) return;
    if (!styles.base?.isConnected || styles.base.ownerDocument !== doc) {
      styles.base = doc.createElement('style');
      styles.base.textContent = canvasBaseCss({ fontCss: o.fontCss, varsCss: o.varsCss, docCss: o.docCss });
      styles.page = doc.createElement('style');
      styles.backgrounds = doc.createElement('style');
      styles.custom = doc.createElement('style');
      doc.head.append(styles.base, styles.page, styles.backgrounds, styles.custom);
    }
    const css = canvasCss();
    styles.page.textContent = css.page;
    styles.backgrounds.textContent = css.backgrounds;
    styles.custom.textContent = css.custom;
    if (css.warnings.length) say(css.warnings[0], false);
  };
  editor.on('canvas:frame:load:body', () => applyCanvasCss());
  editor.on('load', () => {
    editor.Devices.select('paper');
    applyCanvasCss();
    editor.UndoManager.clear();
    changed = false;
    if (given?.warnings?.length) say(given.warnings[0], false);
    redraw();
  });

  const markChanged = () => { changed = true; };

  // A picked library image becomes a file of the template; the same path picked again this
  // opening takes the newer picture.
  const had = new Set(Object.keys(assetUrls));
  async function pickInto() {
    let picked = null;
    try {
      picked = await o.pickImage();
    } catch (e) {
      say(MSG.imageFailed(e?.message ?? e));
      return '';
    }
    if (!picked?.bytes) return '';
    const path = imagePath(picked.name, picked.ext, had, Object.keys(added));
    if (assetUrls[path] && added[path]) URL.revokeObjectURL(assetUrls[path]);
    added[path] = picked.bytes instanceof Uint8Array ? picked.bytes : new Uint8Array(picked.bytes);
    assetUrls[path] = URL.createObjectURL(new Blob([added[path]], { type: picked.type || 'image/png' }));
    say('');
    return path;
  }
  // An Image block asks for its picture as soon as it is placed; without one it goes again.
  editor.on('component:add', async (c) => {
    if (c.get('type') !== 'inv-image' || c.get('asset')) return;
    const path = await pickInto();
    if (!path) {
      c.remove();
      return;
    }
    c.set('asset', path);
    c.trigger('tb:redraw');
    for (const other of editor.getWrapper().find('img')) if (other.get('asset') === path) other.trigger('tb:redraw');
    applyCanvasCss();
  });
  // Loading the page fires its own updates; what the person does is an undo step, a placed or
  // removed block, an edited text or a change in the panes.
  editor.on('component:add component:remove rte:disable', markChanged);

  // Tiles: drag with the library's own dragging, or click to arm and click on the page to place.
  // A document type offers Items and Totals only while it has items, so they are drawn again then.
  function drawTiles() {
    const tiles = tilesFor(mode, Boolean(doc?.items), typeof o.pickImage === 'function');
    for (const id of editor.BlockManager.getAll().models.map((b) => b.id)) editor.BlockManager.remove(id);
    blocksEl.replaceChildren();
    let category = '';
    for (const [cat, label, def] of tiles) {
      if (cat !== category) {
        category = cat;
        blocksEl.append(h('h4', {}, cat));
      }
      const id = `tb-${label}`;
      editor.BlockManager.add(id, { label, category: cat, content: structuredClone(def) });
      const tile = h('button', { type: 'button', class: 'tb-tile', draggable: 'true', 'data-block': label,
        ondragstart: (e) => editor.BlockManager.startDrag(editor.BlockManager.get(id), e),
        ondragend: () => editor.BlockManager.endDrag(),
        onclick: () => arm(armed?.label === label ? null : { label, def }) }, label);
      blocksEl.append(tile);
    }
  }
  drawTiles();
  function arm(next) {
    armed = next;
    for (const t of blocksEl.querySelectorAll('.tb-tile')) t.classList.toggle('on', t.dataset.block === armed?.label);
    status.replaceChildren(...(armed ? ['Click on the page where the ', h('b', {}, armed.label), ' goes. Shift-click to place more, Esc to stop.'] : []));
    dialog.classList.toggle('tb-armed', Boolean(armed));
  }
  // The place of a click: in a holder before the first block the pointer is before, else at its
  // end; on a block, before or after it by the half the pointer is in (left or right in a row,
  // upper or lower in a stack; in a grid, above it or in its left half).
  const layoutOf = (holder) => (holder.get('type') === 'inv-box' ? holder.get('dir') ?? 'row' : 'column');
  function isBefore(model, dir, x, y) {
    const r = model.getEl()?.getBoundingClientRect();
    if (!r) return false;
    if (dir === 'row') return x < r.left + r.width / 2;
    if (dir === 'grid') return y < r.top || (y <= r.bottom && x < r.left + r.width / 2);
    return y < r.top + r.height / 2;
  }
  function spotAt(el, x, y) {
    let v = el;
    while (v && !v.__gjsv) v = v.parentElement;
    const target = v?.__gjsv?.model ?? editor.getWrapper();
    const type = target.get('type');
    if (holders.has(type) || target === editor.getWrapper()) {
      const dir = layoutOf(target);
      const kids = target.components().models.filter((c) => c.getStyle().position !== 'absolute');
      const first = kids.find((c) => isBefore(c, dir, x, y));
      return { parent: target, at: first ? first.index() : target.components().length };
    }
    const parent = target.parent() ?? editor.getWrapper();
    return { parent, at: target.index() + (isBefore(target, layoutOf(parent), x, y) ? 0 : 1) };
  }
  editor.on('canvas:frame:load', ({ window: win }) => {
    win.document.addEventListener('click', (e) => {
      const before = editor.getSelected();
      if (!armed) {
        // A click inside the block already selected makes the part under it the style target.
        setTimeout(() => {
          if (before && editor.getSelected() === before && before.get('type') === 'inv-block' && before.getEl()?.contains(e.target)) {
            holdTarget(ctx, before).part = partAt(before, e.target);
            redraw();
          }
        }, 0);
        return;
      }
      e.preventDefault();
      e.stopPropagation();
      const { parent, at } = spotAt(e.target, e.clientX, e.clientY);
      const made = parent.components().add(structuredClone(armed.def), { at });
      const placed = Array.isArray(made) ? made[0] : made;
      if (placed) editor.select(placed);
      if (!e.shiftKey) arm(null);
    }, true);
    win.document.addEventListener('keydown', onKey);
  });

  // After a change of the document's fields: the preview data anew, every block drawn again, the
  // selection kept; typing in a label waits for a pause.
  let hadItems = Boolean(doc?.items);
  function docChanged(redrawPane = false, typing = false) {
    markChanged();
    say('');
    clearTimeout(ctx.docTimer);
    const apply = () => {
      if (typeof o.contextFor === 'function') {
        try {
          preview = o.contextFor(structuredClone(doc)) ?? preview;
        } catch {
          // The preview keeps the data it had.
        }
      }
      const walk = (c) => {
        c.trigger('tb:redraw');
        c.components().forEach(walk);
      };
      walk(editor.getWrapper());
      if (Boolean(doc?.items) !== hadItems) {
        hadItems = Boolean(doc?.items);
        drawTiles();
      }
      if (redrawPane) redraw();
    };
    if (typing) ctx.docTimer = setTimeout(apply, 300);
    else apply();
  }

  const ctx = {
    view, mode, settings: o.settings ?? [], families: o.families ?? ['Tarnwick Sans'], accent: o.context?.colors?.accent ?? '',
    doc: () => doc, say, docChanged, bodyEditor: o.bodyEditor, confirm: (q) => state.confirm(q),
    change: (fn, redrawAfter = false) => { fn(); markChanged(); say(''); if (redrawAfter) redraw(); },
    redraw: () => redraw(),
    get page() { return page; },
    // A finished change of the Page settings is one step of the editor's undo.
    setPage: (next) => pageModel.set(cleanPage(next)),
    // The page drawn with settings being typed, without keeping them.
    previewPage: (next) => {
      const kept = page;
      page = cleanPage(next);
      editor.Devices.get('paper')?.set('width', paperWidth());
      applyCanvasCss();
      page = kept;
    },
    get customCss() { return customCss; },
    setCustomCss: (text, delay = 200) => {
      customCss = text;
      markChanged();
      clearTimeout(ctx.cssTimer);
      ctx.cssTimer = setTimeout(applyCanvasCss, delay);
    },
    editor,
    rightEl: () => rightEl,
    target: null,
    canPick: typeof o.pickImage === 'function',
    shownNow: (model) => shownNow(model, env),
    backgroundsChanged: () => applyCanvasCss(),
    pickBackground: async (model) => {
      const path = await pickInto();
      if (!path) return;
      ctx.change(() => {
        idFor(model);
        model.set('bgAsset', path);
        const style = model.getStyle();
        restyle(model, [], { 'background-size': style['background-size'] ?? 'cover', 'background-position': style['background-position'] ?? 'center', 'background-repeat': 'no-repeat' });
        applyCanvasCss();
      }, true);
    },
  };
  function redraw() {
    const sel = editor.getSelected();
    rightEl.replaceChildren(h('div', { class: 'tb-scope' },
      h('button', { type: 'button', class: `tb-tab${sel ? ' on' : ''}`, 'data-right': 'Block', disabled: !sel }, 'Block'),
      h('button', { type: 'button', class: `tb-tab${sel ? '' : ' on'}`, 'data-right': 'Template', onclick: () => editor.select(null) }, 'Template')),
    ...(sel ? blockPane(sel, ctx) : templatePane(ctx)));
  }
  editor.on('component:toggled', () => { view.blockTab = view.blockTab || 'Content'; redraw(); });
  editor.on('undo redo', () => redraw());

  function onKey(e) {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    if (armed) arm(null);
    else cancel();
  }
  dialog.addEventListener('keydown', onKey);

  function close(result) {
    clearTimeout(ctx.cssTimer);
    clearTimeout(ctx.docTimer);
    editor.destroy();
    dialog.remove();
    state.current = null;
    for (const path of Object.keys(added)) if (assetUrls[path]?.startsWith('blob:')) URL.revokeObjectURL(assetUrls[path]);
    resolve(result);
  }
  async function cancel() {
    if ((changed || editor.UndoManager.hasUndo()) && !(await state.confirm(MSG.discard))) return;
    close(null);
  }
  function save() {
    const name = nameInput.value.trim();
    if (!name) return say(MSG.noName);
    if (!editor.getWrapper().components().length) return say(MSG.noBlock);
    if (doc && unlabelled(doc) >= 0) {
      view.templateTab = 'Fields';
      editor.select(null);
      redraw();
      return say(FIELDS_MSG.noLabel);
    }
    if (doc) doc.fields = (doc.fields ?? []).map(({ new: _, ...f }) => f);
    const data = editor.getProjectData();
    const { html, css, settings } = generate({ project: data, page, settings: o.settings, document: doc ?? undefined, colors: o.colors });
    const keep = usedAssets(Object.keys(added), { html, css, customCss });
    close({
      name, html, css, customCss, page: { ...page }, pageMeta: { size: page.size, margin: marginsOf(page) }, settings,
      assets: Object.fromEntries(keep.map((p) => [p, added[p]])), project: data,
      ...(doc && { kind: 'document', document: structuredClone(doc) }),
    });
  }
}
