// References from records to images of the media library ("media:" and a 32-hex-digit id),
// and where an image is used.

import { isObj, own } from './text.js';

const MEDIA_REF_RE = /^media:([0-9a-f]{32})$/;

/** The image id of a media reference, else empty text (upper-case digits do not count). */
export function mediaId(value) {
  if (typeof value !== 'string') return '';
  const m = MEDIA_REF_RE.exec(value);
  return m ? m[1] : '';
}

/** The media reference of an image id. */
export const mediaRef = (id) => 'media:' + id;

/**
 * The library images an issuer or frozen issuer uses: its logo, then every media reference
 * among its per-template settings; each id once, in that order.
 */
export function mediaRefs(issuer) {
  const ids = [];
  const add = (v) => {
    const id = mediaId(v);
    if (id && !ids.includes(id)) ids.push(id);
  };
  if (!isObj(issuer)) return ids;
  add(own(issuer, 'logo'));
  const t = own(issuer, 'template');
  const custom = isObj(t) ? own(t, 'custom') : undefined;
  if (isObj(custom)) {
    for (const tplId of Object.keys(custom)) {
      const settings = custom[tplId];
      if (!isObj(settings)) continue;
      for (const key of Object.keys(settings)) add(settings[key]);
    }
  }
  return ids;
}

/** Where an image is used: the issuers that use it and the number of invoices frozen with it. */
export function mediaUse(id, issuers, invoices) {
  const listOf = (v) => (Array.isArray(v) ? v : []);
  return {
    issuers: listOf(issuers).filter((iss) => mediaRefs(iss).includes(id)),
    invoices: listOf(invoices).filter((inv) => isObj(inv) && mediaRefs(inv.issuer).includes(id))
      .length,
  };
}
