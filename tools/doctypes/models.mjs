// The built-in document types: each is a page model made of the builder's own blocks and the
// type's description (its fields, title, number format and standard text). tools/builder-doctypes.mjs
// turns them into template packages with the builder's code generator, so every one opens in the
// builder and can be copied and changed there; the packages are never edited by hand.
import * as B from '../../ui/src/builder/index.js';

const { block, box, filling, piece, text } = B;

// Fields several types share.
const signerRole = { id: 'signerRole', type: 'text', label: 'Signer\'s role', default: 'Managing Director', hint: 'Printed under the signature line' };
const signerName = { id: 'signerName', type: 'text', label: 'Signed by', hint: 'The name of the person who signs for you' };
const signers = [signerRole, signerName];

// Pieces every type shares: the letterhead, the title, the date and place, signatures and the foot.
const M0 = { margin: '0' };
const letterhead = () => [
  box({ name: 'Letterhead', along: 'space-between', gap: 24 }, [
    box({ name: 'Issuer', dir: 'column', gap: 4 }, [block('logo', {}, { style: M0 }), block('name', {}, { style: M0 })]),
    filling(block('from', { label: '', showName: false }, { style: { 'text-align': 'right', 'font-size': '8.5pt', color: 'var(--soft)', margin: '0' } })),
  ]),
  piece('rule', { style: { border: 'none', 'border-top': '1pt solid var(--line2)', margin: '10pt 0 18pt' } }),
];
const title = (number) => block('doctitle', { number }, { style: { 'text-align': 'center', margin: '6pt 0 18pt' } });
const partyBlock = (field) => block('field', { field, part: 'nameAddress', label: true }, { style: { margin: '0 0 16pt' } });
const fieldLine = (field, extra = {}) => block('field', { field, label: true }, { style: { margin: '0 0 6pt' }, ...extra });
const body = () => block('docbody');
const when = () => block('when', { place: true }, { style: { margin: '14pt 0 0' } });
const ourSign = (forLine = false) => block('docsign', { who: 'issuer', role: 'signerRole', person: 'signerName', forLine });
const theirSign = (who, person) => block('docsign', { who, person, forLine: true, images: false, under: 'signOnly' });
const signatures = (...signs) =>
  box({ name: 'Signatures', along: signs.length > 1 ? 'space-between' : 'flex-end', across: 'flex-end', gap: 24 }, signs, { style: { margin: '26pt 0 0' } });
const BANK =
  '{{#if issuer.hasBank}}{{words.bankAccount}}: {{issuer.bank.name}}{{#if issuer.bank.iban}} · {{words.iban}} {{issuer.bank.iban}}{{/if}}' +
  '{{#if issuer.bank.swift}} · {{words.swift}} {{issuer.bank.swift}}{{/if}}{{/if}}';
const footer = () =>
  box({ name: 'Page footer', area: 'footer', along: 'space-between', gap: 12 }, [
    text(BANK, { style: M0 }),
    block('pageno', {}, { style: M0 }),
  ]);
const page = (...middle) => [...letterhead(), ...middle, footer()];

// Standard texts: plain English that a lawyer or office manager would accept as a starting point.
const CONFIRMATION_BODY =
  '<p>To whom it may concern,</p>' +
  '<p>We hereby confirm that {{fields.employee.name}}, personal no. {{fields.employee.idNo}}, residing at {{fields.employee.address}}, ' +
  'has been employed by {{issuer.name}} since {{fields.since}} and currently holds the position of {{fields.employee.position}}.</p>' +
  '<p>The employment is {{fields.contract}} and {{fields.hours}}. The current gross salary is {{fields.salary}}.</p>' +
  '<p>This confirmation is issued at the employee\'s request so that it can be shown to third parties. ' +
  'It states the facts as they are on the date of issue and creates no obligation beyond the existing employment.</p>';

const AUTHORIZATION_BODY =
  '<p>{{issuer.name}}, {{issuer.address}}, hereby authorizes</p>' +
  '<p style="text-align: center"><b>{{fields.person.name}}</b>, personal no. {{fields.person.idNo}}, {{fields.person.address}},</p>' +
  '<p>to act on its behalf in the following matter:</p>' +
  '<p>{{fields.task}}</p>' +
  '<p>Within this matter the authorized person may make and receive statements, sign and collect documents and take every step ' +
  'the matter reasonably requires. The authorization may not be passed on to another person.</p>' +
  '<p>This authorization is valid until {{fields.until}}, unless it is revoked earlier in writing.</p>';

const LETTER_BODY =
  '<p>Dear Sir or Madam,</p>' +
  '<p>Write your letter here.</p>' +
  '<p>Yours faithfully,</p>';

const AGREEMENT_BODY =
  '<p>This agreement is made between {{issuer.name}}, {{issuer.address}} (the "Provider"), and ' +
  '{{fields.client.name}}, {{fields.client.address}} (the "Client").</p>' +
  '<ol>' +
  '<li><b>Services.</b> The Provider shall perform the following services for the Client: {{fields.service}}</li>' +
  '<li><b>Fee.</b> For the services the Client shall pay the Provider {{fields.price}}, plus any tax due by law. Payment terms: {{fields.payment}}.</li>' +
  '<li><b>Term.</b> This agreement starts on {{fields.start}} and runs {{fields.term}}. Either party may end it by giving 30 days\' notice in writing; ' +
  'services performed until the end are paid for.</li>' +
  '<li><b>Cooperation.</b> The Client shall give the Provider in good time the information, material and access the services reasonably require.</li>' +
  '<li><b>Confidentiality.</b> Each party shall keep confidential the business information of the other party that it learns under this agreement, ' +
  'and use it only to perform this agreement. This duty continues after the agreement ends.</li>' +
  '<li><b>Results.</b> Once the fee is paid in full, the Client may use the results of the services for its own purposes.</li>' +
  '<li><b>Liability.</b> Except in cases of intent or gross negligence, the Provider\'s liability under this agreement is limited to the amount of the fee.</li>' +
  '<li><b>Final provisions.</b> Changes to this agreement must be made in writing. Should a provision be invalid, the other provisions remain in force. ' +
  'This agreement is made in two copies, one for each party.</li>' +
  '</ol>';

const NDA_BODY =
  '<p>This agreement is made between {{issuer.name}}, {{issuer.address}}, and {{fields.party.name}}, {{fields.party.address}} ' +
  '(each a "Party", together the "Parties").</p>' +
  '<ol>' +
  '<li><b>Purpose.</b> The Parties wish to share information for the following purpose: {{fields.purpose}} (the "Purpose").</li>' +
  '<li><b>Confidential information.</b> Confidential information is any information, in whatever form, that one Party discloses to the other ' +
  'in connection with the Purpose and that is marked as confidential or would reasonably be understood to be confidential.</li>' +
  '<li><b>Duties.</b> The receiving Party shall keep confidential information secret, use it only for the Purpose, protect it at least as carefully ' +
  'as its own confidential information, and disclose it only to employees and advisers who need it for the Purpose and are bound by the same duties.</li>' +
  '<li><b>Exceptions.</b> These duties do not apply to information that is or becomes public through no fault of the receiving Party, that the ' +
  'receiving Party already held lawfully, that it receives lawfully from a third party without restriction, or that it must disclose by law or ' +
  'by order of a court or authority; in the last case it shall tell the disclosing Party beforehand where the law allows.</li>' +
  '<li><b>Return.</b> On request the receiving Party shall return or destroy the confidential information and all copies of it.</li>' +
  '<li><b>Duration.</b> This agreement applies from its signing. The duties of confidentiality last for {{fields.years}} years from the signing.</li>' +
  '<li><b>No further rights.</b> This agreement grants no licence or other right to the confidential information and obliges neither Party ' +
  'to enter into any further agreement.</li>' +
  '<li><b>Final provisions.</b> Changes to this agreement must be made in writing. Should a provision be invalid, the other provisions remain in force. ' +
  'This agreement is made in two copies, one for each Party.</li>' +
  '</ol>';

const REMINDER_BODY =
  '<p>Dear Sir or Madam,</p>' +
  '<p>According to our records, invoice no. {{fields.invoiceNo}} of {{fields.invoiceDate}}, due on {{fields.dueDate}}, has not yet been paid. ' +
  'The amount outstanding is <b>{{fields.amount}}</b>.</p>' +
  '<p>We kindly ask you to pay this amount by {{fields.payBy}}, quoting the invoice number as the reference. ' +
  'If you have paid in the meantime, please disregard this reminder.</p>' +
  '<p>Should you have any questions about this invoice, please do not hesitate to contact us.</p>' +
  '<p>Kind regards,</p>';

const QUOTE_BODY =
  '<p>Thank you for your enquiry. We are pleased to offer you the goods and services listed below.</p>' +
  '<ul>' +
  '<li>This quote is valid until {{fields.validUntil}}.</li>' +
  '<li>Delivery: {{fields.delivery}}</li>' +
  '<li>Payment: {{fields.payment}}</li>' +
  '</ul>' +
  '<p>Prices are in {{document.currency}}. We look forward to your order.</p>';

const DELIVERY_BODY =
  '<p>We have delivered the goods listed below under your order {{fields.orderRef}}.</p>' +
  '<p>Please check the delivery on receipt and let us know of any damage or missing items within 7 days. ' +
  'The goods remain our property until they are paid for in full.</p>';

const RECEIPT_BODY =
  '<p>Received from <b>{{fields.payer}}</b> the sum of <b>{{fields.amount}}</b> (in words: {{fields.words}}) for {{fields.purpose}}.</p>' +
  '<p>The amount has been received in full; this receipt confirms the payment.</p>';

/** name -> {title, description, document (DocumentTypeMeta), components, words?} */
export const DOC_TYPES = {
  confirmation: {
    description: 'Confirms that a person works for you: since when, in what position and on what terms.',
    document: {
      type: 'Employment confirmation', title: 'CONFIRMATION', numberFormat: '', group: 'people', body: CONFIRMATION_BODY,
      fields: [
        { id: 'employee', type: 'person', label: 'Employee', required: true, hint: 'Pick the person from your People list' },
        { id: 'since', type: 'date', label: 'Employed since', required: true },
        { id: 'salary', type: 'text', label: 'Gross salary', hint: 'e.g. EUR 3,200 per month; take the sentence out of the text when it should not be stated' },
        { id: 'hours', type: 'choice', label: 'Working time', options: ['full-time', 'part-time'], default: 'full-time' },
        { id: 'contract', type: 'choice', label: 'Contract', options: ['permanent', 'fixed-term'], default: 'permanent' },
        ...signers,
      ],
    },
    components: page(title(false), body(), when(), signatures(ourSign())),
  },
  authorization: {
    description: 'Authorizes a person to act for you in one matter, until a date.',
    document: {
      type: 'Authorization', title: 'AUTHORIZATION', numberFormat: '', group: 'people', body: AUTHORIZATION_BODY,
      fields: [
        { id: 'person', type: 'person', label: 'Authorized person', required: true },
        { id: 'task', type: 'longtext', label: 'Matter', required: true, hint: 'What the person may do for you, as precisely as you can' },
        { id: 'until', type: 'date', label: 'Valid until' },
        ...signers,
      ],
    },
    components: page(title(false), body(), when(), signatures(ourSign())),
  },
  letter: {
    description: 'A business letter on your letterhead: the address, a subject line and your text.',
    document: {
      type: 'Business letter', title: '', numberFormat: '', group: 'letters', body: LETTER_BODY,
      fields: [
        { id: 'to', type: 'longtext', label: 'To', required: true, hint: 'The name and address, one line each' },
        { id: 'subject', type: 'text', label: 'Subject' },
        ...signers,
      ],
    },
    components: page(
      block('field', { field: 'to' }, { style: { margin: '0 0 18pt', 'min-height': '60pt' } }),
      block('when', { place: true, inline: true }, { style: { margin: '0 0 16pt', 'text-align': 'right' } }),
      block('field', { field: 'subject' }, { style: { margin: '0 0 14pt', 'font-weight': '700' } }),
      body(),
      signatures(ourSign()),
    ),
  },
  agreement: {
    description: 'A service agreement with a client: the services, the fee, the term and the usual provisions.',
    document: {
      type: 'Service agreement', title: 'SERVICE AGREEMENT', numberFormat: 'AG-{n}/{yyyy}', group: 'agreements', body: AGREEMENT_BODY,
      fields: [
        { id: 'client', type: 'client', label: 'Client', required: true },
        { id: 'service', type: 'longtext', label: 'Services', required: true, hint: 'What you will do for the client' },
        { id: 'price', type: 'amount', label: 'Fee' },
        { id: 'payment', type: 'text', label: 'Payment terms', default: 'within 14 days of the invoice' },
        { id: 'start', type: 'date', label: 'Start' },
        { id: 'term', type: 'text', label: 'Term', default: 'until the services are completed' },
        ...signers,
        { id: 'clientSigner', type: 'text', label: 'Signed for the client by' },
      ],
    },
    components: page(title(true), body(), when(), signatures(ourSign(true), theirSign('client', 'clientSigner'))),
  },
  nda: {
    description: 'A mutual non-disclosure agreement before you share confidential information.',
    document: {
      type: 'Non-disclosure agreement', title: 'NON-DISCLOSURE AGREEMENT', numberFormat: 'NDA-{n}/{yyyy}', group: 'agreements', body: NDA_BODY,
      fields: [
        { id: 'party', type: 'client', label: 'Other party', required: true },
        { id: 'purpose', type: 'longtext', label: 'Purpose', required: true, hint: 'Why the information is shared, e.g. talks about a joint project' },
        { id: 'years', type: 'number', label: 'Years of confidentiality', default: 3 },
        ...signers,
        { id: 'partySigner', type: 'text', label: 'Signed for the other party by' },
      ],
    },
    components: page(title(true), body(), when(), signatures(ourSign(true), theirSign('party', 'partySigner'))),
  },
  reminder: {
    description: 'A polite reminder of an invoice that has not been paid.',
    document: {
      type: 'Payment reminder', title: 'PAYMENT REMINDER', numberFormat: '', group: 'money', body: REMINDER_BODY,
      fields: [
        { id: 'client', type: 'client', label: 'Client', required: true },
        { id: 'invoiceNo', type: 'text', label: 'Invoice number', required: true },
        { id: 'invoiceDate', type: 'date', label: 'Invoice date' },
        { id: 'amount', type: 'amount', label: 'Amount outstanding', required: true },
        { id: 'dueDate', type: 'date', label: 'Was due on' },
        { id: 'payBy', type: 'date', label: 'Pay by' },
        ...signers,
      ],
    },
    components: page(partyBlock('client'), title(false), body(), when(), signatures(ourSign())),
  },
  quote: {
    description: 'A quote for goods and services, with item lines, totals and its terms.',
    document: {
      type: 'Quote', title: 'QUOTE', numberFormat: 'Q-{n}/{yyyy}', group: 'money', items: true, body: QUOTE_BODY,
      fields: [
        { id: 'client', type: 'client', label: 'Client', required: true },
        { id: 'validUntil', type: 'date', label: 'Valid until' },
        { id: 'delivery', type: 'text', label: 'Delivery', default: 'within 2 weeks of the order' },
        { id: 'payment', type: 'text', label: 'Payment', default: 'within 14 days of the invoice' },
        ...signers,
      ],
    },
    components: page(
      partyBlock('client'), title(true), body(),
      block('items'),
      // The totals keep their own width at the right, as in the invoice designs.
      box({ name: 'Totals row', dir: 'column', across: 'stretch' }, [block('totals', { label: 'Total' })]),
      when(), signatures(ourSign()),
    ),
  },
  delivery: {
    description: 'A delivery note that lists the goods delivered, for the receiver to sign.',
    document: {
      type: 'Delivery note', title: 'DELIVERY NOTE', numberFormat: 'DN-{n}/{yyyy}', group: 'money', items: true, body: DELIVERY_BODY,
      fields: [
        { id: 'client', type: 'client', label: 'Client', required: true },
        { id: 'address', type: 'longtext', label: 'Delivery address', hint: 'Only when the goods go to another address than the client\'s' },
        { id: 'orderRef', type: 'text', label: 'Order reference' },
        ...signers,
        { id: 'receivedBy', type: 'text', label: 'Received by', hint: 'The name of the person who takes the goods' },
      ],
    },
    words: { receivedBy: 'Received by' },
    components: page(
      box({ name: 'Addresses', gap: 24 }, [filling(partyBlock('client')), filling(fieldLine('address', { style: { margin: '0 0 16pt' } }))]),
      title(true), body(),
      block('items', { showRate: false, showAmount: false }),
      when(),
      signatures(ourSign(), box({ name: 'Receiver', dir: 'column', across: 'stretch', gap: 4 }, [
        text('{{words.receivedBy}}', { style: { 'font-size': '8pt', color: 'var(--grey)', margin: '0' } }),
        theirSign('client', 'receivedBy'),
      ])),
    ),
  },
  receipt: {
    description: 'A receipt for money you have received.',
    document: {
      type: 'Receipt', title: 'RECEIPT', numberFormat: 'R-{n}/{yyyy}', group: 'money', body: RECEIPT_BODY,
      fields: [
        { id: 'payer', type: 'text', label: 'Received from', required: true },
        { id: 'amount', type: 'amount', label: 'Amount', required: true },
        { id: 'words', type: 'text', label: 'Amount in words', hint: 'e.g. one hundred and twenty euros' },
        { id: 'purpose', type: 'text', label: 'For', required: true, hint: 'What the money was paid for' },
        ...signers,
      ],
    },
    components: page(title(true), body(), when(), signatures(ourSign())),
  },
};
