// The standard-text editor of the builder's Fields tab: a small toolbar and an editable area in
// which every placeholder shows as a grey chip that cannot be edited inside. The text it gives
// back is the stored body form, the chips written as {{path}} again.
import { Icons, T } from '../../modules.js';

/** An element with attributes (on… functions become listeners) and children. */
function h(tag, attrs = {}, ...kids) {
  const el = document.createElement(tag);
  for (const [name, value] of Object.entries(attrs)) {
    if (name.startsWith('on') && typeof value === 'function') el.addEventListener(name.slice(2), value);
    else el.setAttribute(name, String(value));
  }
  el.append(...kids);
  return el;
}

const CHIP_PATH = /\{\{\s*([A-Za-z][\w.]*)\s*\}\}/g;

/** Labels of the document's own values. */
const OWN_LABELS = Object.freeze({
  'document.place': 'Place', 'document.dateText': 'Date', 'document.number': 'Number', 'document.title': 'Title',
  'issuer.name': 'Our name', 'issuer.address': 'Our address',
});
const PART_LABELS = Object.freeze({ name: 'name', position: 'position', idNo: 'personal no.', address: 'address' });

/** A chip's label: the document's own values by name, a field by its label (and part), else the path. */
export function chipLabel(path, fields) {
  if (Object.hasOwn(OWN_LABELS, path)) return OWN_LABELS[path];
  const m = /^fields\.([A-Za-z][\w-]*)(?:\.(\w+))?$/.exec(path);
  const f = m && fields.find((x) => x.id === m[1]);
  if (!f) return path;
  const label = f.label || f.id;
  if (!m[2]) return label;
  return Object.hasOwn(PART_LABELS, m[2]) ? `${label} · ${PART_LABELS[m[2]]}` : path;
}

/** What "+ Field" offers: [path, label] for each field (persons and clients by part), then the document's own values. */
export function insertable(fields) {
  const out = [];
  for (const f of fields) {
    const parts = f.type === 'person' ? ['name', 'position', 'idNo', 'address'] : f.type === 'client' ? ['name', 'address'] : null;
    if (parts) for (const p of parts) out.push([`fields.${f.id}.${p}`, chipLabel(`fields.${f.id}.${p}`, fields)]);
    else out.push([`fields.${f.id}`, chipLabel(`fields.${f.id}`, fields)]);
  }
  for (const p of ['document.place', 'document.dateText', 'document.number', 'issuer.name', 'issuer.address']) out.push([p, OWN_LABELS[p]]);
  return out;
}

const esc = (s) => String(s).replace(/[&<>"]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' })[c]);
const chipHtml = (path, fields) => `<span class="fchip" contenteditable="false" data-ph="${esc(path)}">${esc(chipLabel(path, fields))}</span>`;

/** The stored body as the editor shows it: tidied, each placeholder a chip. */
export const bodyForEditor = (html, fields) => T.cleanBody(html).replace(CHIP_PATH, (_, path) => chipHtml(path, fields));

/** The editor's content as the stored body: chips as {{path}}, tidied. */
export function bodyFromEditor(area) {
  const copy = area.cloneNode(true);
  for (const chip of copy.querySelectorAll('.fchip[data-ph]')) chip.replaceWith(`{{${chip.dataset.ph}}}`);
  return T.cleanBody(copy.innerHTML);
}

const TOOLS = [
  ['Heading', 'heading-2', ['formatBlock', 'h2']],
  ['Paragraph', 'pilcrow', ['formatBlock', 'p']],
  ['Bold', 'bold', ['bold']],
  ['Italic', 'italic', ['italic']],
  ['Numbered clauses', 'list-ordered', ['insertOrderedList']],
  ['Bullet list', 'list', ['insertUnorderedList']],
  ['Centre', 'align-center', ['justifyCenter']],
  ['Justify', 'align-justify', ['justifyFull']],
];

/**
 * Mounts the editor in host.
 * @param {Element} host
 * @param {{html: string, fields: object[], onChange: (html: string) => void}} opts
 */
export function mountBodyEditor(host, { html, fields = [], onChange }) {
  const area = h('div', { class: 'doc-body-ed bodyed-area', contenteditable: 'true', role: 'textbox', 'aria-multiline': 'true', 'aria-label': 'Standard text', spellcheck: 'true' });
  area.innerHTML = bodyForEditor(html, fields);
  const give = () => onChange?.(bodyFromEditor(area));
  area.addEventListener('input', give);
  // Keys typed here are the text's, not the builder's (Delete, Backspace, Escape).
  area.addEventListener('keydown', (e) => { if (e.key !== 'Escape') e.stopPropagation(); });
  const tools = TOOLS.map(([label, , [cmd, arg]]) => h('button', {
    type: 'button', class: 'tb-btn', title: label, 'aria-label': label, 'data-body': cmd + (arg ? `-${arg}` : ''),
    onmousedown: (e) => e.preventDefault(),
    onclick: () => {
      area.focus();
      document.execCommand(cmd, false, arg ? `<${arg}>` : undefined);
      give();
    },
  }, label));
  // Each button shows its icon; its name stays as its title and label.
  tools.forEach((b, i) => {
    const svg = Icons?.svg?.(TOOLS[i][1]);
    if (svg) b.innerHTML = svg;
  });
  const pick = h('select', { 'aria-label': '+ Field', 'data-body': 'field', onchange: () => {
    const path = pick.value;
    pick.value = '';
    if (!path) return;
    insertChip(area, path, fields);
    give();
  } }, h('option', { value: '' }, '+ Field'), ...insertable(fields).map(([p, l]) => h('option', { value: p }, l)));
  host.replaceChildren(h('div', { class: 'bodyed' }, h('div', { class: 'doc-tools bodyed-tools', role: 'toolbar', 'aria-label': 'Text' }, ...tools, pick), area));
  return { area, give };
}

/** Puts a chip and a space at the caret, or at the end when the caret is outside the area; the caret goes after the space. */
function insertChip(area, path, fields) {
  const tpl = document.createElement('template');
  tpl.innerHTML = chipHtml(path, fields);
  const chip = tpl.content.firstChild;
  const space = document.createTextNode('\u00a0');
  const sel = globalThis.getSelection?.();
  let range = sel && sel.rangeCount ? sel.getRangeAt(0) : null;
  if (!range || !area.contains(range.commonAncestorContainer)) {
    range = document.createRange();
    const last = area.lastElementChild && /^(P|H2|H3|DIV|LI)$/.test(area.lastElementChild.tagName) ? area.lastElementChild : area;
    range.selectNodeContents(last);
    range.collapse(false);
  }
  range.deleteContents();
  range.insertNode(space);
  range.insertNode(chip);
  range.setStartAfter(space);
  range.collapse(true);
  sel?.removeAllRanges();
  sel?.addRange(range);
}
