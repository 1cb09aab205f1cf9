// Builds zip bytes by hand, so tests can make archives that no honest zip writer would: names
// that climb out, links, sizes that lie, zip64 sizes of many gigabytes.
import { deflateSync, strToU8 } from 'fflate';

const UNIX = 3;

/**
 * @param {{name: string, data?: string|Uint8Array, method?: 0|8, attrs?: number, madeBy?: number,
 *   flags?: number, size?: number, zip64Size?: number}[]} entries
 *   size overrides the stated unpacked size; zip64Size states it in a zip64 extra field.
 */
export function buildZip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const e of entries) {
    const name = strToU8(e.name);
    const raw = typeof e.data === 'string' ? strToU8(e.data) : e.data ?? new Uint8Array(0);
    const method = e.method ?? 8;
    const packed = method === 8 ? deflateSync(raw) : raw;
    const size = e.zip64Size !== undefined ? 0xffffffff : e.size ?? raw.length;
    const extra = new Uint8Array(e.zip64Size !== undefined ? 12 : 0);
    if (extra.length) {
      const v = new DataView(extra.buffer);
      v.setUint16(0, 1, true);
      v.setUint16(2, 8, true);
      v.setBigUint64(4, BigInt(e.zip64Size), true);
    }
    const flags = (e.flags ?? 0) | 0x0800;

    const local = new Uint8Array(30 + name.length + packed.length);
    const lv = new DataView(local.buffer);
    lv.setUint32(0, 0x04034b50, true);
    lv.setUint16(4, 20, true);
    lv.setUint16(6, flags, true);
    lv.setUint16(8, method, true);
    lv.setUint32(18, packed.length, true);
    lv.setUint32(22, Math.min(size, 0xffffffff), true);
    lv.setUint16(26, name.length, true);
    local.set(name, 30);
    local.set(packed, 30 + name.length);

    const central = new Uint8Array(46 + name.length + extra.length);
    const cv = new DataView(central.buffer);
    cv.setUint32(0, 0x02014b50, true);
    cv.setUint16(4, ((e.madeBy ?? UNIX) << 8) | 20, true);
    cv.setUint16(6, 20, true);
    cv.setUint16(8, flags, true);
    cv.setUint16(10, method, true);
    cv.setUint32(20, packed.length, true);
    cv.setUint32(24, Math.min(size, 0xffffffff), true);
    cv.setUint16(28, name.length, true);
    cv.setUint16(30, extra.length, true);
    cv.setUint32(38, e.attrs ?? (0o100644 << 16) >>> 0, true);
    cv.setUint32(42, offset, true);
    central.set(name, 46);
    central.set(extra, 46 + name.length);

    locals.push(local);
    centrals.push(central);
    offset += local.length;
  }
  const dirSize = centrals.reduce((n, c) => n + c.length, 0);
  const end = new Uint8Array(22);
  const ev = new DataView(end.buffer);
  ev.setUint32(0, 0x06054b50, true);
  ev.setUint16(8, entries.length, true);
  ev.setUint16(10, entries.length, true);
  ev.setUint32(12, dirSize, true);
  ev.setUint32(16, offset, true);
  const out = new Uint8Array(offset + dirSize + 22);
  let at = 0;
  for (const part of [...locals, ...centrals, end]) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

/** A zip of {path: text} made by the ordinary writer. */
export { zipSync } from 'fflate';
