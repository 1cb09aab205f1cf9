// The documents screen's view of document types: the installed types, a document's type and
// language, a type's description in a language, and the issuer a document is drawn with.
import { today } from '../../rules/helpers.js';
import { docLabel, sampleDocRecord, sampleIn, typeNameOf } from '../../rules/doc-rules.js';
import { E, T } from '../../modules.js';
import { docLangOf, docTypeOf, typeIn as typeInLang } from '../../shell/doc-types.js';
import { issuerOf } from '../../shell/scope.js';
import { S } from '../../state.js';

export { docLangOf, docTypeOf, docTypes, prefLang, setDocLang, typeHas } from '../../shell/doc-types.js';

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
  const out = typeInLang(type, code);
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

/** The made-up document a type is previewed with, for an issuer, in a language. */
export function sampleDoc(type, issuer, lang) {
  const own = type?.meta?.document?.language || 'en';
  const language = lang === 'en' || E.pack(lang) ? lang : own;
  const meta = typeIn(type, language) ?? { fields: [] };
  const firstClient = [...S.clients].sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')))[0] ?? null;
  return sampleDocRecord({ typeId: type?.id ?? '', meta, lang: language, issuer, firstClient, today: today(), sample: sampleIn(E.pack(language)?.sample) });
}
