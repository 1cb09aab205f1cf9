// The mail of the Send action: subject and body from the issuer's texts, and the mailto link.

import { fmtDate } from './dates.js';
import { calc, money } from './money.js';
import { DEFAULT_EMAIL_BODY, DEFAULT_EMAIL_SUBJECT } from './normalise-issuer.js';
import { isObj, own, text } from './text.js';

const PLACEHOLDER_RE = /\{(number|total|due|date|client|issuer)\}/g;

/**
 * The subject and body of the mail for an invoice, from the issuer's texts (or the defaults),
 * with {number}, {total}, {due}, {date}, {client} and {issuer} filled in. Values are put in
 * once: a client named "{total}" stays "{total}".
 */
export function emailFor(invoice, issuer) {
  const inv = isObj(invoice) ? invoice : {};
  const client = own(inv, 'client');
  const values = {
    number: text(inv.number),
    total: money(calc(inv).total, text(inv.currency) || 'EUR'),
    due: fmtDate(inv.due),
    date: fmtDate(inv.date),
    client: isObj(client) ? text(client.name) : '',
    issuer: text(own(issuer, 'name')),
  };
  const fill = (s) => s.replace(PLACEHOLDER_RE, (_, key) => values[key]);
  return {
    subject: fill(text(own(issuer, 'emailSubject')) || DEFAULT_EMAIL_SUBJECT),
    body: fill(text(own(issuer, 'emailBody')) || DEFAULT_EMAIL_BODY),
  };
}

/** Text as a well-formed string: a lone surrogate (which cannot be encoded) becomes U+FFFD. */
const wellFormed = (s) =>
  s.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '\uFFFD');

/** Percent-encoding of UTF-8 that leaves letters, digits, - _ . ! ~ * ' ( ) and also @ and , as they are. */
const enc = (s) =>
  encodeURIComponent(wellFormed(text(s))).replace(/%40/g, '@').replace(/%2C/g, ',');

/** A mailto link; every line end of the body is sent as CR LF. */
export function mailtoUrl(to, subject, body) {
  return (
    'mailto:' +
    enc(text(to).trim()) +
    '?subject=' +
    enc(subject) +
    '&body=' +
    enc(text(body).replace(/\r?\n/g, '\r\n'))
  );
}
