// What a saved page uses: the template settings its blocks bring, the looks with CSS of their own,
// and the images added while the builder was open.
import { KINDS, offeredKinds } from './kinds.js';
import { lookHasCss } from './variants.js';
import { walk } from './style-writer.js';

const SIGNATURE = {
  id: 'signatureImage', type: 'image', label: 'Handwritten signature',
  hint: 'A scan of the signature from the media library, best with a transparent background.',
};

/** The settings blocks bring (TemplateSetting), by kind. */
export const BLOCK_SETTINGS = Object.freeze({
  signature: Object.freeze([SIGNATURE]),
  stamp: Object.freeze([{
    id: 'stamp', type: 'image', label: 'Stamp',
    hint: 'A company stamp from the media library, best with a transparent background.',
  }]),
  docsign: Object.freeze([SIGNATURE, {
    id: 'stamp', type: 'image', label: 'Stamp',
    hint: 'The company stamp from the media library, best with a transparent background.',
  }]),
});

/**
 * The settings the page code uses: for every kind of the mode that brings settings, each setting
 * whose "settings." + id occurs in the code, once each, in kind order.
 * @param {string} html the page code
 * @param {'invoice'|'document'} [mode]
 * @returns {object[]} TemplateSetting list (copies)
 */
export function usedSettings(html, mode = 'invoice') {
  const seen = new Set();
  const out = [];
  for (const kind of offeredKinds(mode, true)) {
    for (const s of KINDS[kind].settings.length ? BLOCK_SETTINGS[kind] : []) {
      if (seen.has(s.id) || !html.includes(`settings.${s.id}`)) continue;
      seen.add(s.id);
      out.push({ ...s });
    }
  }
  return out;
}

/** The looks in use that add CSS, as "kind:id". */
export function usedLooks(components) {
  const out = new Set();
  for (const c of walk(components)) {
    if (c.type === 'inv-block' && lookHasCss(c.kind, c.variant)) out.add(`${c.kind}:${c.variant}`);
  }
  return out;
}

/**
 * The images to keep among those added while the builder was open: each whose path occurs in the
 * page code between double quotes, or anywhere in style.css or custom.css.
 * @param {string[]} paths
 * @param {{html: string, css: string, customCss?: string}} code
 */
export function usedAssets(paths, { html, css, customCss = '' }) {
  return paths.filter((p) => html.includes(`"${p}"`) || css.includes(p) || customCss.includes(p));
}
