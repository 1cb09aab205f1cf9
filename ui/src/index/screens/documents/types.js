// The documents screen's view of document types: the installed types, a document's type and
// language, a type's description in a language, and the issuer a document is drawn with.
import { today } from '../../rules/helpers.js';
import { docLabel, sampleDocRecord, sampleIn, typeNameOf } from '../../rules/doc-rules.js';
import { E, T } from '../../modules.js';
import { isDocTpl } from '../../shell/previews.js';
import { issuerOf } from '../../shell/scope.js';
import { S } from '../../state.js';

/** The installed document types, sorted by type name (else template name). */
export function docTypes() {
  const name = (t) => String(t.meta?.document?.type || t.meta?.name || '');
  return S.templates.filter(isDocTpl).sort((a, b) => name(a).localeCompare(name(b)));
}

/** A document's type, or null when it is not installed. */
export const docTypeOf = (doc) => S.templates.find((t) => t.id === doc?.typeId && isDocTpl(t)) ?? null;

/** The language a document is written in: its own, else its type's, else English. */
export const docLangOf = (doc) => E.normLang(doc?.language) || docTypeOf(doc)?.meta?.document?.language || 'en';

// Descriptions made per type and language, kept while the pack's text for the type stays the
// same object: the list asks for them several times for every row. Callers must not change them.
const described = new WeakMap();

/** A type's description in a language (its own language when none is given). */
export function typeIn(type, lang) {
  const meta = type?.meta?.document;
  if (!meta) return null;
  const code = lang || meta.language;
  const tr = E.packTemplate(code, type.id);
  let byLang = described.get(type);
  if (!byLang) described.set(type, (byLang = new Map()));
  const kept = byLang.get(code);
  if (kept && kept.tr === tr) return kept.meta;
  const out = T.docMetaIn(meta, type.id, code);
  byLang.set(code, { tr, meta: out });
  return out;
}

/** The description of a document's type in the document's language, or null when the type is gone. */
export const docMeta = (doc) => typeIn(docTypeOf(doc), docLangOf(doc));

/** The type's name in the document's language, else the template's name, else "Document". */
export const docTypeName = (doc) => typeNameOf(docMeta(doc), docTypeOf(doc)?.meta?.name);

/** "Quote No. Q-1/2026". */
export const docLabelOf = (doc) => docLabel(doc, docMeta(doc), docTypeName(doc));

/**
 * The issuer a document is drawn with: its frozen details over the current issuer, with the
 * type as its template so the type's words and the issuer's settings for it apply.
 */
export function docIssuer(doc) {
  const iss = E.effectiveIssuer(doc, issuerOf(doc.issuerId) ?? {});
  const design = { ...(iss.template ?? {}), id: doc.typeId };
  return { ...iss, template: design };
}

/** Whether the text of a body is the same once both are in their stored form. */
export const sameBody = (a, b) => T.cleanBody(a) === T.cleanBody(b);

const LANG_KEY = 'tarnwick.doclang';

/** The language new documents start in: the one chosen last when its pack is added, else English. */
export function prefLang() {
  let code = null;
  try {
    code = globalThis.localStorage?.getItem(LANG_KEY);
  } catch {
    // No storage: English.
  }
  return code && E.pack(code) ? code : 'en';
}

/** Remembers the language new documents start in; answers the code kept. */
export function setDocLang(code) {
  const kept = E.LANG_RE.test(String(code ?? '')) ? code : 'en';
  try {
    globalThis.localStorage?.setItem(LANG_KEY, kept);
  } catch {
    // Not remembered; the choice still holds for this dialog.
  }
  return kept;
}

/** Whether a type has text in a language: its own language, English by default, or a pack's text for it. */
export function typeHas(type, lang) {
  const own = type?.meta?.document?.language || 'en';
  return !lang || lang === own || Boolean(E.packTemplate(lang, type?.id));
}

/** The made-up document a type is previewed with, for an issuer, in a language. */
export function sampleDoc(type, issuer, lang) {
  const own = type?.meta?.document?.language || 'en';
  const language = lang === 'en' || E.pack(lang) ? lang : own;
  const meta = typeIn(type, language) ?? { fields: [] };
  const firstClient = [...S.clients].sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')))[0] ?? null;
  return sampleDocRecord({ typeId: type?.id ?? '', meta, lang: language, issuer, firstClient, today: today(), sample: sampleIn(E.pack(language)?.sample) });
}
