// The note of a copy that finds its data folder held by another running copy of the program.

/**
 * What the page says when `holder` ({host, pid, since} as the native side read it from the lock
 * file, or {} when that could not be read) writes to the data folder.
 */
export function heldText(holder) {
  const h = holder ?? {};
  const who = typeof h.host === 'string' && h.host
    ? `Tarnwick on ${h.host} (process ${h.pid}, started ${h.since})`
    : 'Another copy of Tarnwick';
  return `${who} is using this data folder, so changes made here will not be saved. Close it there and start Tarnwick again to make changes.`;
}
