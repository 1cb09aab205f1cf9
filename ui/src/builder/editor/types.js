// The builder's component kinds on the canvas: a ready-made block draws its code filled with the
// preview data (its own markup is never edited on the canvas), a container holds what is dropped
// into it, and an image shows the template's picture at the builder's own URL.
import { blockCode } from '../model/block-code.js';
import { KINDS } from '../model/kinds.js';
import { FIELDS, docValues, fieldCode } from '../model/values.js';
import { h } from './dom.js';

const PLACEHOLDER = /\{\{/;

/** A Text's own markup filled with the preview data, or null when it holds no placeholder. */
export function filledText(inner, env) {
  if (!PLACEHOLDER.test(inner)) return null;
  try {
    return env.fill(inner, env.context()).html;
  } catch {
    return null;
  }
}

// "+ Value…" in the text toolbar: a list of the values, the choice typed in at the caret.
function valueMenu(rte, action, env) {
  document.querySelector('.tb-values')?.remove();
  const groups = env.mode === 'document' ? docValues(env.doc()) : FIELDS;
  const r = action.btn?.getBoundingClientRect();
  const frame = rte.doc.defaultView.frameElement?.getBoundingClientRect() ?? { left: 0, top: 0 };
  const menu = h('select', { class: 'tb-values', size: 12, 'aria-label': 'Value',
    style: `position:fixed;z-index:10000;left:${Math.round(frame.left + (r?.left ?? 0))}px;top:${Math.round(frame.top + (r?.bottom ?? 0) + 2)}px`,
    onchange: (e) => {
      const code = fieldCode(e.target.value);
      menu.remove();
      if (code) rte.insertHTML(code);
    },
    onkeydown: (e) => { if (e.key === 'Escape') { e.stopPropagation(); menu.remove(); } },
    onblur: () => setTimeout(() => menu.remove(), 150) },
  groups.map(([label, list]) => h('optgroup', { label }, list.map(([value, name]) => h('option', { value }, name)))));
  document.body.append(menu);
  menu.focus();
}

/** Whether the preview data meet a component's condition ({{#if}} filled and compared with 1). */
export function shownNow(model, env) {
  const cond = model.get('showIf');
  if (typeof cond !== 'string' || !cond) return true;
  let met = false;
  try {
    met = env.fill(`{{#if ${cond}}}1{{/if}}`, env.context()).html === '1';
  } catch {
    met = false;
  }
  const not = model.get('showNot') === true || model.get('showNot') === 'yes';
  return not ? !met : met;
}

/** The filled markup of a block, or a dashed note when the preview data give nothing. */
export function blockPreview(props, env) {
  const kind = props.kind;
  const name = KINDS[kind]?.label ?? 'Block';
  let html = '';
  try {
    html = env.fill(blockCode(kind, props, env.doc()), env.context()).html;
  } catch {
    html = '';
  }
  if (html.replace(/<[^>]*>/g, '').trim() || /<(img|svg|hr)\b/i.test(html)) return html;
  return `<div class="tb-note">${name} (shown when the ${env.mode} has it)</div>`;
}

export function registerTypes(editor, env) {
  const dc = editor.DomComponents;
  // The text toolbar exists once the editor has drawn itself.
  editor.on('load', () => editor.RichTextEditor.add('tb-value', {
    icon: '+ Value…',
    attributes: { title: 'Put in a value', 'data-tb': 'value' },
    result: (rte, action) => valueMenu(rte, action, env),
  }));

  // A Text with placeholders shows them filled, until it is double-clicked for editing.
  const textView = dc.getType('text').view.prototype;
  const showFilled = (view) => {
    if (view.rteEnabled || view.model.get('type') !== 'text') return;
    const filled = filledText(view.model.getInnerHTML(), env);
    if (filled === null) return;
    view.el.innerHTML = filled;
    view.tbFilled = true;
  };
  dc.addType('text', {
    view: {
      onRender() {
        showFilled(this);
      },
      async onActive(ev) {
        if (this.tbFilled) {
          this.tbFilled = false;
          this.el.innerHTML = '';
          this.renderChildren();
        }
        return textView.onActive.call(this, ev);
      },
    },
  });
  editor.on('rte:disable', (view) => setTimeout(() => showFilled(view), 0));
  const faded = (view) => view.el.classList.toggle('tb-faded', !shownNow(view.model, env));

  dc.addType('inv-block', {
    isComponent: () => false,
    model: {
      defaults: { tagName: 'section', droppable: false, editable: false, layerable: true, highlightable: true },
      init() {
        const kind = this.get('kind');
        if (kind === 'footer') this.set('tagName', 'footer');
        this.set('name', KINDS[kind]?.label ?? 'Block', { silent: true });
      },
    },
    view: {
      init() {
        this.listenTo(this.model, 'tb:redraw', this.render);
      },
      onRender({ el, model }) {
        el.innerHTML = blockPreview(model.toJSON(), env);
        faded(this);
      },
    },
  });

  dc.addType('inv-box', {
    isComponent: () => false,
    model: {
      defaults: { tagName: 'div', droppable: true, layerable: true },
      init() {
        if (this.get('area') === 'footer') this.set('tagName', 'footer');
        this.set('name', this.get('name') || 'Container', { silent: true });
      },
    },
    view: {
      init() {
        this.listenTo(this.model, 'tb:redraw', () => faded(this));
      },
      onRender() {
        faded(this);
      },
    },
  });

  dc.addType('inv-image', {
    isComponent: () => false,
    model: {
      defaults: { tagName: 'img', droppable: false, editable: false, void: true },
      init() {
        this.set('name', this.get('name') || 'Image', { silent: true });
      },
    },
    view: {
      init() {
        this.listenTo(this.model, 'tb:redraw', this.render);
      },
      onRender({ el, model }) {
        const url = env.assetUrl(model.get('asset'));
        if (url) el.setAttribute('src', url);
        else el.removeAttribute('src');
        el.setAttribute('alt', '');
      },
    },
  });
}
