// Document types as the page sees them: the library's types, the type of a document, a type's text
// in a language, the language new documents start in, and the language picker and note the
// document screens share.
import { E, T } from '../modules.js';
import { html, raw } from '../rules/html.js';
import { SAMPLE_CLIENT, SAMPLE_PERSON, previewDocument } from '../rules/builder-rules.js';
import { untranslatedText } from '../rules/doc-types.js';
import { today } from '../rules/helpers.js';
import { isDocTpl } from './previews.js';
import { may } from './rights.js';
import { S } from '../state.js';

/** Where the language of new documents and type previews is kept on this computer. */
export const DOC_LANG_KEY = 'tarnwick.doclang';

const typeMeta = (t) => t?.meta?.document ?? {};
const typeName = (t) => typeMeta(t).type || t?.meta?.name || '';

/** The library's document types, sorted by type name (else template name) as the locale sorts. */
export const docTypes = () => S.templates.filter(isDocTpl).sort((a, b) => typeName(a).localeCompare(typeName(b)));

/** The type a document is made from, or null when it is gone. */
export const docTypeOf = (doc) => S.templates.find((t) => t.id === doc?.typeId && isDocTpl(t)) ?? null;

/** A document's language, else its type's, else English. */
export const docLangOf = (doc) => E.normLang(doc?.language) || E.normLang(typeMeta(docTypeOf(doc)).language) || 'en';

/** A type's DocumentTypeMeta in a language (default: the type's own). */
export const typeIn = (type, lang) => T.docMetaIn(typeMeta(type), type?.id ?? '', lang || typeMeta(type).language || 'en');

/** Whether a type has text in lang: no language, its own, or one whose pack translates it. */
export const typeHas = (type, lang) => !lang || lang === (typeMeta(type).language || 'en') || Boolean(E.packTemplate(lang, type?.id ?? ''));

function stored() {
  try {
    return globalThis.localStorage?.getItem(DOC_LANG_KEY) ?? '';
  } catch {
    return '';
  }
}

/** The language of new documents and type previews: the stored one while its pack is added, else English. */
export function prefLang() {
  const code = stored();
  return code && E.pack(code) ? code : 'en';
}

/** Keeps the language of new documents; anything that is not a language code keeps English. */
export function setDocLang(code) {
  const value = typeof code === 'string' && E.LANG_RE.test(code) ? code : 'en';
  try {
    globalThis.localStorage?.setItem(DOC_LANG_KEY, value);
  } catch {
    // Without storage the choice lasts until the page is reloaded: prefLang falls back to English.
  }
  return value;
}

/** A select of English and the added languages. */
export function langPick(id, current, label) {
  return html`<select id="${id}" aria-label="${label}">${E.languages().map((l) =>
    html`<option value="${l.code}"${l.code === current ? raw(' selected') : ''}>${l.name}</option>`)}</select>`;
}

// Whether the app's ready pack of a language has type texts the added pack lacks (of one type when
// typeId is given).
function readyAdds(code, typeId) {
  const ready = (S.readyPacks ?? []).find((p) => p?.code === code);
  const added = E.pack(code);
  if (!ready || !added) return false;
  const readyTexts = ready.templates ?? {};
  const ids = typeId ? [typeId].filter((id) => Object.hasOwn(readyTexts, id)) : Object.keys(readyTexts);
  return ids.some((id) => !Object.hasOwn(added.templates ?? {}, id));
}

/**
 * The offer to update an added language from the app's ready pack when that has type texts the
 * added one lacks (of one type when typeId is given); '' when there is none or the user may not.
 */
export function fillOffer(lang, typeId) {
  if (!readyAdds(lang, typeId) || !may('manageTemplates')) return '';
  const name = E.langName(lang);
  return html`The app comes with more ${name}: <button type="button" class="btn small" data-act="lang-fill" data-v="${lang}">Update ${name}</button>`;
}

/** The note about n types without text in lang, with the way to get their text; '' when none. */
export function untranslatedNote(lang, n) {
  const start = untranslatedText(lang, n, E.langName(lang));
  if (!start) return '';
  return html`<p class="note info" id="dt-untranslated">${start}${fillOffer(lang) || 'Translate them on the Languages page.'}</p>`;
}

/**
 * A made-up document of a type for previews, in lang (else the language new documents start in,
 * when the type has text in it): every field filled, numbered as the first of its format.
 */
export function previewDocOf(type, issuer, lang = prefLang()) {
  const meta = typeIn(type, typeHas(type, lang) ? lang : '');
  const iss = issuer ?? {};
  const doc = previewDocument(meta, {
    typeId: type?.id ?? '', day: today(), person: SAMPLE_PERSON, client: S.clients[0] ?? SAMPLE_CLIENT, place: iss.city || SAMPLE_PERSON.city,
  });
  doc.language = meta.language;
  if (meta.numberFormat) doc.number = E.nextDocNumber([], iss, doc.typeId, meta.numberFormat, doc.date);
  return doc;
}
