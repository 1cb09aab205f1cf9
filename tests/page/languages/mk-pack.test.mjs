// The Macedonian pack that comes with the app: listed, a pack as it ships (nothing in it dropped
// when it is read), and complete: every printed word, the months, the sample data, every own word
// and text default of the built-in designs, and every text of the built-in document types.
import '../shell/setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const E = globalThis.TarnwickEngine;
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const readJson = (...p) => JSON.parse(fs.readFileSync(path.join(root, ...p), 'utf8'));

const raw = readJson('ui/languages/mk.json');
const mk = E.normPack(raw);
const CYRILLIC = /[\u0400-\u04FF]/;
// Written the same way in Macedonian: the international payment codes.
const SAME_AS_ENGLISH = new Set(['iban', 'swift', 'duns']);

const { docTypePackages } = await import('../../../tools/builder-doctypes.mjs');

// The hand-written designs and the document types the build makes; the designs' block-made twins
// share their hand-written twin's text.
const designs = [
  ...fs.readdirSync(path.join(root, 'ui/templates'), { withFileTypes: true })
    .filter((e) => e.isDirectory())
    .map((e) => ({ id: `builtin:${e.name}`, meta: readJson('ui/templates', e.name, 'template.json') })),
  ...docTypePackages().map((p) => ({ id: p.id, meta: JSON.parse(p.files['template.json']) })),
];

test('the ready packs list names the Macedonian pack, and it reads back unchanged', () => {
  assert.deepEqual(readJson('ui/languages/index.json'), { languages: [{ code: 'mk', file: 'mk.json' }] });
  assert.ok(mk);
  assert.deepEqual(mk, raw, 'normPack keeps every key the file has');
  assert.deepEqual([mk.code, mk.name, mk.english, mk.author], ['mk', 'Македонски', 'Macedonian', 'Tarnwick']);
});

test('every printed word is translated into Cyrillic', () => {
  const missing = Object.keys(E.WORDS).filter((k) => !mk.words[k]);
  assert.deepEqual(missing, []);
  const notCyrillic = Object.entries(mk.words).filter(([k, v]) => !SAME_AS_ENGLISH.has(k) && !CYRILLIC.test(v));
  assert.deepEqual(notCyrillic, []);
  assert.equal(mk.words.pageOf, 'Страна {n} од {N}', 'the page placeholders stay');
});

test('dates are day.month.year with the twelve month names', () => {
  assert.equal(mk.date.months.length, 12);
  assert.equal(E.fmtDateIn('2026-09-28', mk), '28.09.2026');
  assert.equal(E.fmtDateIn('2026-09-28', { ...mk, date: { ...mk.date, style: 'long' } }), '28 септември 2026');
});

test('the sample data has a person, a client and two items', () => {
  assert.deepEqual(Object.keys(mk.sample.person).sort(), ['city', 'idNo', 'name', 'position', 'postalCode', 'street']);
  assert.deepEqual(Object.keys(mk.sample.client).sort(), ['city', 'name', 'postalCode', 'street']);
  assert.equal(mk.sample.items.length, 2);
});

test('every own word and text default of the built-in templates is translated', () => {
  const missing = [];
  for (const { id, meta } of designs) {
    const t = mk.templates[id] ?? {};
    for (const key of Object.keys(meta.words ?? {})) {
      if (!t.words?.[key] || !CYRILLIC.test(t.words[key])) missing.push(`${id} word ${key}`);
    }
    for (const s of meta.settings ?? []) {
      if (s.type === 'text' && s.default && !CYRILLIC.test(t.settings?.[s.id]?.default ?? '')) missing.push(`${id} setting ${s.id}`);
    }
    const doc = meta.kind === 'document' ? meta.document ?? {} : null;
    if (!doc) continue;
    const english = { name: meta.name, title: doc.title, description: meta.description, body: doc.body };
    for (const [key, en] of Object.entries(english)) {
      if (en && !CYRILLIC.test(t[key] ?? '')) missing.push(`${id} ${key}`);
    }
    if (doc.numberFormat && !t.numberFormat) missing.push(`${id} numberFormat`);
    for (const f of doc.fields ?? []) {
      const tf = t.fields?.[f.id] ?? {};
      if (!CYRILLIC.test(tf.label ?? '')) missing.push(`${id} field ${f.id} label`);
      if (f.hint && !CYRILLIC.test(tf.hint ?? '')) missing.push(`${id} field ${f.id} hint`);
      if (f.options && tf.options?.length !== f.options.length) missing.push(`${id} field ${f.id} options`);
      if (typeof f.default === 'string' && f.default && f.type !== 'amount' && f.type !== 'number' && !tf.default) {
        missing.push(`${id} field ${f.id} default`);
      }
    }
  }
  assert.deepEqual(missing, []);
});

test('the pack names only templates that come with the app, and covers the nine document types', () => {
  const ids = new Set(designs.map((d) => d.id));
  assert.deepEqual(Object.keys(mk.templates).filter((id) => !ids.has(id)), []);
  assert.equal(designs.filter((d) => d.meta.kind === 'document').length, 9);
});

test('translated standard texts keep every placeholder of the English ones, and choices keep their count', () => {
  const placeholders = (text) => [...String(text ?? '').matchAll(/\{\{[^}]+\}\}/g)].map((m) => m[0]).sort();
  const differ = [];
  for (const { id, meta } of designs.filter((d) => d.meta.kind === 'document')) {
    const t = mk.templates[id];
    if (JSON.stringify(placeholders(t.body)) !== JSON.stringify(placeholders(meta.document.body))) differ.push(`${id} body`);
    const numbered = (f) => (f.match(/\{n\}|\{yyyy\}/g) ?? []).sort().join();
    if (meta.document.numberFormat && numbered(t.numberFormat) !== numbered(meta.document.numberFormat)) differ.push(`${id} numberFormat`);
    for (const f of meta.document.fields) {
      const tf = t.fields?.[f.id];
      if (f.options && tf?.default && !tf.options.includes(tf.default)) differ.push(`${id} field ${f.id}: the default is no choice`);
    }
  }
  assert.deepEqual(differ, []);
});
