// Marking the parts of a page that show issuer fields, so the studio's Customise mode can put a
// clickable outline over them. Only tags grow (an attribute is added), so every line keeps its
// number and "Line N" messages stay true.

/** Placeholder -> issuer field, for the fields a click on the page can change. */
export const EDITABLE = Object.freeze({
  'issuer.logo': 'logo',
  'issuer.name': 'name',
  'issuer.thanks': 'thanks',
  'issuer.tagline': 'tagline',
  'issuer.wordmark': 'wordmark',
  'issuer.email': 'email',
  'issuer.phone': 'phone',
  'issuer.website': 'website',
});

/** The label of each editable issuer field. */
export const FIELD_LABELS = Object.freeze({
  logo: 'Logo', name: 'Name', thanks: 'Closing line', tagline: 'Tagline', wordmark: 'Wordmark',
  email: 'Email', phone: 'Phone', website: 'Website',
});

const FIELDS = Object.keys(EDITABLE).map((p) => p.replace('.', '\\.')).join('|');
const PLACEHOLDER = new RegExp(`\\{\\{\\{?\\s*(${FIELDS})\\s*\\}\\}\\}?`, 'g');
const VOID = new Set(['img', 'br', 'hr', 'input', 'meta', 'link', 'wbr', 'source', 'col', 'area']);

/** The index of the ">" that closes the tag opened at lt, stepping over quoted values; -1 when none. */
function tagEnd(src, lt) {
  let quote = '';
  for (let i = lt + 1; i < src.length; i++) {
    const c = src[i];
    if (quote) {
      if (c === quote) quote = '';
    } else if (c === '"' || c === "'") {
      quote = c;
    } else if (c === '>') {
      return i;
    }
  }
  return -1;
}

/** The page source with data-ed="<placeholders>" on each tag that shows an editable issuer field. */
export function markEditable(source) {
  const src = String(source ?? '');
  const tags = new Map(); // where the tag opens -> {at, paths}
  for (const m of src.matchAll(PLACEHOLDER)) {
    const i = m.index;
    const lt = i > 0 ? src.lastIndexOf('<', i - 1) : -1;
    const gt = i > 0 ? src.lastIndexOf('>', i - 1) : -1;
    const inside = lt > gt;
    const open = inside ? lt : gt > 0 ? src.lastIndexOf('<', gt - 1) : -1;
    if (open < 0 || !/^<[a-z]/i.test(src.slice(open, open + 2))) continue;
    const name = /^<([a-z][\w-]*)/i.exec(src.slice(open))[1].toLowerCase();
    if (!inside && VOID.has(name)) continue;
    let tag = tags.get(open);
    if (!tag) {
      const end = tagEnd(src, open);
      if (end < 0 || /\sdata-ed\s*=/i.test(src.slice(open, end))) {
        tags.set(open, null);
        continue;
      }
      tag = { at: src[end - 1] === '/' ? end - 1 : end, paths: [] };
      tags.set(open, tag);
    }
    if (tag && !tag.paths.includes(m[1])) tag.paths.push(m[1]);
  }
  let out = src;
  const marks = [...tags.values()].filter(Boolean).sort((a, b) => b.at - a.at);
  for (const { at, paths } of marks) out = `${out.slice(0, at)} data-ed="${paths.join(' ')}"${out.slice(at)}`;
  return out;
}
