// What the page decides around the template builder, without the page: versions, names, the
// files changed outside the builder, and the package a builder result becomes.

export const NAME_SUFFIX = ' (blocks)';

/**
 * The version of a template saved again: "a.b" gives "a.(b+1)"; otherwise a version whose last
 * part is a whole number gets that part raised ("2" → "3", "2.0.1" → "2.0.2"), so a version never
 * goes backwards; only a version without a number becomes "1.0".
 */
export function bumpVersion(version) {
  const v = String(version ?? '').trim();
  const m = /^(.*?)(\d+)$/.exec(v);
  if (!m || (m[1] !== '' && !/[.\-_ ]$/.test(m[1]))) return '1.0';
  return m[1] + String(BigInt(m[2]) + 1n);
}

/** The name of the user's copy of a template: without a trailing " (blocks)", then " (mine)". */
export const copyName = (name) => `${String(name ?? '').replace(/ \(blocks\)$/, '')} (mine)`;

/**
 * The files of the user's own builder template that were changed outside the builder: the page
 * file when, without the note, it differs from builder.json's html, and style.css when builder.json
 * holds a css text that differs from it.
 */
export function changedOutside(files, entry, record, builtCode) {
  const out = [];
  if (typeof files[entry] === 'string' && builtCode(files[entry]) !== record.html) out.push(entry);
  if (typeof record.css === 'string' && typeof files['style.css'] === 'string' && files['style.css'] !== record.css) out.push('style.css');
  return out;
}

/** The question asked before opening a template whose files were changed outside the builder. */
export const changedQuestion = (names, name) => `${names.join(' and ')} of ${name} ${names.length === 1 ? 'was' : 'were'} changed`;
export const CHANGED_BODY = 'Those changes are not in the builder. Saving from the builder replaces them. CSS of your own is safe in custom.css.';

/**
 * The Page settings of a template saved before the builder had them: its paper size, and its
 * margin when that is one number of millimetres.
 */
export function pageOfMeta(meta) {
  const m = /^\s*(\d+(?:\.\d+)?)\s*mm\s*$/.exec(String(meta?.page?.margin ?? ''));
  return { size: meta?.page?.size === 'Letter' ? 'Letter' : 'A4', ...(m && { margin: Number(m[1]) }) };
}

/**
 * The description of the template a builder result is saved as.
 * @param {object} result the builder's result
 * @param {{source: object|null, own: boolean, normMeta: Function}} opts the template opened (null
 *   for a new one), whether it is the user's own (saved in place) or a copy, the normaliser
 */
export function resultMeta(result, { source, own, normMeta }) {
  const old = source ? normMeta(source.meta) : null;
  let meta;
  if (!old) meta = { description: result.kind === 'document' ? 'Made with the document type builder.' : 'Made with the template builder.', author: '' };
  else if (own) meta = { ...old };
  else meta = { ...old, author: '', forkedFrom: { id: source.id, name: old.name, version: old.version } };
  const oldSettings = (old?.settings ?? []).filter((s) => s.type !== 'image');
  Object.assign(meta, {
    name: result.name,
    version: own && old ? bumpVersion(old.version) : '1.0',
    entry: old?.entry ?? (result.kind === 'document' ? 'document.html' : 'invoice.html'),
    styles: ['style.css', 'custom.css'],
    page: result.pageMeta,
    settings: [...oldSettings, ...(result.settings ?? [])],
  });
  if (result.kind === 'document') {
    meta.kind = 'document';
    meta.document = { ...result.document, type: result.name, language: old?.document?.language || 'en', ...(old?.document?.group && { group: old.document.group }) };
  }
  return normMeta(meta);
}

/**
 * The files of the package: the template's own files, over them the page file (with the note),
 * style.css, custom.css, template.json, builder.json, then the images the builder added.
 */
export function resultFiles(result, meta, { source, note, builderJson, metaJson }) {
  return {
    ...(source?.files ?? {}),
    [meta.entry]: note + result.html,
    'style.css': result.css,
    'custom.css': result.customCss,
    'template.json': metaJson(meta),
    'builder.json': builderJson({ project: result.project, html: result.html, css: result.css, page: result.page }),
    ...(result.assets ?? {}),
  };
}

/** What a new document type starts from. */
export const NEW_DOC = Object.freeze({
  type: 'New document type', language: 'en', title: 'DOCUMENT', numberFormat: '',
  fields: Object.freeze([Object.freeze({ id: 'recipient', type: 'client', label: 'Recipient', required: true })]),
  body: '<p>Write the standard text here.</p>',
});

/** The made-up person and client of document type previews. */
export const SAMPLE_PERSON = Object.freeze({ name: 'Alex Morgan', position: 'Project manager', idNo: '0123456', street: '14 Elm Street', postalCode: 'AB1 2CD', city: 'Springfield' });
export const SAMPLE_CLIENT = Object.freeze({ name: 'Harbour Supplies Ltd', street: '2 Quay Road', postalCode: 'ZX9 8YW', city: 'Port Town' });

/**
 * A made-up document of a type for the builder's preview: every field filled after its kind
 * (the given person and client for person and client fields), two item lines for types with items.
 * @param {object} meta the type's DocumentTypeMeta
 * @param {{typeId: string, day: string, person: object, client: object, place: string}} sample
 */
export function previewDocument(meta, { typeId, day, person, client, place }) {
  const fields = {};
  for (const f of meta?.fields ?? []) {
    const has = Object.hasOwn(f, 'default');
    fields[f.id] = {
      person: { kind: 'person', ref: 'sample', snap: person },
      client: { kind: 'client', ref: 'sample', snap: client },
      date: day,
      amount: has ? f.default : 1500,
      number: has ? f.default : 3,
      choice: has ? f.default : f.options?.[0] ?? '',
    }[f.type] ?? (has ? f.default : f.label);
  }
  const doc = { id: 'sample', typeId, status: 'final', date: day, place, number: meta?.numberFormat ? 'No. 1' : '', fields, currency: 'EUR', taxRate: 20 };
  if (meta?.items) doc.items = [{ desc: 'Consulting, hours', qty: 40, rate: 85 }, { desc: 'Travel costs', qty: 1, rate: 250 }];
  return doc;
}
