// Template › Fields, in document mode: the document's title, number format and items, the fields a
// document of the type asks for, and its standard text. Every finished change makes the preview
// data anew, so the blocks on the page show the fields as they are now.
import { FIELD_KINDS, idFor, withDefault, withKind } from '../model/field-ids.js';
import { field, h } from './dom.js';

export const FIELDS_MSG = Object.freeze({
  noLabel: 'Every field needs a label (Template › Fields).',
  remove: (label) => `Remove the field "${label}"? Pieces and text that show it will show nothing.`,
});

/** The index of the first field without a label, or -1. */
export const unlabelled = (doc) => (Array.isArray(doc?.fields) ? doc.fields.findIndex((f) => !String(f.label ?? '').trim()) : -1);

/** A new field: a short text with a unique id and no label yet. */
const newField = (fields) => ({ id: idFor('', fields.map((f) => f.id)), type: 'text', label: '', new: true });

const others = (fields, f) => fields.filter((x) => x !== f).map((x) => x.id);

/**
 * The Fields tab.
 * @param {object} ctx the editor's context: doc() the edited DocumentTypeMeta, docChanged(redrawPane)
 *   after a change, confirm(question), bodyEditor (host, {html, fields, onChange}) or none
 */
export function fieldsTab(ctx) {
  const doc = ctx.doc();
  doc.fields = Array.isArray(doc.fields) ? doc.fields : [];
  const fields = doc.fields;
  const set = (fn, redrawPane = false) => { fn(); ctx.docChanged(redrawPane); };
  const check = (label, value, onchange, attrs = {}) =>
    h('label', { class: 'tb-check' }, h('input', { type: 'checkbox', checked: value, onchange: (e) => onchange(e.target.checked), ...attrs }), label);

  const head = [
    h('h4', {}, 'The document'),
    field('Title', h('input', { type: 'text', value: doc.title ?? '', maxlength: 200, 'data-doc': 'title', onchange: (e) => set(() => { doc.title = e.target.value; }) }),
      'what a new document is called; a language pack can translate it'),
    field('Number format', h('input', { type: 'text', value: doc.numberFormat ?? '', maxlength: 60, placeholder: 'e.g. C-{n}/{yyyy}', 'data-doc': 'numberFormat',
      onchange: (e) => set(() => { doc.numberFormat = e.target.value.trim(); }) }), '{n} counts up, {yyyy} the year; empty: no numbers'),
    check('Items with prices or quantities (quotes, delivery notes)', Boolean(doc.items), (on) => set(() => {
      if (on) doc.items = true;
      else delete doc.items;
    }, true), { 'data-doc': 'items' }),
  ];

  const box = (f, i) => {
    const code = h('code', { class: 'tb-code-name' }, `fields.${f.id}`);
    const label = h('input', { type: 'text', value: f.label ?? '', maxlength: 80, 'data-field': 'label',
      oninput: (e) => {
        f.label = e.target.value;
        if (f.new) f.id = idFor(f.label, others(fields, f));
        code.textContent = `fields.${f.id}`;
        ctx.docChanged(false, true);
      },
      onchange: () => ctx.docChanged(false) });
    const kind = h('select', { 'data-field': 'type', onchange: (e) => set(() => { fields[i] = withKind(f, e.target.value); }, true) },
      FIELD_KINDS.map(([v, l]) => h('option', { value: v, ...(v === f.type && { selected: true }) }, l)));
    const parts = [field('Label', label), field('Kind', kind)];
    if (f.type === 'choice') {
      const area = h('textarea', { rows: 3, 'data-field': 'options', onchange: (e) => set(() => {
        const options = e.target.value.split('\n').map((o) => o.trim()).filter(Boolean);
        f.options = options.length ? options : ['Yes', 'No'];
      }, true) });
      area.value = (f.options ?? []).join('\n');
      parts.push(field('Choices', area, 'one per line'));
    }
    if (f.type !== 'person' && f.type !== 'client') {
      parts.push(field('Filled in with', h('input', { type: { amount: 'number', number: 'number', date: 'date' }[f.type] ?? 'text', value: f.default ?? '', 'data-field': 'default',
        onchange: (e) => set(() => { fields[i] = withDefault(f, e.target.value); }) })));
    }
    parts.push(field('Hint', h('input', { type: 'text', value: f.hint ?? '', maxlength: 160, 'data-field': 'hint', onchange: (e) => set(() => {
      if (e.target.value.trim()) f.hint = e.target.value;
      else delete f.hint;
    }) })));
    const move = (by) => set(() => {
      const j = i + by;
      if (j < 0 || j >= fields.length) return;
      [fields[i], fields[j]] = [fields[j], fields[i]];
    }, true);
    parts.push(h('div', { class: 'tb-row' },
      check('Needed', Boolean(f.required), (on) => set(() => {
        if (on) f.required = true;
        else delete f.required;
      }), { 'data-field': 'required' }),
      code,
      h('span', { class: 'tb-grow' }),
      h('button', { type: 'button', class: 'tb-btn', title: 'Up', 'aria-label': 'Move up', disabled: i === 0, onclick: () => move(-1) }, '↑'),
      h('button', { type: 'button', class: 'tb-btn', title: 'Down', 'aria-label': 'Move down', disabled: i === fields.length - 1, onclick: () => move(1) }, '↓'),
      h('button', { type: 'button', class: 'tb-btn', 'data-field': 'remove', onclick: async () => {
        if (!(await ctx.confirm(FIELDS_MSG.remove(f.label || f.id)))) return;
        set(() => { fields.splice(fields.indexOf(f), 1); }, true);
      } }, 'Remove')));
    return h('div', { class: 'tb-fieldbox', 'data-field-id': f.id }, parts);
  };

  const add = h('button', { type: 'button', class: 'tb-btn', 'data-doc': 'add-field', onclick: () => {
    fields.push(newField(fields));
    ctx.docChanged(true);
    const boxes = document.querySelectorAll('.tb-fieldbox input[data-field="label"]');
    boxes[boxes.length - 1]?.focus();
  } }, '+ Add a field');

  const bodyHost = h('div', { class: 'tb-bodyed' });
  if (typeof ctx.bodyEditor === 'function') {
    ctx.bodyEditor(bodyHost, { html: doc.body ?? '', fields: structuredClone(fields), onChange: (html) => { doc.body = html; ctx.docChanged(false); } });
  } else {
    const area = h('textarea', { class: 'tb-code', 'data-doc': 'body', onchange: (e) => set(() => { doc.body = e.target.value; }) });
    area.value = doc.body ?? '';
    bodyHost.append(area);
  }

  return [
    ...head,
    h('h4', {}, 'Fields'),
    h('p', { class: 'tb-hint' }, 'what a document of this type asks for'),
    ...fields.map(box),
    add,
    h('h4', {}, 'Standard text'),
    h('p', { class: 'tb-hint' }, 'each new document starts with it; fields show as grey chips'),
    bodyHost,
  ];
}
