// Reads a template's page text into a tree of text, var and block nodes. The language is a small
// mustache-like subset that is only ever interpreted, never compiled, so a template cannot run
// code. The parser never throws: every problem becomes a "Line N: ..." error sentence.

const BLOCK_KINDS = new Set(['if', 'unless', 'each']);

/** Text nodes: {type 'text', v}; vars: {type 'var', path, raw, line}; blocks: {type, path, body, alt, line}. */
const textNode = (v) => ({ type: 'text', v });

// The first 20 characters from the opening braces, counted by code point so a surrogate pair is
// never split in the message.
const excerpt = (source, at) => Array.from(source.slice(at, at + 40)).slice(0, 20).join('');

/**
 * Parses a template text.
 * @param {string|null|undefined} source
 * @returns {{ast: object[], errors: string[]}}
 */
export function parse(source) {
  const src = source == null ? '' : String(source);
  const ast = [];
  const errors = [];
  const open = []; // open blocks, innermost last
  let part = ast; // the list receiving nodes: the root, a block's body or its else-part
  let pos = 0;
  let line = 1;
  let counted = 0; // position up to which line feeds have been counted

  const lineAt = (at) => {
    for (let i = src.indexOf('\n', counted); i !== -1 && i < at; i = src.indexOf('\n', i + 1)) line++;
    counted = at;
    return line;
  };
  const partOf = (block) => (block.inAlt ? block.alt : block.body);

  while (pos < src.length) {
    const at = src.indexOf('{{', pos);
    if (at === -1) {
      part.push(textNode(src.slice(pos)));
      break;
    }
    if (at > pos) part.push(textNode(src.slice(pos, at)));
    const n = lineAt(at);

    if (src.startsWith('{{!--', at)) {
      const end = src.indexOf('--}}', at + 5);
      if (end === -1) {
        errors.push(`Line ${n}: a {{!-- comment --}} is never closed.`);
        break;
      }
      pos = end + 4;
      continue;
    }

    const isRaw = src[at + 2] === '{';
    const close = isRaw ? '}}}' : '}}';
    const start = at + (isRaw ? 3 : 2);
    const end = src.indexOf(close, start);
    if (end === -1) {
      errors.push(`Line ${n}: "${excerpt(src, at)}…" is missing its closing ${close}.`);
      break;
    }
    pos = end + close.length;
    const content = src.slice(start, end).trim();

    if (content.startsWith('!')) continue;
    if (isRaw) {
      part.push({ type: 'var', path: content, raw: true, line: n });
      continue;
    }

    if (content.startsWith('#')) {
      const m = /^#(\S*)\s*([\s\S]*)$/.exec(content);
      const name = m[1];
      const path = m[2].trim();
      if (!BLOCK_KINDS.has(name)) {
        errors.push(`Line ${n}: {{#${name}}} is not supported. Use #if, #unless or #each.`);
      } else if (!path) {
        errors.push(`Line ${n}: {{#${name}}} needs a name, e.g. {{#${name} items}}.`);
      } else {
        const block = { type: name, path, body: [], alt: [], line: n };
        part.push(block);
        open.push(block);
        part = block.body;
      }
      continue;
    }

    if (content.startsWith('/')) {
      const name = content.slice(1).trim().split(/\s+/)[0];
      const block = open.at(-1);
      if (!block) {
        errors.push(`Line ${n}: {{/${name}}} has no matching {{#${name}}}.`);
        continue;
      }
      if (block.type !== name) {
        errors.push(`Line ${n}: {{/${name}}} closes {{#${block.type}}} from line ${block.line}.`);
      }
      open.pop();
      delete block.inAlt;
      part = open.length ? partOf(open.at(-1)) : ast;
      continue;
    }

    if (content === 'else') {
      const block = open.at(-1);
      if (!block) {
        errors.push(`Line ${n}: {{else}} is outside any {{#if}}, {{#unless}} or {{#each}}.`);
      } else {
        block.inAlt = true;
        part = block.alt;
      }
      continue;
    }

    if (!content) {
      errors.push(`Line ${n}: empty {{ }}.`);
      continue;
    }
    part.push({ type: 'var', path: content, raw: false, line: n });
  }

  for (let i = open.length - 1; i >= 0; i--) {
    const block = open[i];
    delete block.inAlt;
    errors.push(`Line ${block.line}: {{#${block.type} ${block.path}}} is never closed.`);
  }
  return { ast, errors };
}
