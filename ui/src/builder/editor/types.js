// The builder's component kinds on the canvas: a ready-made block draws its code filled with the
// preview data (its own markup is never edited on the canvas), a container holds what is dropped
// into it, and an image shows the template's picture at the builder's own URL.
import { blockCode } from '../model/block-code.js';
import { KINDS } from '../model/kinds.js';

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
