import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import vm from 'node:vm';
import { parseHtml, walk, textOf, isInside } from './html.mjs';

const HTML = fs.readFileSync(new URL('../../../ui/index.html', import.meta.url), 'utf8');
const doc = parseHtml(HTML);
const all = [...walk(doc)];
const byId = (id) => all.filter((el) => el.attrs.id === id);
const one = (id) => byId(id)[0];
const head = all.find((el) => el.tag === 'head');
const body = all.find((el) => el.tag === 'body');

// [id, tag, attributes that must be there exactly (class: the classes it must carry), inside id]
// An element not marked hidden here must not carry the attribute.
const STATIC = [
  ['side', 'aside', { class: 'side' }],
  ['brand-mark', 'span', {}, 'side'],
  ['brand-co', 'small', {}, 'side'],
  ['scope-wrap', 'label', { class: 'scope', hidden: '' }, 'side'],
  ['scope', 'select', { 'aria-label': 'Show invoices from' }, 'scope-wrap'],
  ['new-invoice', 'button', { class: 'btn primary', 'data-act': 'invoice-new', title: 'New invoice' }, 'side'],
  ['nav', 'nav', { class: 'nav', 'aria-label': 'Sections' }, 'side'],
  ['side-foot', 'div', { class: 'side-foot' }, 'side'],
  ['tabs', 'div', { class: 'wtabs', hidden: '', role: 'tablist', 'aria-label': 'Open invoices and issuers' }],
  ['app', 'main', {}],
  ['dlg', 'dialog', {}],
  ['cmenu', 'div', { class: 'cmenu', hidden: '', role: 'menu' }],
  ['lock', 'div', { class: 'lock', hidden: '' }],
  ['toast', 'div', { class: 'toast', role: 'status', 'aria-live': 'polite', popover: 'manual' }],
];

for (const [id, tag, attrs, parentId] of STATIC) {
  test(`#${id} is one ${tag} with its attributes`, () => {
    assert.equal(byId(id).length, 1, `ids are unique: #${id}`);
    const el = one(id);
    assert.equal(el.tag, tag);
    for (const [name, want] of Object.entries(attrs)) {
      if (name === 'class') {
        const classes = (el.attrs.class ?? '').split(/\s+/);
        for (const c of want.split(' ')) assert.ok(classes.includes(c), `#${id} has class ${c}`);
      } else {
        assert.equal(el.attrs[name], want, `#${id} ${name}`);
      }
    }
    if (!('hidden' in attrs)) assert.ok(!('hidden' in el.attrs), `#${id} is not hidden`);
    if (parentId) assert.ok(isInside(el, one(parentId)), `#${id} sits inside #${parentId}`);
  });
}

test('the work column holds the tab bar above main', () => {
  const work = all.find((el) => el.tag === 'div' && el.attrs.class?.split(/\s+/).includes('work'));
  assert.ok(work, 'div.work exists');
  assert.equal(work.parent, body);
  assert.deepEqual(work.children.map((el) => el.attrs.id), ['tabs', 'app']);
});

test('the brand line reads Tarnwick before the issuer name', () => {
  const brand = one('brand-co').parent;
  assert.match(textOf(brand), /^\s*Tarnwick\s*$/);
  assert.ok(isInside(one('brand-mark'), brand.parent));
});

test('the New invoice button shows a plus of two strokes of width 2.4 and its label', () => {
  const button = one('new-invoice');
  const plus = [...walk(button)].find((el) => el.tag === 'path');
  assert.equal(plus.attrs.d.match(/M/g).length, 2);
  assert.equal(plus.attrs['stroke-width'], '2.4');
  assert.equal(textOf(button).trim(), 'New invoice');
});

test('the head: UTF-8, device-width viewport, the title, the theme script before the style sheet', () => {
  const kids = head.children;
  assert.equal(kids.find((el) => el.tag === 'meta' && el.attrs.charset)?.attrs.charset.toLowerCase(), 'utf-8');
  const viewport = kids.find((el) => el.attrs.name === 'viewport').attrs.content;
  assert.match(viewport, /width=device-width/);
  assert.match(viewport, /initial-scale=1\b/);
  assert.equal(kids.find((el) => el.tag === 'title').text, 'Tarnwick');
  const themeAt = kids.findIndex((el) => el.tag === 'script' && el.text.includes('tarnwick.theme'));
  const cssAt = kids.findIndex((el) => el.tag === 'link' && el.attrs.rel === 'stylesheet');
  assert.ok(themeAt >= 0 && themeAt < cssAt, 'the theme is set before the style sheet loads');
  assert.equal(kids[cssAt].attrs.href, 'index.css');
});

test('scripts load in order, none deferred or inline, and the page script comes last', () => {
  const scripts = all.filter((el) => el.tag === 'script' && isInside(el, body));
  assert.deepEqual(scripts.map((s) => s.attrs.src), [
    'fflate.min.js', 'icons.js', 'engine.js', 'templates.js', 'render.js', 'index.js',
  ]);
  for (const s of scripts) {
    for (const late of ['async', 'defer', 'type']) assert.ok(!(late in s.attrs), `${s.attrs.src} has no ${late}`);
    assert.equal(s.text.trim(), '', `${s.attrs.src} carries no inline code`);
  }
});

test('main starts empty: the page script draws every view into it', () => {
  assert.equal(one('app').children.length, 0);
  assert.equal(textOf(one('app')).trim(), '');
});

// The pre-paint theme script, run against a stored value. [row, stored value or an Error, data-theme]
const THEMES = [
  ['dark stored paints dark', 'dark', 'dark'],
  ['light stored paints light', 'light', 'light'],
  ['system leaves the attribute off', 'system', undefined],
  ['nothing stored', null, undefined],
  ['an unknown value counts as system', 'purple', undefined],
  ['storage that throws is ignored', new Error('SecurityError'), undefined],
];

const themeScript = head.children.find((el) => el.tag === 'script' && el.text.includes('tarnwick.theme')).text;

for (const [row, stored, want] of THEMES) {
  test(`theme before first paint: ${row}`, () => {
    const attrs = {};
    const keys = [];
    const context = {
      localStorage: { getItem: (k) => { keys.push(k); if (stored instanceof Error) throw stored; return stored; } },
      document: { documentElement: { setAttribute: (k, v) => { attrs[k] = v; } } },
    };
    vm.runInNewContext(themeScript, context);
    assert.deepEqual(keys, ['tarnwick.theme']);
    assert.equal(attrs['data-theme'], want);
  });
}

// The head's early workspace request, run against what the bridge may be. [row, bridge, what the
// page then holds: 'the call', or nothing]
const earlyScript = head.children.find((el) => el.tag === 'script' && el.text.includes('load_data')).text;
const EARLY = [
  ['the bridge answers later: the call is kept', () => new Promise(() => {}), 'the call'],
  ['the call fails: kept, and the failure is not left unhandled', () => Promise.reject('locked: sign in first.'), 'the call'],
  ['the bridge throws: nothing kept', () => { throw new Error('gone'); }, undefined],
  ['no bridge: nothing kept', null, undefined],
];

for (const [row, invoke, want] of EARLY) {
  test(`the workspace is asked for as the page begins: ${row}`, async () => {
    const calls = [];
    let made;
    const window = invoke ? { __TARNWICK__: { invoke: (...a) => { calls.push([a[0], { ...a[1] }]); made = invoke(); return made; } } } : {};
    const unhandled = [];
    const note = (e) => unhandled.push(e);
    process.on('unhandledRejection', note);
    vm.runInNewContext(earlyScript, { window, Object });
    await new Promise((r) => setImmediate(r));
    process.off('unhandledRejection', note);
    assert.deepEqual(unhandled, []);
    if (invoke) assert.deepEqual(calls, [['load_data', {}]]);
    assert.equal(window.__tarnwickEarlyData, want ? made : undefined);
    if (want) assert.ok(delete window.__tarnwickEarlyData, 'start-up can take it out');
  });
}
