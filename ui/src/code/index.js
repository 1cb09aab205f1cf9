// The page's code editor (TarnwickCode): a thin layer over CodeMirror 6 that adds template
// completion, placeholder marks, problem marks and moving to a line. Loaded as a script of its
// own when the studio opens.
import {
  autocompletion, closeBrackets, closeBracketsKeymap, completionKeymap, completionStatus as cmStatus,
  currentCompletions as cmCurrent, startCompletion,
} from '@codemirror/autocomplete';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { css } from '@codemirror/lang-css';
import { html } from '@codemirror/lang-html';
import { json, jsonParseLinter } from '@codemirror/lang-json';
import {
  bracketMatching, foldGutter, foldKeymap, HighlightStyle, indentOnInput, indentUnit, syntaxHighlighting,
} from '@codemirror/language';
import { linter, lintKeymap, setDiagnostics } from '@codemirror/lint';
import { highlightSelectionMatches, searchKeymap } from '@codemirror/search';
import { EditorState, RangeSetBuilder } from '@codemirror/state';
import {
  crosshairCursor, Decoration, drawSelection, dropCursor, EditorView, highlightActiveLine,
  highlightActiveLineGutter, highlightSpecialChars, keymap, lineNumbers, rectangularSelection, ViewPlugin,
} from '@codemirror/view';
import { tags as t } from '@lezer/highlight';
import { placeholderMarks, problemRanges, templateOptions } from './completion.js';

export { templateOptions, problemRanges, placeholderMarks, openBlocks } from './completion.js';

const v = (name) => `var(--code-${name})`;
const highlight = HighlightStyle.define([
  { tag: [t.tagName, t.angleBracket], color: v('tag') },
  { tag: t.attributeName, color: v('attr') },
  { tag: [t.string, t.attributeValue], color: v('string') },
  { tag: [t.number, t.unit, t.color], color: v('number') },
  { tag: [t.keyword, t.modifier, t.operatorKeyword], color: v('keyword') },
  { tag: [t.className, t.labelName], color: v('class') },
  { tag: [t.variableName, t.propertyName], color: v('var') },
  { tag: [t.punctuation, t.separator, t.bracket], color: v('punct') },
  { tag: t.comment, color: v('comment'), fontStyle: 'italic' },
]);

const theme = EditorView.theme({
  '&': { height: '100%', fontSize: '13px', backgroundColor: 'var(--surface)', color: 'var(--ink)' },
  '.cm-scroller': { fontFamily: 'var(--font-mono)', lineHeight: '1.55' },
  '.cm-gutters': { backgroundColor: 'var(--surface)', color: 'var(--muted)', border: 'none' },
  '.cm-activeLine': { backgroundColor: v('active') },
  '.cm-activeLineGutter': { backgroundColor: v('active') },
  '&.cm-focused .cm-selectionBackground, .cm-selectionBackground': { backgroundColor: `${v('sel')} !important` },
  '.cm-selectionMatch': { backgroundColor: v('match') },
  '.cm-searchMatch': { backgroundColor: v('find') },
  '.cm-ph': { color: v('ph'), backgroundColor: v('ph-bg'), borderRadius: '3px' },
  '.cm-ph-block': { fontWeight: '700' },
  '.cm-ph-note': { color: v('comment'), fontStyle: 'italic' },
});

const MARK = {
  plain: Decoration.mark({ class: 'cm-ph' }),
  block: Decoration.mark({ class: 'cm-ph cm-ph-block' }),
  comment: Decoration.mark({ class: 'cm-ph cm-ph-note' }),
};

function placeholderDecorations(view) {
  const b = new RangeSetBuilder();
  for (const [from, to, kind] of placeholderMarks(view.state.doc.toString())) b.add(from, to, MARK[kind]);
  return b.finish();
}

const placeholders = ViewPlugin.fromClass(class {
  constructor(view) {
    this.decorations = placeholderDecorations(view);
  }
  update(u) {
    if (u.docChanged) this.decorations = placeholderDecorations(u.view);
  }
}, { decorations: (p) => p.decorations });

function templateSource(info) {
  return (ctx) => {
    const from = Math.max(0, ctx.pos - 300);
    const before = ctx.state.sliceDoc(from, ctx.pos);
    const found = templateOptions(before, info?.());
    if (!found) return null;
    if (!found.options.length && !ctx.explicit) return null;
    const sections = { 'This entry': { name: 'This entry', rank: 0 }, 'Invoice data': { name: 'Invoice data', rank: 1 }, Blocks: { name: 'Blocks', rank: 2 } };
    return {
      from: ctx.pos - found.from,
      validFor: /^[\w@./-]*$/,
      options: found.options.map((o) => ({
        label: o.label, detail: o.detail, boost: o.boost, section: o.section && sections[o.section],
        apply: o.reopen ? (view, c, f, to) => {
          view.dispatch({ changes: { from: f, to, insert: o.apply }, selection: { anchor: f + o.apply.length } });
          startCompletion(view);
        } : o.apply,
      })),
    };
  };
}

function language(path, info) {
  const p = String(path).toLowerCase();
  if (p.endsWith('.css')) return [css()];
  if (p.endsWith('.json')) return [json(), linter(jsonParseLinter(), { delay: 300 })];
  if (p.endsWith('.html') || p.endsWith('.htm')) return [html({ autoCloseTags: true })];
  return [];
}

/** An editor state for a file: the language follows its path. */
export function createState(text, path, { onChange, onCursor, info } = {}) {
  const cursor = (state) => {
    const head = state.selection.main.head;
    const line = state.doc.lineAt(head);
    onCursor?.(line.number, head - line.from + 1);
  };
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(), highlightActiveLineGutter(), highlightSpecialChars(), history(), foldGutter(), drawSelection(),
      dropCursor(), EditorState.allowMultipleSelections.of(true), indentOnInput(), syntaxHighlighting(highlight),
      bracketMatching(), closeBrackets(),
      autocompletion({ icons: false, activateOnTyping: true, override: null }),
      EditorState.languageData.of(() => [{ autocomplete: templateSource(info) }]),
      rectangularSelection(), crosshairCursor(), highlightActiveLine(), highlightSelectionMatches(), placeholders, theme,
      EditorState.tabSize.of(2), indentUnit.of('  '),
      keymap.of([...closeBracketsKeymap, ...defaultKeymap, ...searchKeymap, ...historyKeymap, ...foldKeymap, ...completionKeymap, ...lintKeymap, indentWithTab]),
      EditorView.contentAttributes.of({ 'aria-label': path, spellcheck: 'false', autocorrect: 'off', autocapitalize: 'off' }),
      EditorView.updateListener.of((u) => {
        if (u.docChanged) onChange?.(u.state.doc.toString());
        if (u.docChanged || u.selectionSet || u.focusChanged) cursor(u.state);
      }),
      ...language(path, info),
    ],
  });
}

/** Puts an editor for the state into host; the scroll position is applied on the next frame. */
export function mount(host, state, scroll = 0) {
  const view = new EditorView({ state, parent: host });
  requestAnimationFrame(() => { view.scrollDOM.scrollTop = scroll; });
  return view;
}

const diagnostics = (doc, problems) => problemRanges(doc.toString().split('\n'), problems).map((r) => {
  const line = doc.line(r.line);
  return { from: line.from + r.from, to: line.from + r.to, severity: r.severity, message: r.message, source: 'template' };
});

/** A state with the problem marks. */
export const withProblems = (state, problems) => state.update(setDiagnostics(state, diagnostics(state.doc, problems))).state;

/** Marks the problems in an editor on screen. */
export function showProblems(view, problems) {
  view.dispatch(setDiagnostics(view.state, diagnostics(view.state.doc, problems)));
}

/** Moves the cursor to the start of line n (clamped), in the middle of the view, and focuses. */
export function goToLine(view, n) {
  const doc = view.state.doc;
  const line = doc.line(Math.min(Math.max(1, Math.floor(Number(n)) || 1), doc.lines));
  view.dispatch({ selection: { anchor: line.from }, effects: EditorView.scrollIntoView(line.from, { y: 'center' }) });
  view.focus();
}

export const find = (el) => EditorView.findFromDOM(el);
export const complete = (view) => startCompletion(view);
export const completionStatus = (state) => cmStatus(state) ?? undefined;
export const currentCompletions = (state) => cmCurrent(state);
