// Which characters a font file has, and the unicode-range text that limits a face to them.

const covers = new WeakMap();

/**
 * The code points of a font's character map, read once per byte array.
 * @returns {Set<number>|null} null when the font library cannot read the file
 */
export function coverOf(bytes, fontkit) {
  if (covers.has(bytes)) return covers.get(bytes);
  let set = null;
  try {
    set = new Set(fontkit.create(bytes).characterSet);
  } catch {
    set = null;
  }
  covers.set(bytes, set);
  return set;
}

/** Code points as unicode-range text: "U+20-7E,U+A0-17F"; a single one as "U+41". */
export function rangesOf(set) {
  const points = [...new Set(set)].filter((c) => Number.isInteger(c) && c >= 0).sort((a, b) => a - b);
  const runs = [];
  for (let i = 0; i < points.length; ) {
    let j = i;
    while (j + 1 < points.length && points[j + 1] === points[j] + 1) j++;
    const a = points[i].toString(16).toUpperCase();
    runs.push(i === j ? `U+${a}` : `U+${a}-${points[j].toString(16).toUpperCase()}`);
    i = j + 1;
  }
  return runs.join(',');
}
