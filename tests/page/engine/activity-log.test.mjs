import { test } from 'node:test';
import assert from 'node:assert/strict';
import { LOG_KINDS, describeLog, logIn, logKind, logTarget } from '../../../ui/src/engine/index.js';
import { seeded, testSeed } from './support.mjs';

const entry = (action, target, detail, user) => ({ action, target, detail, user, t: 1767225600 });

// Every action the native side writes, then every action the page sends itself.
const NATIVE_ACTIONS = [
  'signin', 'signin.recovery', 'signin.failed', 'keys.replace.failed', 'signout', 'vault.setup',
  'password.change', 'person.add', 'person.update', 'person.reset', 'person.remove', 'recovery.new',
  'settings.lock', 'data.save', 'template.save', 'template.delete', 'import.workspace',
  'export.workspace', 'export.readable', 'media.add', 'media.edit', 'media.delete', 'media.share',
  'media.private', 'extras.install',
];
const PAGE_ACTIONS = [
  'invoice.add', 'invoice.edit', 'invoice.delete', 'invoice.paid', 'invoice.sent', 'invoice.pdf',
  'document.add', 'document.edit', 'document.delete', 'document.pdf', 'client.add', 'client.edit',
  'client.delete', 'issuer.add', 'issuer.edit', 'issuer.delete', 'issuer.template',
  'issuer.design', 'persons.add', 'persons.edit', 'persons.delete', 'language.add',
  'language.edit', 'language.delete', 'import.data', 'media.logos',
];

test('LOG_KINDS offers the filters in their order with their labels', () => {
  assert.deepEqual(Object.entries(LOG_KINDS), [
    ['all', 'All activity'], ['signin', 'Signing in and out'], ['invoices', 'Invoices'],
    ['documents', 'Documents'], ['clients', 'Clients'], ['persons', 'People'],
    ['issuers', 'Issuers'], ['templates', 'Templates and languages'], ['media', 'Media library'],
    ['people', 'Users and settings'], ['transfer', 'Exports and imports'],
    ['refused', 'Refused changes'], ['files', 'File saves'],
  ]);
  assert.ok(Object.isFrozen(LOG_KINDS));
});

test('logKind sorts each entry under one filter', () => {
  const cases = [
    ['signin', 'signin'], ['signin.recovery', 'signin'], ['signin.failed', 'signin'],
    ['signout', 'signin'], ['password.change', 'signin'],
    ['invoice.paid', 'invoices'], ['client.delete', 'clients'], ['document.pdf', 'documents'],
    ['persons.add', 'persons'], ['issuer.design', 'issuers'],
    ['template.save', 'templates'], ['language.add', 'templates'], ['media.logos', 'media'],
    ['export.readable', 'transfer'], ['import.workspace', 'transfer'], ['import.data', 'transfer'],
    ['person.add', 'people'], ['recovery.new', 'people'], ['settings.lock', 'people'],
    ['vault.setup', 'people'], ['keys.replace.failed', 'people'], ['extras.install', 'people'],
    ['the first word must match whole: invoices.add', 'people', 'invoices.add'],
    ['a longer word is not signin: signing', 'people', 'signing'],
    ['data.saved is not a save', 'people', 'data.saved'],
    ['empty action', 'people', ''],
    ['__proto__ first word', 'people', '__proto__.x'],
    ['constructor first word', 'people', 'constructor'],
    ['toString first word', 'people', 'toString.x'],
  ];
  for (const [name, want, action = name] of cases) assert.equal(logKind(entry(action)), want, name);
});

test('logKind tells refused saves from plain file saves', () => {
  const cases = [
    ['kept items', { kept: ['invoice 7-2026'], changed: [] }, 'refused'],
    ['kept and changed', { kept: ['client Acme'], changed: ['shared'] }, 'refused'],
    ['nothing kept', { kept: [], changed: ['shared'] }, 'files'],
    ['no kept list', { changed: ['shared'] }, 'files'],
    ['no detail', undefined, 'files'],
    ['detail null', null, 'files'],
    ['detail a list', [['x']], 'files'],
    ['kept as text is not a list', { kept: 'invoice 7' }, 'files'],
    ['kept hidden behind a "__proto__" key', JSON.parse('{"__proto__":{"kept":["x"]}}'), 'files'],
    ['kept inherited from a prototype', Object.create({ kept: ['x'] }), 'files'],
  ];
  for (const [name, detail, want] of cases) assert.equal(logKind(entry('data.save', '', detail)), want, name);
});

test('logKind reads entries that are not objects as users and settings', () => {
  for (const bad of [null, undefined, 'signin', 7, [], { action: 42 }]) {
    assert.equal(logKind(bad), 'people', JSON.stringify(bad) ?? 'undefined');
  }
});

test('every known action falls under a filter the page offers', () => {
  for (const action of [...NATIVE_ACTIONS, ...PAGE_ACTIONS]) {
    const kind = logKind(entry(action));
    assert.ok(kind !== 'all' && Object.hasOwn(LOG_KINDS, kind), `${action} -> ${kind}`);
  }
});

test('logIn: which entries each filter shows', () => {
  const entries = {
    'plain save': entry('data.save', '', { changed: ['shared'], created: [], removed: [], kept: [] }),
    'refused save': entry('data.save', '', { changed: [], created: [], removed: [], kept: ['invoice 3'] }),
    'sign-in': entry('signin', '', {}),
    'person added': entry('person.add', 'Ana', { role: 'editor' }),
    'invoice paid': entry('invoice.paid', '7-2026', {}),
  };
  const kinds = ['all', 'files', 'refused', 'signin', 'people', 'invoices', 'no-such-kind', '__proto__'];
  // One digit per kind above.
  const matrix = {
    'plain save': '01000000',
    'refused save': '11100000',
    'sign-in': '10010000',
    'person added': '10001000',
    'invoice paid': '10000100',
  };
  for (const [name, row] of Object.entries(matrix)) {
    const want = row.split('').map((c) => c === '1');
    assert.deepEqual(kinds.map((k) => logIn(entries[name], k)), want, name);
  }
});

test('describeLog gives one sentence per action', () => {
  const templates = { template: (id) => ({ 'tpl-1': 'Classic blue' })[id] ?? '' };
  const cases = [
    ['signin', entry('signin'), 'Signed in'],
    ['recovery sign-in', entry('signin.recovery'), 'Signed in with the recovery key'],
    [
      'failed with the recovery key', entry('signin.failed', '', {}, { id: 'recovery', name: 'Recovery key' }),
      'Tried to sign in with a wrong recovery key',
    ],
    [
      'failed with a password', entry('signin.failed', '', {}, { id: 'p-0123456789ab', name: 'Ana' }),
      'Tried to sign in with a wrong password',
    ],
    ['failed without a user', entry('signin.failed'), 'Tried to sign in with a wrong password'],
    ['lock button', entry('signout', '', { reason: 'button' }), 'Locked the app'],
    ['idle lock', entry('signout', '', { reason: 'idle' }), 'The app locked after time without use'],
    ['window closed', entry('signout', '', { reason: 'close' }), 'Closed the app'],
    ['after recovery', entry('signout', '', { reason: 'recovery' }), 'Locked the app after using the recovery key'],
    ['by an import', entry('signout', '', { reason: 'import' }), 'Signed out by importing a workspace'],
    ['no reason', entry('signout', '', { reason: '' }), 'Signed out'],
    ['unknown reason', entry('signout', '', { reason: 'crash' }), 'Signed out'],
    ['reason constructor', entry('signout', '', { reason: 'constructor' }), 'Signed out'],
    ['reason __proto__', entry('signout', '', JSON.parse('{"reason":"__proto__"}')), 'Signed out'],
    [
      'whole export', entry('export.workspace', 'Exports/Tarnwick 2026-03-01.zip', { kind: 'workspace' }),
      'Exported the whole workspace to Exports/Tarnwick 2026-03-01.zip',
    ],
    ['readable export', entry('export.readable', 'copy.zip'), 'Exported a readable copy to copy.zip'],
    [
      'workspace import with its copy', entry('import.workspace', '', { backup: 'before-import-20260301-1200', files: 9 }),
      'Replaced the data with an imported workspace (the previous data is in before-import-20260301-1200)',
    ],
    [
      'workspace import, first entry', entry('import.workspace', '', { stamp: '20260301-1200' }),
      'Replaced the data with an imported workspace',
    ],
    ['data replaced', entry('import.data', 'old.json', { mode: 'replace', invoices: 4 }), 'Replaced the data with old.json'],
    [
      'data added, every count', entry('import.data', 'copy.zip', {
        mode: 'merge', invoices: 1, documents: 2, persons: 1, clients: 0, issuers: 1, templates: 3, images: 5,
      }),
      'Imported copy.zip: added 1 invoice, 2 documents, 1 person, 0 clients, 1 issuer, 3 templates, 5 images',
    ],
    [
      'data added, optional counts left out at zero', entry('import.data', 'copy.zip', { documents: 0, persons: 0, images: 0 }),
      'Imported copy.zip: added 0 invoices, 0 clients, 0 issuers, 0 templates',
    ],
    [
      'counts that are not numbers read as zero', entry('import.data', 'x.json', { invoices: '3', images: {}, clients: null }),
      'Imported x.json: added 0 invoices, 0 clients, 0 issuers, 0 templates',
    ],
    ['password change', entry('password.change'), 'Changed their password'],
    ['protection on', entry('vault.setup'), 'Switched on protection with passwords'],
    ['person added', entry('person.add', 'Ana', { id: 'p-1', role: 'editor' }), 'Added Ana as editor'],
    ['person added, unknown role', entry('person.add', 'Ana', { role: 'guest' }), 'Added Ana as guest'],
    ['person added, role constructor', entry('person.add', 'Ana', { role: 'constructor' }), 'Added Ana as constructor'],
    ['person added, role not text', entry('person.add', 'Ana', { role: { label: 'x' } }), 'Added Ana as '],
    ['access changed', entry('person.update', 'Ana', { role: 'viewer' }), 'Changed the access of Ana (viewer)'],
    ['admin access', entry('person.update', 'Bo', { role: 'admin' }), 'Changed the access of Bo (admin)'],
    [
      'reset with the recovery key', entry('person.reset', 'Ana', { id: 'p-1', temporary: false }),
      'Set a new password for Ana with the recovery key',
    ],
    ['temporary password', entry('person.reset', 'Ana', { temporary: true }), 'Gave Ana a temporary password'],
    ['reset without the flag', entry('person.reset', 'Ana', {}), 'Gave Ana a temporary password'],
    ['person removed', entry('person.remove', 'Ana', { id: 'p-1' }), 'Removed Ana'],
    ['new recovery key', entry('recovery.new'), 'Made a new recovery key'],
    ['lock after', entry('settings.lock', '', { minutes: 15 }), 'Set the app to lock after 15 minutes without use'],
    ['lock off', entry('settings.lock', '', { minutes: 0 }), 'Turned off locking after time without use'],
    ['lock without minutes', entry('settings.lock', '', {}), 'Turned off locking after time without use'],
    [
      'key upkeep failed', entry('keys.replace.failed', '', { error: 'Could not write vault.json.' }),
      'Replacing keys did not finish: Could not write vault.json.',
    ],
    ['key upkeep failed, no error', entry('keys.replace.failed', '', {}), 'Replacing keys did not finish: unknown error'],
    [
      'refused save', entry('data.save', '', { changed: ['shared'], kept: ['invoice 7-2026', 'client Acme'] }),
      'Tried to change without the right: invoice 7-2026, client Acme',
    ],
    ['one file saved', entry('data.save', '', { changed: ['shared'], kept: [] }), 'Saved 1 data file'],
    ['three files saved', entry('data.save', '', { changed: ['a', 'b', 'c'] }), 'Saved 3 data files'],
    ['only an issuer created', entry('data.save', '', { created: ['i-1'] }), 'Saved 0 data files'],
    ['template saved', entry('template.save', 'tpl-1'), 'Saved the template Classic blue', templates],
    ['template gone', entry('template.delete', 'tpl-9'), 'Deleted the template a template that was deleted', templates],
    ['template without names', entry('template.save', 'tpl-1'), 'Saved the template a template that was deleted'],
    ['language added', entry('language.add', 'Deutsch'), 'Added the language Deutsch'],
    ['language changed', entry('language.edit', 'Deutsch'), 'Changed the translation of Deutsch'],
    ['language removed', entry('language.delete', 'Deutsch'), 'Removed the language Deutsch'],
    ['invoice created', entry('invoice.add', '7-2026'), 'Created invoice 7-2026'],
    ['invoice changed', entry('invoice.edit', '7-2026'), 'Changed invoice 7-2026'],
    ['invoice deleted', entry('invoice.delete', '7-2026'), 'Deleted invoice 7-2026'],
    ['invoice paid', entry('invoice.paid', '7-2026'), 'Marked invoice 7-2026 as paid'],
    ['invoice sent', entry('invoice.sent', '7-2026'), 'Sent invoice 7-2026'],
    ['invoice PDF', entry('invoice.pdf', '7-2026', { issuer: 'Acme' }), 'Downloaded the PDF of invoice 7-2026'],
    ['document created', entry('document.add', 'Offer 3'), 'Created the document Offer 3'],
    ['document changed', entry('document.edit', 'Offer 3'), 'Changed the document Offer 3'],
    ['document deleted', entry('document.delete', 'Offer 3'), 'Deleted the document Offer 3'],
    ['document PDF', entry('document.pdf', 'Offer 3'), 'Downloaded the PDF of the document Offer 3'],
    ['person listed', entry('persons.add', 'Ivo'), 'Added Ivo to People'],
    ['person details', entry('persons.edit', 'Ivo'), 'Changed the details of Ivo in People'],
    ['person unlisted', entry('persons.delete', 'Ivo'), 'Removed Ivo from People'],
    ['client added', entry('client.add', 'Acme'), 'Added the client Acme'],
    ['client changed', entry('client.edit', 'Acme'), 'Changed the client Acme'],
    ['client deleted', entry('client.delete', 'Acme'), 'Deleted the client Acme'],
    ['issuer added', entry('issuer.add', 'Me Ltd'), 'Added the issuer Me Ltd'],
    ['issuer changed', entry('issuer.edit', 'Me Ltd'), 'Changed the issuer Me Ltd'],
    ['issuer deleted', entry('issuer.delete', 'Me Ltd'), 'Deleted the issuer Me Ltd'],
    [
      'issuer template', entry('issuer.template', 'Me Ltd', { template: 'builtin:classic' }),
      'Chose the template builtin:classic for Me Ltd',
    ],
    ['issuer template without one', entry('issuer.template', 'Me Ltd', {}), 'Chose the template  for Me Ltd'],
    ['issuer design', entry('issuer.design', 'Me Ltd'), 'Customised the invoice design of Me Ltd'],
    ['shared image added', entry('media.add', 'logo.png', { id: 'm1', private: false }), 'Added the image logo.png to the media library'],
    ['private image added', entry('media.add', '', { private: true }), 'Added a private image to the media library'],
    ['shared image edited', entry('media.edit', 'logo.png'), 'Renamed or tagged the image logo.png'],
    ['private image edited', entry('media.edit', ''), 'Changed a private image'],
    ['shared image deleted', entry('media.delete', 'logo.png'), 'Deleted the image logo.png from the media library'],
    ['private image deleted', entry('media.delete'), 'Deleted a private image'],
    ['image made private', entry('media.private', ''), 'Made an image private'],
    ['image shared', entry('media.share', 'logo.png'), 'Shared the image logo.png with everyone'],
    ['extras installed', entry('extras.install', 'Tarnwick extras 2.6'), 'Installed the extras Tarnwick extras 2.6'],
    ['one logo moved', entry('media.logos', '', { count: 1 }), 'Moved 1 logo into the media library'],
    ['logos moved', entry('media.logos', '', { count: 3 }), 'Moved 3 logos into the media library'],
    ['logos without a count', entry('media.logos', '', {}), 'Moved 0 logos into the media library'],
  ];
  for (const [name, e, want, names] of cases) assert.equal(describeLog(e, names), want, name);
});

test('describeLog of unknown actions and hostile entries never throws', () => {
  const cases = [
    ['unknown action with its target', entry('backup.made', 'today'), 'backup.made today'],
    ['unknown action alone', entry('backup.made'), 'backup.made'],
    ['empty action', entry(''), 'Unknown action'],
    ['missing action with a target', { target: 'x' }, 'Unknown action x'],
    ['__proto__ action', entry('__proto__', 'y'), '__proto__ y'],
    ['constructor action', entry('constructor'), 'constructor'],
    ['toString action', entry('toString'), 'toString'],
    ['not an object', 'signin', 'Unknown action'],
    ['null', null, 'Unknown action'],
    ['a number as target', entry('invoice.add', 42), 'Created invoice 42'],
    ['an object as target', entry('invoice.add', { n: 1 }), 'Created invoice '],
    ['detail as a list', entry('data.save', '', [['x']]), 'Saved 0 data files'],
    ['detail as text', entry('settings.lock', '', 'minutes'), 'Turned off locking after time without use'],
    [
      'kept hidden behind a "__proto__" key', entry('data.save', '', JSON.parse('{"__proto__":{"kept":["x"]}}')),
      'Saved 0 data files',
    ],
    [
      'kept items that are not text', entry('data.save', '', { kept: ['invoice 1', { x: 1 }, 3] }),
      'Tried to change without the right: invoice 1, , 3',
    ],
  ];
  for (const [name, e, want] of cases) assert.equal(describeLog(e), want, name);
});

test('every known action has its own sentence', () => {
  // A misspelt key in the sentence table would fall back to the bare action name.
  for (const action of [...NATIVE_ACTIONS, ...PAGE_ACTIONS]) {
    assert.ok(!describeLog(entry(action, 'T', {})).startsWith(action), action);
  }
});

test('logTarget cuts to 200 bytes of UTF-8 on a character boundary', () => {
  const cases = [
    ['200 ASCII characters stay', 'a'.repeat(200), 'a'.repeat(200)],
    ['201 ASCII characters lose one', 'a'.repeat(201), 'a'.repeat(200)],
    ['100 two-byte letters fill 200 bytes', 'ж'.repeat(100), 'ж'.repeat(100)],
    // 100 characters of three bytes each would be 300 bytes: too long for the native side.
    ['three-byte characters are counted by bytes', '€'.repeat(100), '€'.repeat(66)],
    ['a four-byte character is never split', 'a' + '😀'.repeat(50), 'a' + '😀'.repeat(49)],
    ['a lone surrogate counts as its three-byte replacement', 'a'.repeat(198) + '\uD800', 'a'.repeat(198)],
    ['a number is written out', 42, '42'],
    ['null is empty', null, ''],
    ['an object is empty', { toString: () => 'x' }, ''],
  ];
  for (const [name, input, want] of cases) assert.equal(logTarget(input), want, name);
});

test('logTarget keeps the longest prefix that fits, for random texts', () => {
  const seed = testSeed();
  const rnd = seeded(seed);
  const pool = ['a', 'Z', ' ', 'é', 'ж', '€', '中', '😀', '𝄞', '\uDC00'];
  for (let i = 0; i < 300; i++) {
    let s = '';
    const n = Math.floor(rnd() * 140);
    for (let k = 0; k < n; k++) s += pool[Math.floor(rnd() * pool.length)];
    const got = logTarget(s);
    const rest = [...s.slice(got.length)];
    const msg = `seed ${seed}, text ${JSON.stringify(s)}`;
    assert.ok(s.startsWith(got), msg);
    assert.ok(Buffer.byteLength(got) <= 200, msg);
    if (rest.length) assert.ok(Buffer.byteLength(got + rest[0]) > 200, msg);
  }
});
