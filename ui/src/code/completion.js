// Template completion: placeholders with the data a template sees, block keywords, colour
// variables and the template's files. Pure: works on the text before the cursor.

const OPEN_PH = /\{\{\{?\s*([#/]?)\s*(?:(if|unless|each)\s+)?([\w@./]*)$/;
const BLOCK = /\{\{\s*([#/])\s*(each|if|unless)\b([^}]*)\}\}/g;

/** The open blocks before the cursor, innermost last: [{kind, arg}]. */
export function openBlocks(text) {
  const stack = [];
  for (const m of text.matchAll(BLOCK)) {
    if (m[1] === '#') stack.push({ kind: m[2], arg: m[3].trim() });
    else {
      for (let i = stack.length - 1; i >= 0; i--) {
        if (stack[i].kind === m[2]) {
          stack.splice(i);
          break;
        }
      }
    }
  }
  return stack;
}

const short = (v) => {
  const t = String(v);
  return t.length > 34 ? `${t.slice(0, 33)}…` : t;
};

/** Every key path of a context: lists as one entry, objects descended. */
export function dataPaths(ctx, prefix = '', out = []) {
  if (!ctx || typeof ctx !== 'object') return out;
  for (const [k, v] of Object.entries(ctx)) {
    const path = prefix ? `${prefix}.${k}` : k;
    if (Array.isArray(v)) out.push({ label: path, detail: `list (${v.length})`, type: 'list', list: v });
    else if (v && typeof v === 'object') dataPaths(v, path, out);
    else out.push({ label: path, detail: short(v), type: typeof v === 'boolean' ? 'yesno' : 'value' });
  }
  return out;
}

const valueAt = (ctx, path) => path.split('.').reduce((o, k) => (o && typeof o === 'object' ? o[k] : undefined), ctx);

/**
 * What completion offers at the end of `before` (at most 300 characters before the cursor).
 * @returns {{from: number, options: [{label, detail, section, boost, apply?, reopen?}]}|null}
 *   from counts back from the cursor: the typed path's length
 */
export function templateOptions(before, info) {
  const m = OPEN_PH.exec(before);
  if (m && !/\}\}/.test(before.slice(before.lastIndexOf('{{')))) {
    const [, mark, keyword, path] = m;
    const blocks = openBlocks(before);
    const options = [];
    if (mark === '/') {
      const inner = blocks[blocks.length - 1]?.kind;
      const kinds = inner ? [inner, ...['if', 'each', 'unless'].filter((k) => k !== inner)] : ['if', 'each', 'unless'];
      kinds.forEach((k, i) => options.push({ label: k, detail: i === 0 && inner ? `closes the open {{#${k}}}` : '', boost: 10 - i }));
      return { from: path.length, options };
    }
    if (mark === '#' && !keyword) {
      options.push(
        { label: 'each', detail: 'repeat for each entry of a list', apply: 'each ', reopen: true, boost: 3 },
        { label: 'if', detail: 'show when the value is set', apply: 'if ', reopen: true, boost: 2 },
        { label: 'unless', detail: 'show when the value is not set', apply: 'unless ', reopen: true, boost: 1 },
      );
      return { from: path.length, options };
    }
    const ctx = info?.context ?? {};
    const each = [...blocks].reverse().find((b) => b.kind === 'each');
    if (each && !keyword) {
      const list = valueAt(ctx, each.arg);
      const first = Array.isArray(list) ? list[0] : undefined;
      if (first && typeof first === 'object') {
        for (const p of dataPaths(first)) options.push({ ...p, section: 'This entry', boost: 20 });
      } else if (first !== undefined) options.push({ label: 'this', detail: short(first), section: 'This entry', boost: 20 });
      [['@number', 'position from 1'], ['@index', 'position from 0'], ['@first', 'first entry'], ['@last', 'last entry']]
        .forEach(([label, detail], i) => options.push({ label, detail, section: 'This entry', boost: 15 - i }));
    }
    for (const p of dataPaths(ctx)) {
      if (keyword === 'each' && p.type !== 'list') continue;
      options.push({ label: p.label, detail: p.detail, type: p.type, section: 'Invoice data', boost: p.label.split('.').length > 2 ? -1 : 0 });
    }
    if (!mark && !keyword && !path) {
      options.push(
        { label: '#each', detail: 'repeat', section: 'Blocks', boost: -5 },
        { label: '#if', detail: 'optional part', section: 'Blocks', boost: -5 },
        { label: '#unless', detail: 'opposite of #if', section: 'Blocks', boost: -5 },
        { label: 'else', section: 'Blocks', boost: -5 },
        { label: '!', detail: 'comment', section: 'Blocks', boost: -5 },
      );
    }
    return { from: path.length, options };
  }
  const v = /var\((-[\w-]*)?$/.exec(before);
  if (v) return { from: (v[1] ?? '').length, options: (info?.colors ?? []).map(([label, detail]) => ({ label, detail })) };
  const f = /(?:(?:src|href)\s*=\s*["']|url\(\s*["']?)([^"')\s]*)$/.exec(before);
  if (f) return { from: f[1].length, options: (info?.files ?? []).map((label) => ({ label })) };
  return null;
}

/** Problems as marks: lines below 1 dropped, lines past the end on the last line. */
export function problemRanges(lines, problems) {
  const out = [];
  for (const p of problems ?? []) {
    const n = Math.floor(Number(p.line));
    if (!(n >= 1)) continue;
    const line = Math.min(n, lines.length);
    const text = lines[line - 1] ?? '';
    const start = text.length - text.trimStart().length;
    out.push({ line, from: start, to: text.length, severity: p.severity === 'warning' ? 'warning' : 'error', message: p.message });
  }
  return out;
}

/** The placeholders of a text as [from, to, kind]: "comment", "block" or "plain". */
export function placeholderMarks(text) {
  const out = [];
  const re = /\{\{![\s\S]*?\}\}|\{\{\{[^{}]*\}\}\}|\{\{[^{}]*\}\}/g;
  for (const m of text.matchAll(re)) {
    const t = m[0];
    const kind = t.startsWith('{{!') ? 'comment' : /^\{\{\s*([#/]|else\b)/.test(t) ? 'block' : 'plain';
    out.push([m.index, m.index + t.length, kind]);
  }
  return out;
}
