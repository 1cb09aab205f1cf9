// Ready-made looks of blocks (Block › Look › Style). The first look of a kind is the block's own
// and adds no CSS; another adds the class blk-v-<id> and CSS scoped with :where(), which weighs
// nothing, so each rule weighs what the base rule it changes weighs: the later look wins over the
// base style sheet, and the Look settings and custom.css still win over the look.
import { KINDS, optionsOf } from './kinds.js';

const PALE_BOX = 'background:var(--accent-pale);padding:8pt 10pt;border-radius:4pt';
const LINE_BESIDE = 'border-left:2pt solid var(--accent);padding-left:8pt';

// The two parties look alike: plain, on a pale card, or with a line beside them.
const PARTY_LOOKS = [
  ['plain', 'Plain', {}, []],
  ['card', 'Card', {}, [['', PALE_BOX]]],
  ['rule', 'Line beside', {}, [['', LINE_BESIDE]]],
];

// kind -> [id, label, options it sets, [[selector inside the block ('' the block), declarations]]]
const LOOKS = {
  items: [
    ['plain', 'Lines', {}, []],
    ['striped', 'Striped', { head: true }, [
      ['.blk-items th', 'border-bottom:1.5pt solid var(--accent)'],
      ['.blk-items td', 'border-bottom:none'],
      ['.blk-items tbody tr:nth-child(even) td', 'background:var(--accent-pale)']]],
    ['band', 'Coloured head', { head: true }, [
      ['.blk-items th', 'background:var(--accent);color:var(--on-accent);padding:5pt 6pt;border-bottom:none']]],
    ['grid', 'Grid', { head: true }, [
      ['.blk-items th', 'border:.6pt solid var(--line);background:var(--accent-pale)'],
      ['.blk-items td', 'border:.6pt solid var(--line)']]],
  ],
  totals: [
    ['plain', 'Lines', { sub: true }, []],
    ['boxed', 'Boxed', { sub: true }, [['.blk-totals', PALE_BOX], ['.blk-totals .total', 'border-top:1pt solid var(--accent)']]],
    ['band', 'Total on a band', { sub: true }, [
      ['.blk-totals .row', 'padding-left:8pt;padding-right:8pt'],
      ['.blk-totals .total', 'background:var(--accent);color:var(--on-accent);padding:6pt 8pt;border-radius:3pt;border-top:none']]],
    ['big', 'Total only, large', { sub: false }, [
      ['.blk-totals .total', 'flex-direction:column;align-items:flex-end;font-size:20pt;border-top:none'],
      ['.blk-totals .total span:first-child', 'font-size:7.5pt;font-weight:400;text-transform:uppercase;letter-spacing:.06em;color:var(--grey)']]],
  ],
  payment: [
    ['plain', 'Lines', { table: false, colon: true }, []],
    ['table', 'Table', { table: true, colon: false }, []],
    ['card', 'Card', { table: true, colon: false }, [['.blk-pay', PALE_BOX]]],
    ['rule', 'Line beside', { table: false, colon: true }, [['.blk-pay', LINE_BESIDE]]],
  ],
  notes: [
    ['plain', 'Plain', {}, []],
    ['tinted', 'Tinted', {}, [['.blk-notes', PALE_BOX]]],
    ['rule', 'Line beside', {}, [['.blk-notes', LINE_BESIDE]]],
  ],
  title: [
    ['plain', 'Accent', {}, []],
    ['large', 'Large, dark', {}, [['.blk-title', 'font-size:32pt;color:var(--ink);letter-spacing:.02em;line-height:1.1']]],
    ['underline', 'Underlined', {}, [['.blk-title', 'border-bottom:2pt solid var(--accent);padding-bottom:3pt']]],
    ['band', 'On a band', {}, [['.blk-title', 'font-size:16pt;background:var(--accent);color:var(--on-accent);padding:3pt 10pt;border-radius:3pt']]],
  ],
  fact: [
    ['plain', 'Label above', { inline: false }, []],
    ['inline', 'Label beside', { inline: true }, []],
    ['chip', 'Chip', { inline: false }, [['.blk-fact', 'display:inline-block;background:var(--accent-pale);padding:4pt 8pt;border-radius:4pt']]],
  ],
  from: PARTY_LOOKS,
  to: PARTY_LOOKS,
  thanks: [
    ['plain', 'Quiet', {}, []],
    ['large', 'Large, accent', {}, [['.blk-thanks', 'font-size:13pt;color:var(--accent-text)']]],
    ['caps', 'Small capitals', {}, [['.blk-thanks', 'font-style:normal;text-transform:uppercase;letter-spacing:.14em;font-size:7.5pt;color:var(--grey)']]],
  ],
};

/** The looks of each kind: [id, label, the options it sets]. */
export const VARIANTS = Object.freeze(
  Object.fromEntries(Object.entries(LOOKS).map(([kind, looks]) => [kind, Object.freeze(looks.map(([id, label, opts]) => Object.freeze([id, label, Object.freeze(opts)])))])),
);

const lookOf = (kind, id) => (Object.hasOwn(LOOKS, kind) ? LOOKS[kind].find(([lid]) => lid === id) : undefined);

/** Whether a block's look adds CSS of its own (a look of its kind other than the first that has rules). */
export const lookHasCss = (kind, id) => (lookOf(kind, id)?.[3].length ?? 0) > 0;

/** The class a look adds ('' for the kind's own look or an unknown one). */
export const lookClass = (kind, id) => (lookOf(kind, id) && LOOKS[kind][0][0] !== id ? `blk-v-${id}` : '');

/**
 * The options choosing a look sets: its own, and the defaults of the options other looks of the
 * kind set.
 */
export function lookOptions(kind, id) {
  const look = lookOf(kind, id);
  if (!look) return {};
  const defaults = optionsOf(kind, {});
  const out = {};
  for (const [, , opts] of LOOKS[kind]) for (const name of Object.keys(opts)) out[name] = defaults[name];
  return { ...out, ...look[2] };
}

/**
 * The CSS of the looks in use, in catalogue order, each after the comment "/* Kind: Look *\/".
 * @param {Iterable<string>} [used] "kind:id" of the looks in use; without it, every look
 * @returns {string}
 */
export function variantCss(used) {
  const wanted = used ? new Set(used) : null;
  let css = '';
  for (const [kind, looks] of Object.entries(LOOKS)) {
    for (const [id, label, , rules] of looks) {
      if (!rules.length || (wanted && !wanted.has(`${kind}:${id}`))) continue;
      const scope = `:where(.b-${kind}.blk-v-${id})`;
      css += `/* ${KINDS[kind].label}: ${label} */\n`;
      for (const [part, decls] of rules) css += `${part ? `${scope} ${part}` : scope}{${decls}}\n`;
    }
  }
  return css;
}
