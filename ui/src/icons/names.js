// The Lucide icons the page ships, by their Lucide names. The build turns each into one path text
// (tools/icon-paths.mjs); a name that lucide-static does not have stops the build. Keep the list at
// the icons the screens draw: every entry adds its path to icons.js.
export const ICON_NAMES = [
  // Sidebar sections and its foot: invoices receipt, documents files, persons contact, clients
  // users, issuers building-2, templates layout-template, doctypes file-stack, languages
  // languages, media images, people user-cog; collapse and expand the panel-left pair; the theme
  // button sun (light), moon (dark), monitor (system).
  'receipt', 'files', 'contact', 'users', 'building-2', 'layout-template', 'file-stack', 'languages',
  'images', 'folder-open', 'lock', 'user', 'shield', 'activity', 'user-cog', 'panel-left-close',
  'panel-left-open', 'sun', 'moon', 'monitor',

  // Field icons of the address, identifier and contact forms.
  'user-round', 'briefcase', 'id-card', 'map-pin', 'mailbox', 'map', 'globe', 'hash', 'mail', 'phone',
  'link', 'sticky-note', 'landmark',

  // Buttons and menus.
  'plus', 'x', 'check', 'trash-2', 'pencil', 'copy', 'download', 'upload', 'send', 'search',
  'external-link', 'refresh-cw', 'rotate-ccw', 'undo-2', 'redo-2', 'chevron-down', 'chevron-left',
  'chevron-right', 'settings', 'eye', 'eye-off', 'git-fork', 'file-plus', 'user-plus', 'image-plus',

  // Protection, the data folder and export.
  'key-round', 'lock-open', 'shield-check', 'database',

  // Notes and states.
  'info', 'circle-alert', 'triangle-alert', 'circle-check', 'calendar',

  // Money.
  'banknote', 'credit-card', 'percent', 'calculator',

  // Media library and image editor.
  'image', 'tag', 'wand-sparkles', 'crop', 'layers',

  // Template builder blocks, the body text toolbar and the code editor.
  'palette', 'signature', 'stamp', 'type', 'heading-2', 'pilcrow', 'bold', 'italic', 'list-ordered',
  'list', 'align-center', 'align-justify', 'columns-2', 'square-dashed', 'minus', 'move-vertical',
  'shapes', 'panel-top', 'panel-bottom', 'table', 'code-xml', 'text-cursor-input', 'file-text',
  'quote',
];
