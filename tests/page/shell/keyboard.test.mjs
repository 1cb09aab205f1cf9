import './setup.mjs';
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { tabShortcut } from '../../../ui/src/index/shell/keyboard.js';

// [keys, key event, shortcut wanted]
const KEYS = [
  ['Ctrl+Tab', { key: 'Tab', ctrlKey: true }, 'tab-next'],
  ['Meta+Tab counts as Ctrl', { key: 'Tab', metaKey: true }, 'tab-next'],
  ['Ctrl+Shift+Tab', { key: 'Tab', ctrlKey: true, shiftKey: true }, 'tab-prev'],
  ['Ctrl+Shift+Tab as GTK reports it (ISO_Left_Tab)', { key: 'Unidentified', code: 'Tab', ctrlKey: true, shiftKey: true }, 'tab-prev'],
  ['an unidentified key with another code', { key: 'Unidentified', code: 'F13', ctrlKey: true }, null],
  ['Ctrl+PageDown', { key: 'PageDown', ctrlKey: true }, 'tab-next'],
  ['Ctrl+PageUp', { key: 'PageUp', ctrlKey: true }, 'tab-prev'],
  ['Ctrl+Shift+PageUp still steps back', { key: 'PageUp', ctrlKey: true, shiftKey: true }, 'tab-prev'],
  ['Ctrl+W', { key: 'w', ctrlKey: true }, 'tab-close'],
  ['Ctrl+W with Caps Lock', { key: 'W', ctrlKey: true }, 'tab-close'],
  ['Ctrl+Shift+W is not closing', { key: 'W', ctrlKey: true, shiftKey: true }, null],
  ['Ctrl+Alt+Tab is left alone', { key: 'Tab', ctrlKey: true, altKey: true }, null],
  ['Tab alone moves the focus', { key: 'Tab' }, null],
  ['W alone is typing', { key: 'w' }, null],
  ['Ctrl+S is not a tab key', { key: 's', ctrlKey: true }, null],
];

for (const [keys, event, want] of KEYS) {
  test(`keyboard: ${keys}`, () => assert.equal(tabShortcut(event), want));
}
