// Saving a document as a PDF in the Documents folder: drawn from the same cached render as the
// preview, with the signature and stamp spots added, under a name no other document's PDF has.
import { logEvent } from '../../data/saving.js';
import { toast } from '../../shell/dom.js';
import { errText } from '../../rules/helpers.js';
import { docParties, docPdfName } from '../../rules/doc-rules.js';
import { R, libs } from '../../modules.js';
import { renderInvoice } from '../../shell/previews.js';
import { S } from '../../state.js';
import { docMarks } from './doc-marks.js';
import { docIssuer, docLabelOf, docTypeName, docTypeOf } from './types.js';

/** The parts of a document's PDF name: its title (else its type's name), first party and number. */
const nameParts = (doc) => [doc.title || docTypeName(doc), docParties(doc)[0] ?? '', doc.number];

/** The file name a document's PDF is saved under. */
export const docFileName = (doc) => docPdfName(S.documents, doc, nameParts);

/** Saves a document's PDF. Resolves true when it was saved; false when not (the reason is shown). */
export async function downloadDoc(doc, quiet = false) {
  if (S.dl) await R.ready;
  const pdf = libs().pdf;
  if (!S.dl || !pdf) {
    toast('PDF download is not available in this view.');
    return false;
  }
  const type = docTypeOf(doc);
  if (!type) {
    toast('The type of this document is no longer installed.');
    return false;
  }
  const iss = docIssuer(doc);
  const label = docLabelOf(doc);
  try {
    const drawn = await renderInvoice(doc, iss, type);
    if (drawn.errors?.length) throw new Error(`the document type has errors: ${drawn.errors[0]}`);
    const r = await docMarks.withMarks(drawn, doc);
    const out = await R.toPdf(pdf, r, { fonts: S.fonts, title: label, author: iss.name ?? '' });
    await S.dl.save({ filename: docFileName(doc), data: out.bytes, folder: 'Documents' });
    logEvent('document.pdf', label, { issuer: iss.name ?? '' });
    if (out.lost) toast('PDF saved. Some characters are not supported by the font and were replaced with ?.');
    else if (!quiet) toast('PDF saved in the Documents folder.');
    return true;
  } catch (e) {
    toast(`Could not create the PDF: ${errText(e)}`);
    return false;
  }
}
