// Saving an invoice as a PDF and sending it. The PDF is written from exactly the pages the
// preview shows (the same cached render); the native side stores it in the Invoices folder and
// shows it in the file manager. Sending is that PDF plus a mail prepared from the issuer's texts,
// opened through a mailto link; a sent invoice records the day.
import { put, logEvent, saveError } from '../../data/saving.js';
import { toast } from '../../shell/dom.js';
import { errText, today } from '../../rules/helpers.js';
import { pdfFileName } from '../../rules/invoice-list.js';
import { E, R, libs } from '../../modules.js';
import { renderInvoice } from '../../shell/previews.js';
import { issuerOf } from '../../shell/scope.js';
import { S } from '../../state.js';

/**
 * Saves the PDF of an invoice (a saved one, or a draft as drawn). Resolves true when it was
 * saved, false when not (the reason is already shown). quiet leaves out the success message.
 */
export async function downloadPdf(inv, quiet = false) {
  // The PDF library loads after the first drawing; a click that comes earlier waits for it.
  if (S.dl) await R.ready;
  const pdf = libs().pdf;
  if (!S.dl || !pdf) {
    toast('PDF download is not available in this view.');
    return false;
  }
  const iss = E.effectiveIssuer(inv, issuerOf(inv.issuerId) ?? {});
  try {
    const r = await renderInvoice(inv, iss);
    if (r.errors?.length) throw new Error(`the template has errors: ${r.errors[0]}`);
    const out = await R.toPdf(pdf, r, { fonts: S.fonts, title: `Invoice ${inv.number ?? ''}`, author: iss.name ?? '' });
    await S.dl.save({ filename: pdfFileName(iss.name, inv.client?.name, inv.number), data: out.bytes, folder: null });
    logEvent('invoice.pdf', inv.number ?? '', { issuer: iss.name ?? '' });
    if (out.lost) toast('PDF saved. Some characters are not supported by the invoice font and were replaced with ?.');
    else if (!quiet) toast('PDF saved in the Invoices folder.');
    return true;
  } catch (e) {
    toast(`Could not create the PDF: ${errText(e)}`);
    return false;
  }
}

/**
 * Saves and shows the PDF, opens the mail program with the issuer's subject and message, and
 * records the day it was sent. Resolves true when the invoice was marked as sent.
 */
export async function sendInvoice(inv, redraw) {
  if (!S.local) {
    toast('Sending is not available in this view.');
    return false;
  }
  const client = S.clients.find((c) => c.id === inv.clientId);
  const to = typeof client?.email === 'string' ? client.email.trim() : '';
  if (!(await downloadPdf(inv, true))) return false;
  const mail = E.emailFor(inv, issuerOf(inv.issuerId) ?? {});
  try {
    await S.local('open_mail', { url: E.mailtoUrl(to, mail.subject, mail.body) });
  } catch (e) {
    toast(errText(e));
    return false;
  }
  const stored = S.invoices.find((i) => i.id === inv.id) ?? inv;
  try {
    await put('invoices', stored.id, { ...stored, sentOn: today() }, 'invoice.sent');
  } catch (e) {
    saveError(e);
    return false;
  }
  toast(to
    ? 'Email opened. Drag the PDF from the folder into it.'
    : `Email opened. Add ${inv.client?.name || 'the client'}'s address and drag the PDF into it.`);
  redraw?.();
  return true;
}
