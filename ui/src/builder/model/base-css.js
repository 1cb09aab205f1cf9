// The blocks' own style sheet, written at the top of every template made of blocks. Lengths are in
// points and colours are the template colour variables, so the Page settings and each issuer's
// accent reach every block.

const RULES = [
  ['.blk', 'margin:0 0 14pt'],
  ['.blk:empty', 'display:none'],
  ['.blk-label', 'font-size:7.5pt;text-transform:uppercase;letter-spacing:.06em;color:var(--grey);margin-bottom:2pt'],
  ['.blk-strong', 'font-weight:700;color:var(--ink)'],
  ['.blk-head', 'display:flex;align-items:center;gap:12pt'],
  ['.blk-logo', 'display:inline-block;vertical-align:top;width:48pt;height:48pt;object-fit:contain'],
  ['.blk-plate', 'display:inline-block;background:#FFFFFF;border-radius:6pt;padding:5pt;line-height:0'],
  ['.blk-who', 'flex:1'],
  ['.blk-name', 'font-size:15pt;font-weight:700;color:var(--ink)'],
  ['.blk-tag', 'font-size:8pt;color:var(--grey)'],
  ['.blk-title', 'font-size:22pt;font-weight:700;color:var(--accent);letter-spacing:.04em'],
  ['.blk-parties', 'display:flex;gap:24pt'],
  ['.blk-side', 'flex:1'],
  ['.blk-details', 'display:flex;gap:28pt;padding:8pt 10pt;background:var(--accent-pale);border-radius:4pt'],
  ['.blk-fact .blk-label', 'display:block'],
  ['.inline>.blk-label', 'display:inline;margin:0 4pt 0 0'],
  ['.blk-fact .blk-value', 'font-weight:600;color:var(--ink)'],
  ['.blk-sep', 'color:var(--grey)'],
  ['.blk-pageno', 'white-space:nowrap'],
  ['.blk-items', 'width:100%;border-collapse:collapse'],
  ['.blk-items th', 'font-size:7.5pt;text-transform:uppercase;letter-spacing:.05em;color:var(--grey);text-align:left;font-weight:600;padding:4pt 6pt;border-bottom:1pt solid var(--line2)'],
  ['.blk-items td', 'padding:6pt;border-bottom:.6pt solid var(--line);vertical-align:top'],
  ['.blk-items .n', 'text-align:right;white-space:nowrap'],
  ['.blk-items .i', 'width:18pt'],
  ['.blk-items td.i', 'color:var(--grey)'],
  ['.blk-totals', 'margin-left:auto;width:46%'],
  ['.blk-totals .row', 'display:flex;justify-content:space-between;padding:3pt 0'],
  ['.blk-totals .total', 'font-weight:700;font-size:12pt;color:var(--accent-text);border-top:1pt solid var(--line2);padding-top:5pt;margin-top:3pt'],
  ['.blk-pay, .blk-notes', 'font-size:9pt'],
  ['.blk-paytable', 'border-collapse:collapse'],
  ['.blk-paytable th', 'text-align:left;font-weight:400;color:var(--grey);padding:1pt 10pt 1pt 0;vertical-align:top'],
  ['.blk-paytable td', 'padding:1pt 0'],
  ['.blk-stamp', 'display:block;height:70pt;width:auto;max-width:160pt;object-fit:contain'],
  ['.blk-sign', 'width:200pt'],
  ['.blk-sig', 'display:block;height:44pt;width:180pt;object-fit:contain;object-position:left center'],
  ['.blk-sigline', 'height:36pt;border-bottom:.8pt solid var(--soft)'],
  ['.blk-signame', 'font-size:8pt;color:var(--soft);padding-top:3pt'],
  ['.blk-thanks', 'font-style:italic;color:var(--soft)'],
  ['.b-doctitle', 'text-align:center;margin:18pt 0 18pt'],
  ['.b-doctitle .blk-title', 'font-size:14pt;letter-spacing:.3em;color:inherit'],
  ['.blk-docno', 'font-size:9.5pt;color:var(--soft);margin-top:4pt'],
  ['.blk-body', 'margin:0 0 14pt'],
  ['.blk-pre', 'white-space:pre-line'],
  ['.blk-when', 'font-size:9.5pt;margin:12pt 0 0'],
  ['.blk-when.inline', 'display:flex;gap:18pt'],
  ['.blk-dsign', 'width:200pt;text-align:center;font-size:9.5pt;break-inside:avoid'],
  ['.blk-for', 'font-weight:700;margin-bottom:4pt'],
  ['.blk-art', 'position:relative;height:72pt'],
  ['.blk-dstamp', 'position:absolute;left:10pt;top:0;height:72pt;width:auto;max-width:110pt;object-fit:contain;opacity:.92'],
  ['.blk-dsig', 'position:absolute;right:10pt;bottom:2pt;height:48pt;width:auto;max-width:150pt;object-fit:contain'],
  ['.blk-sline', 'border-top:.8pt solid var(--ink);padding-top:3pt;font-size:8.5pt;color:var(--soft)'],
  ['.blk-foot', 'display:flex;justify-content:space-between;gap:12pt;font-size:7.5pt;color:var(--grey);border-top:.6pt solid var(--line);padding-top:6pt'],
  ['.blk-text', 'line-height:1.45'],
  ['.blk-rule', 'border:none;border-top:1pt solid var(--line2);margin:10pt 0'],
  ['.blk-space', 'height:18pt'],
  ['.blk-img', 'display:block;max-width:100%;max-height:160pt;height:auto;object-fit:contain;object-position:left top;margin:0 0 14pt'],
  ['.cols', 'display:flex;gap:18pt;margin:0 0 14pt'],
  ['.col', 'flex:1;min-width:0'],
  ['.blk-box', 'position:relative;display:flex;flex-direction:row;align-items:flex-start;gap:12pt;margin:0 0 14pt;break-inside:avoid'],
  ['.blk-box>*', 'margin-bottom:0;min-width:0'],
  ['.blk-shape', 'height:24pt;background:var(--accent-pale)'],
  ['.blk-pagehead', 'margin:0'],
  ['.blk-footer', 'margin:0;padding-top:6pt;border-top:.6pt solid var(--line);font-size:7.5pt;color:var(--grey)'],
  ['.blk-footer .blk-name, .blk-footer .blk-strong, .blk-footer .blk-title', 'font-size:inherit;font-weight:inherit;color:inherit;letter-spacing:inherit'],
];

/** The base style sheet, one rule a line. */
export const BASE_CSS = "/* The blocks' own styles. */\n" + RULES.map(([sel, decls]) => `${sel}{${decls}}\n`).join('');

/** What the base style sheet sets for each of its selectors (a list of selectors counts per selector). */
export const DEFAULTS = Object.freeze(
  Object.fromEntries(RULES.flatMap(([sel, decls]) => sel.split(/\s*,\s*/).map((one) => [one, decls]))),
);

/** The head of style.css. */
export const STYLE_HEAD =
  '/* Written by the template builder, and written again each time the template is saved there.\n' +
  '   Put CSS of your own in custom.css: it loads after this file, so it wins, and the builder keeps it. */\n';

/** A new custom.css. */
export const CUSTOM_HEAD =
  "/* CSS of your own. It loads after the builder's styles (style.css), so it wins, and the builder never rewrites it.\n" +
  "   The class names of the blocks are listed in the builder's CSS tab. */\n";
