// The invoice engine, shipped as the global TarnwickEngine: the workspace records with their
// normalisers and migration, numbering, money, dates, snapshots, media references, mail text,
// language packs and word lookup, colour arithmetic and the default mark. Pure functions and
// tables: nothing here touches the page, the bridge or the network, so node's test runner
// loads these files as they ship.

export { LOG_KINDS, describeLog, logIn, logKind, logTarget } from './activity-log.js';
export { C, lum, markSvg, mix, onFill, onWhite } from './colours.js';
export { CURRENCIES, SYM } from './currencies.js';
export { DATA_KEYS, dataFileText } from './data-file.js';
export { MONTHS, addDays, fmtDate, fmtDateIn } from './dates.js';
export { WORDS } from './english-words.js';
export {
  LANG_RE,
  PACKS,
  PACK_FORMAT,
  fillPack,
  langName,
  languages,
  normLang,
  normPack,
  normPacks,
  normWords,
  pack,
  packTemplate,
  packs,
  setPacks,
  words,
  wordsDone,
} from './language.js';
export { emailFor, mailtoUrl } from './mail.js';
export { mediaId, mediaRef, mediaRefs, mediaUse } from './media-refs.js';
export { MERGE_COLLECTIONS, mergeData } from './merge.js';
export { migrate } from './migrate.js';
export { calc, fmtNum, money, num, pctText, qtyText, round2 } from './money.js';
export {
  DOC_STATUS,
  MARK_KINDS,
  MARK_SIZE,
  documentNeed,
  normDocument,
  normMarks,
} from './normalise-document.js';
export {
  BUILTIN,
  DEFAULT_ACCENT,
  blankIssuer,
  normCustom,
  normIssuer,
  template,
} from './normalise-issuer.js';
export {
  ADDR_KEYS,
  I18N_KEYS,
  ID_KEYS,
  blankClient,
  normClient,
  normHex,
  normI18n,
  normIds,
  normParty,
  withI18n,
} from './normalise-party.js';
export { blankPerson, normPerson } from './normalise-person.js';
export { nextDocNumber, nextNumber } from './numbering.js';
export {
  addressLines,
  clientSnapshot,
  effectiveIssuer,
  idLines,
  inLang,
  issuerSnapshot,
  personSnapshot,
  sameSnapshot,
} from './snapshots.js';
export {
  NEEDS,
  NO_NEED,
  RIGHTS,
  RIGHT_LABEL,
  RIGHT_ORDER,
  ROLES,
  VIEWER_RIGHTS,
  can,
  defaultRights,
  invoiceNeed,
  needFor,
  whyNot,
} from './rights.js';
export { SAVE_KINDS, edited, saveNeed } from './save-rules.js';
export { uid } from './uid.js';

import { matchNumber, parseNumberFormat } from './numbering.js';
import { setUidSource } from './uid.js';

/** Hooks for tests only. */
export const __test = Object.freeze({ setUidSource, matchNumber, parseNumberFormat });
