// The note at the top of every page file the builder writes. The placeholder language drops
// comments when filling, so the note never reaches an invoice.

export const BUILT_NOTE =
  '{{! Made with the template builder. To change the layout, open it there again. Changes made to ' +
  'this file and to style.css are replaced when the template is saved from the builder; CSS of ' +
  'your own goes in custom.css, which the builder keeps. }}\n';

const LEADING_NOTE = /^\{\{!\s*Made with the template builder\.[\s\S]*?\}\}\n?/;

/** The page code without one leading builder note. */
export const builtCode = (text) => String(text ?? '').replace(LEADING_NOTE, '');
