// The page models of the built-in "(blocks)" designs: each follows its hand-written design of the
// same name with the builder's own blocks, so it opens in the builder and can be changed there.
// tools/builder-twins.mjs turns them into template packages with the builder's code generator;
// the packages are never edited by hand.
import * as B from '../../ui/src/builder/index.js';

const { block, box, filling, piece, text, SETS } = B;

// Pieces several designs share.
const facts = (look = 'plain', extra = {}) => ['number', 'date', 'due'].map((what) => block('fact', { what }, { variant: look, ...extra }));
const factColumn = (look = 'inline', style = {}) =>
  box({ name: 'Invoice facts', dir: 'column', across: 'flex-end', gap: 2 }, facts(look, { style: { margin: '0' } }), { style });
const parties = (look = 'plain', gap = 24) => box({ name: 'From and to', gap }, [filling(block('from', {}, { variant: look })), filling(block('to', {}, { variant: look }))]);
const payNotes = (pay = 'plain', notes = 'plain') =>
  box({ gap: 18 }, [filling(block('payment', {}, { variant: pay })), filling(block('notes', {}, { variant: notes }))]);
// The totals reach up over the last line (kept on one page), so a page break falls above that
// line and the totals never stand alone at the top of a page. The block keeps its own width.
const rightTotals = (look = 'plain') =>
  box({ name: 'Totals row', dir: 'column', across: 'stretch' }, [block('totals', {}, { variant: look })],
    { style: { 'margin-top': '-28pt', 'padding-top': '28pt' } });
/** Rules for the parts of the block with this id: [[part selector, style]]. */
const partRules = (id, rules) => rules.map(([part, style]) => ({ selectors: [], selectorsAdd: `#${id} ${part}`, style }));
const ON_ACCENT = { color: 'var(--on-accent)' };
const footer = (style = {}) => box({ name: 'Page footer', area: 'footer', along: 'space-between' }, [
  block('name', { tag: false }, { style: { 'font-size': '8pt', margin: '0' } }),
  block('lines', {}, { style: { 'font-size': '7.5pt', color: 'var(--grey)', margin: '0' } }),
  block('pageno', {}, { style: { 'font-size': '7.5pt', color: 'var(--grey)', margin: '0' } }),
], { style });
const rule = (style) => piece('rule', { style: { border: 'none', 'border-top': '1pt solid var(--line2)', margin: '0 0 14pt', ...style } });

/** name -> {title, description, category, page, components} */
export const TWINS = {
  classic: {
    title: 'Classic',
    description: 'The Classic design made of blocks: letterhead on the left, the invoice facts on the right, a ruled item table and a clear total.',
    category: 'business',
    page: { margin: 16, mBottom: 14 },
    components: [
      box({ name: 'Letterhead', along: 'space-between' }, [
        box({ name: 'Issuer', dir: 'column', gap: 4 }, [block('logo', {}, { style: { margin: '0' } }), block('name', {}, { style: { margin: '0' } })]),
        box({ name: 'Title and facts', dir: 'column', across: 'flex-end', gap: 4 }, [block('title', {}, { style: { margin: '0' } }), ...facts('inline', { style: { margin: '0' } })]),
      ]),
      rule(),
      parties(),
      block('items'),
      rightTotals(),
      payNotes(),
      block('thanks'),
      footer(),
    ],
  },
  modern: {
    title: 'Modern',
    description: "The Modern design made of blocks: a bright header card in the issuer's colour, roomy columns and a total that stands out.",
    category: 'business',
    page: { margin: 14 },
    styles: partRules('card', [['.blk-name', ON_ACCENT], ['.blk-tag', ON_ACCENT], ['.blk-title', ON_ACCENT]]),
    components: [
      box({ name: 'Header card', along: 'space-between', across: 'center' }, [
        block('name', {}, { style: { margin: '0', color: 'var(--on-accent)' } }),
        block('title', {}, { style: { margin: '0', color: 'var(--on-accent)' } }),
      ], { attributes: { id: 'card' }, style: { background: 'var(--accent)', color: 'var(--on-accent)', padding: '16pt 18pt', 'border-radius': '8pt', margin: '0 0 18pt' } }),
      parties('card', 18),
      box({ name: 'Invoice details', gap: 28 }, facts('chip')),
      block('items', {}, { variant: 'band' }),
      rightTotals('band'),
      payNotes('card', 'tinted'),
      block('thanks', {}, { variant: 'large' }),
      footer(),
    ],
  },
  minimal: {
    title: 'Minimal',
    description: "The Minimal design made of blocks: quiet type, hairline rules and generous white space; the issuer's colour marks only the total.",
    category: 'simple',
    page: { margin: 22, lineHeight: 1.5 },
    components: [
      box({ name: 'Head', along: 'space-between', across: 'flex-end' }, [
        block('name', { tag: false }, { style: { 'font-size': '11pt', 'font-weight': '600', margin: '0' } }),
        block('title', { title: 'Invoice' }, { style: { 'font-size': '11pt', color: 'var(--grey)', 'font-weight': '400', margin: '0' } }),
      ], { style: { margin: '0 0 28pt' } }),
      parties('plain', 40),
      box({ name: 'Invoice details', gap: 40 }, facts()),
      block('items'),
      rightTotals('big'),
      block('notes'),
      footer(),
    ],
  },
  editorial: {
    title: 'Editorial',
    description: 'The Editorial design made of blocks: a masthead, a large headline and numbered lines, with quiet rules between columns.',
    category: 'creative',
    page: { margin: 18 },
    components: [
      block('name', { show: 'wordmark', tag: true }, { style: { 'text-align': 'center', 'font-size': '24pt', 'letter-spacing': '.08em' } }),
      rule({ 'border-top': '2pt solid var(--ink)' }),
      block('title', { title: 'Invoice' }, { variant: 'large' }),
      box({ name: 'Columns', gap: 18 }, [
        filling(block('from', {}, { style: { 'border-right': '.6pt solid var(--line)', 'padding-right': '12pt' } })),
        filling(block('to', {}, { style: { 'border-right': '.6pt solid var(--line)', 'padding-right': '12pt' } })),
        filling(box({ name: 'Facts', dir: 'column', gap: 4 }, facts('inline', { style: { margin: '0' } }))),
      ]),
      block('items', { num: true }),
      rightTotals(),
      payNotes('rule', 'rule'),
      footer(),
    ],
  },
  bold: {
    title: 'Bold',
    description: 'The Bold design made of blocks: a dark block with a huge title, heavy type and an amount due that nobody can miss.',
    category: 'creative',
    page: { margin: 14 },
    styles: partRules('dark', [['.blk-title', { color: '#FFFFFF', 'font-size': '40pt' }], ['.blk-name', { color: '#FFFFFF' }], ['.blk-tag', { color: '#C7D2E3' }]]),
    components: [
      box({ name: 'Dark block', dir: 'column', gap: 6 }, [
        block('title', {}, { variant: 'large', style: { margin: '0' } }),
        block('name', {}, { style: { margin: '0' } }),
      ], { attributes: { id: 'dark' }, style: { background: 'var(--ink)', padding: '20pt', 'border-radius': '4pt', margin: '0 0 18pt' } }),
      box({ name: 'Invoice details', gap: 28 }, facts()),
      parties(),
      block('items', {}, { variant: 'band' }),
      rightTotals('big'),
      payNotes(),
      block('thanks', {}, { style: { 'font-weight': '700' } }),
      footer(),
    ],
  },
  letterhead: {
    title: 'Letterhead',
    description: 'The Letterhead design made of blocks: a centred letterhead, the invoice set below it like a formal letter, and the address in a footer on every page.',
    category: 'business',
    page: { margin: 18 },
    components: [
      box({ name: 'Letterhead', dir: 'column', across: 'center', gap: 4 }, [
        block('logo', {}, { style: { margin: '0' } }),
        block('name', {}, { style: { margin: '0', 'text-align': 'center' } }),
        block('lines', { which: 'contacts' }, { style: { margin: '0', color: 'var(--grey)', 'font-size': '8pt' } }),
      ]),
      rule({ 'border-top': '.6pt solid var(--accent)' }),
      box({ name: 'Address and facts', along: 'space-between' }, [block('to'), factColumn()]),
      block('title', { title: 'Invoice' }, { variant: 'underline' }),
      block('items'),
      rightTotals(),
      payNotes(),
      block('thanks'),
      box({ name: 'Page footer', area: 'footer', along: 'center', gap: 18 }, [
        block('lines', { which: 'address' }, { style: { 'font-size': '7.5pt', color: 'var(--grey)', margin: '0' } }),
        block('pageno', {}, { style: { 'font-size': '7.5pt', color: 'var(--grey)', margin: '0' } }),
      ]),
    ],
  },
  compact: {
    title: 'Compact',
    description: 'The Compact design made of blocks: small type and tight rows that fit many lines on a page, with every fact in one band at the top.',
    category: 'simple',
    page: { margin: 10, fontSize: 7.5, lineHeight: 1.25 },
    components: [
      box({ name: 'Head', along: 'space-between', across: 'center' }, [block('name', {}, { style: { margin: '0' } }), block('title', {}, { style: { margin: '0', 'font-size': '14pt' } })]),
      box({ name: 'Band', gap: 18 }, [...facts('inline', { style: { margin: '0' } }), block('fact', { what: 'total' }, { variant: 'inline', style: { margin: '0' } })],
        { style: { background: 'var(--accent-pale)', padding: '5pt 8pt', margin: '0 0 10pt' } }),
      parties('plain', 18),
      block('items', {}, { variant: 'grid' }),
      rightTotals('plain'),
      payNotes(),
      footer(),
    ],
  },
  terminal: {
    title: 'Terminal',
    description: 'The Terminal design made of blocks: a window bar, prompts and key-value lines, dashed rules and totals set like program output.',
    category: 'creative',
    page: { margin: 14, font: 'Roboto' },
    components: [
      text('<b>● ● ●</b>&nbsp;&nbsp;invoice {{invoice.number}}', { style: { background: 'var(--ink)', color: '#FFFFFF', padding: '5pt 10pt', 'border-radius': '4pt 4pt 0 0', margin: '0' } }),
      box({ name: 'Output', dir: 'column', gap: 4 }, [
        text('$ whoami'),
        block('from', { label: '' }),
        text('$ cat client'),
        block('to', { label: '' }),
        ...facts('inline', { style: { margin: '0' } }),
      ], { style: { border: '1pt dashed var(--line2)', padding: '10pt', margin: '0 0 14pt' } }),
      block('items', { num: true }, { style: { 'border-top': '1pt dashed var(--line2)' } }),
      rightTotals('plain'),
      block('payment', {}, { variant: 'table' }),
      text('$ exit 0', { style: { color: 'var(--grey)' } }),
      footer(),
    ],
  },
  swiss: {
    title: 'Swiss',
    description: 'The Swiss design made of blocks: a strict grid with labels in a narrow left column, flush-left type, heavy rules and one signal colour.',
    category: 'simple',
    page: { margin: 16 },
    components: [
      block('title', { title: 'Invoice' }, { variant: 'large', style: { 'border-bottom': '4pt solid var(--ink)', 'padding-bottom': '4pt' } }),
      box({ name: 'Grid', dir: 'grid', cols: 3, gap: 18 }, [
        block('from'), block('to'), box({ name: 'Facts', dir: 'column', gap: 4 }, facts('plain', { style: { margin: '0' } })),
      ]),
      block('items', {}, { style: { 'border-top': '2pt solid var(--ink)' } }),
      rightTotals('plain'),
      payNotes(),
      footer({ 'border-top': '2pt solid var(--ink)', 'padding-top': '4pt' }),
    ],
  },
  blueprint: {
    title: 'Blueprint',
    description: "The Blueprint design made of blocks: fine lines in the issuer's colour, a ruled grid for the lines and a title block at the foot of every sheet.",
    category: 'creative',
    page: { margin: 14 },
    components: [
      box({ name: 'Head', along: 'space-between', across: 'center' }, [block('name'), block('title', {}, { variant: 'underline' })],
        { style: { border: '.6pt solid var(--accent)', padding: '8pt 10pt' } }),
      parties('rule'),
      block('items', {}, { variant: 'grid' }),
      rightTotals('boxed'),
      payNotes(),
      box({ name: 'Title block', area: 'footer', along: 'space-between' }, [
        block('name', { tag: false }, { style: { margin: '0', 'font-size': '8pt' } }),
        block('fact', { what: 'number' }, { variant: 'inline', style: { margin: '0', 'font-size': '8pt' } }),
        block('pageno', {}, { style: { margin: '0', 'font-size': '8pt' } }),
      ], { style: { border: '.6pt solid var(--accent)', padding: '4pt 8pt' } }),
    ],
  },
  brutalist: {
    title: 'Brutalist',
    description: 'The Brutalist design made of blocks: thick black frames, giant capitals, hard edges and one loud highlight.',
    category: 'creative',
    page: { margin: 12, accent: '#FACC15' },
    components: [
      block('title', {}, { style: { 'font-size': '48pt', color: '#000000', 'line-height': '1', margin: '0 0 10pt' } }),
      box({ name: 'Frame', gap: 0 }, [
        filling(block('from', {}, { style: { padding: '8pt', 'border-right': '3pt solid #000000', margin: '0' } })),
        filling(block('to', {}, { style: { padding: '8pt', margin: '0' } })),
      ], { style: { border: '3pt solid #000000', margin: '0 0 14pt' } }),
      box({ name: 'Invoice details', gap: 28 }, facts()),
      block('items', {}, { style: { border: '3pt solid #000000' } }),
      rightTotals('band'),
      payNotes(),
      footer(),
    ],
  },
  letter: {
    title: 'Letter',
    description: "The Letter design made of blocks: the client's address placed for a window envelope, a subject line, a short introduction and a three-column footer.",
    category: 'business',
    page: { margin: 20 },
    components: [
      box({ name: 'Sender', along: 'space-between' }, [block('logo'), block('from', { label: '' }, { style: { 'text-align': 'right', 'font-size': '8pt' } })]),
      box({ name: 'Window', along: 'space-between', across: 'flex-end' }, [block('to', { label: '' }, { style: { 'min-height': '80pt' } }), factColumn()]),
      text('<b>Invoice {{invoice.number}}</b>', { style: { 'font-size': '12pt' } }),
      text('Thank you for your order. We invoice the following:'),
      block('items'),
      rightTotals(),
      block('payment'),
      block('thanks', { orName: true }),
      box({ name: 'Page footer', area: 'footer', gap: 18 }, [
        filling(block('lines', { which: 'address', inline: false }, { style: { 'font-size': '7.5pt', margin: '0' } })),
        filling(block('lines', { which: 'contacts', inline: false }, { style: { 'font-size': '7.5pt', margin: '0' } })),
        filling(block('lines', { which: 'ids', inline: false }, { style: { 'font-size': '7.5pt', margin: '0' } })),
      ], { style: { 'border-top': '.6pt solid var(--line)', 'padding-top': '4pt' } }),
    ],
  },
  sidebar: {
    title: 'Sidebar',
    description: "The Sidebar design made of blocks: a column in the issuer's colour holds the company, the invoice facts and the payment details; the lines have the page beside it.",
    category: 'business',
    page: { margin: 12 },
    styles: partRules('side', [['.blk-name', ON_ACCENT], ['.blk-tag', ON_ACCENT], ['.blk-label', ON_ACCENT], ['.blk-value', ON_ACCENT],
      ['.blk-strong', ON_ACCENT], ['.blk-pay', ON_ACCENT], ['.blk-paytable th', ON_ACCENT]]),
    components: [
      box({ name: 'Two columns', gap: 18 }, [
        box({ name: 'Sidebar', dir: 'column', across: 'stretch', gap: 8 }, [
          block('logo', { plate: true }), block('name', {}, { style: { color: 'var(--on-accent)' } }),
          ...facts('plain', { style: { color: 'var(--on-accent)' } }),
          block('payment', {}, { style: { color: 'var(--on-accent)' } }),
        ], { attributes: { id: 'side' }, style: { flex: '0 0 150pt', background: 'var(--accent)', color: 'var(--on-accent)', padding: '14pt', 'border-radius': '4pt' } }),
        filling(box({ name: 'Main', dir: 'column', across: 'stretch' }, [
          block('title'), block('to'), block('items'), block('totals'), block('notes'), block('thanks'),
        ])),
      ]),
      footer(),
    ],
  },
  remittance: {
    title: 'Remittance',
    description: 'The Remittance design made of blocks: a plain business invoice that ends with a slip to cut off and send back with the payment.',
    category: 'business',
    page: { margin: 15 },
    components: [
      SETS.header[1],
      parties(),
      box({ name: 'Invoice details', gap: 28 }, facts()),
      block('items'),
      rightTotals(),
      block('notes'),
      text('Cut here and send this part back with your payment.', { style: { 'border-top': '1pt dashed var(--line2)', 'padding-top': '6pt', color: 'var(--grey)', 'font-size': '8pt' } }),
      box({ name: 'Slip', gap: 18 }, [
        filling(block('payment', {}, { variant: 'table' })),
        filling(box({ name: 'Slip facts', dir: 'column', gap: 4 }, [
          block('fact', { what: 'client' }, { variant: 'inline', style: { margin: '0' } }),
          block('fact', { what: 'number' }, { variant: 'inline', style: { margin: '0' } }),
          block('fact', { what: 'total' }, { variant: 'inline', style: { margin: '0' } }),
        ])),
      ], { style: { 'break-inside': 'avoid' } }),
      footer(),
    ],
  },
  statement: {
    title: 'Statement',
    description: 'The Statement design made of blocks: a summary bar of four figures, an account block, shaded lines and a balance box.',
    category: 'business',
    page: { margin: 14 },
    components: [
      SETS.header[1],
      box({ name: 'Summary bar', dir: 'grid', cols: 4, gap: 0 }, [
        block('fact', { what: 'date' }), block('fact', { what: 'due' }), block('fact', { what: 'subtotal' }), block('fact', { what: 'total' }),
      ], { style: { background: 'var(--accent-pale)', padding: '8pt 10pt', 'border-radius': '4pt', margin: '0 0 14pt' } }),
      parties('card', 18),
      block('items', {}, { variant: 'striped' }),
      rightTotals('boxed'),
      payNotes(),
      footer(),
    ],
  },
  ledger: {
    title: 'Ledger',
    description: 'The Ledger design made of blocks: ruled columns, banded lines, a double rule under the total and every figure in its column.',
    category: 'simple',
    page: { margin: 14 },
    components: [
      box({ name: 'Head', along: 'space-between', across: 'flex-end' }, [block('name'), factColumn()]),
      parties(),
      block('items', { num: true }, { variant: 'striped' }),
      rightTotals('plain'),
      rule({ 'border-top': '3pt double var(--ink)', width: '45%', 'margin-left': 'auto' }),
      payNotes('table'),
      footer(),
    ],
  },
  receipt: {
    title: 'Receipt',
    description: 'The Receipt design made of blocks: a narrow till receipt in the middle of the page, centred heading and dashed rules.',
    category: 'simple',
    page: { margin: 15, fontSize: 8.5 },
    components: [
      box({ name: 'Receipt', dir: 'column', across: 'stretch', gap: 6 }, [
        block('name', {}, { style: { 'text-align': 'center' } }),
        block('lines', { which: 'address' }, { style: { 'text-align': 'center', color: 'var(--grey)' } }),
        rule({ 'border-top': '1pt dashed var(--line2)' }),
        ...facts('inline', { style: { margin: '0' } }),
        rule({ 'border-top': '1pt dashed var(--line2)' }),
        block('items', { showRate: false, head: false }),
        block('totals'),
        rule({ 'border-top': '1pt dashed var(--line2)' }),
        block('thanks', { orName: true }, { variant: 'caps', style: { 'text-align': 'center' } }),
      ], { style: { width: '240pt', 'margin-left': 'auto', 'margin-right': 'auto' } }),
    ],
  },
  deco: {
    title: 'Deco',
    description: 'The Deco design made of blocks: a centred name, spaced capitals between fine double rules and a framed total.',
    category: 'creative',
    page: { margin: 18 },
    components: [
      block('name', {}, { style: { 'text-align': 'center', 'letter-spacing': '.12em', 'text-transform': 'uppercase' } }),
      rule({ 'border-top': '3pt double var(--accent)' }),
      block('title', {}, { style: { 'text-align': 'center', 'letter-spacing': '.3em' } }),
      rule({ 'border-top': '3pt double var(--accent)' }),
      parties('plain', 30),
      box({ name: 'Invoice details', along: 'center', gap: 40 }, facts()),
      block('items'),
      rightTotals('plain'),
      block('fact', { what: 'total' }, { style: { border: '1.5pt double var(--accent)', padding: '8pt', 'text-align': 'center', width: '45%', 'margin-left': 'auto' } }),
      payNotes(),
      footer(),
    ],
  },
  bauhaus: {
    title: 'Bauhaus',
    description: 'The Bauhaus design made of blocks: primary colours, a red square, lower-case headings and thick black bars.',
    category: 'creative',
    page: { margin: 14, accent: '#D62828' },
    components: [
      box({ name: 'Head', across: 'center', gap: 14 }, [
        piece('shape', { style: { width: '36pt', height: '36pt', background: 'var(--accent)', 'border-radius': '18pt' } }),
        piece('shape', { style: { width: '36pt', height: '36pt', background: '#1D4ED8' } }),
        block('title', { title: 'invoice' }, { style: { 'font-size': '30pt', color: 'var(--ink)', margin: '0' } }),
      ]),
      rule({ 'border-top': '6pt solid #000000' }),
      parties(),
      box({ name: 'Invoice details', gap: 28 }, facts()),
      block('items', {}, { variant: 'band' }),
      rightTotals('band'),
      payNotes(),
      footer({ 'border-top': '6pt solid #000000', 'padding-top': '4pt' }),
    ],
  },
  notebook: {
    title: 'Notebook',
    description: 'The Notebook design made of blocks: a red rule, blue lines, a highlighted title and the notes on a sticky note.',
    category: 'creative',
    page: { margin: 16, lines: '#9DB8E0' },
    components: [
      block('title', { title: 'Invoice' }, { style: { background: '#FDE68A', color: 'var(--ink)', display: 'inline-block', padding: '0 6pt' } }),
      rule({ 'border-top': '1.5pt solid #E25555' }),
      parties(),
      box({ name: 'Invoice details', gap: 28 }, facts()),
      block('items'),
      rightTotals(),
      box({ gap: 18 }, [
        filling(block('payment')),
        filling(block('notes', {}, { style: { background: '#FEF08A', padding: '10pt' } })),
      ]),
      footer(),
    ],
  },
  postal: {
    title: 'Postal',
    description: 'The Postal design made of blocks: striped edges, a stamp with the amount due, the date and the client on ruled lines.',
    category: 'creative',
    page: { margin: 14, accent: '#C0392B' },
    components: [
      piece('shape', { style: { height: '8pt', background: 'var(--accent)', margin: '0 0 14pt' } }),
      box({ name: 'Envelope', along: 'space-between' }, [
        block('from'),
        block('fact', { what: 'total' }, { style: { border: '2pt dashed var(--accent)', padding: '8pt', 'text-align': 'center' } }),
      ]),
      box({ name: 'Address', dir: 'column', across: 'flex-end' }, [
        block('to', {}, { style: { 'border-bottom': '.6pt solid var(--line2)', 'min-width': '200pt' } }),
      ]),
      box({ name: 'Invoice details', gap: 28 }, facts()),
      block('items'),
      rightTotals(),
      payNotes(),
      piece('shape', { style: { height: '8pt', background: 'var(--accent)' } }),
      footer(),
    ],
  },
};
