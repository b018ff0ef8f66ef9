// Keys as the page sends them: characters typed as themselves, other keys and shortcuts as
// Windows virtual-key codes.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { teclaParaEnvio } from '../../console/nucleo/teclas.js';

const tecla = (key, code, extra = {}) => teclaParaEnvio({ key, code, ctrlKey: false, altKey: false, metaKey: false,
  isComposing: false, altGraph: false, ...extra });

test('caracteres vão como texto, com o código da tecla junto', () => {
  const casos = [
    ['a', 'KeyA', { k: 'a', c: 65, b: 0 }],
    ['A', 'KeyA', { k: 'A', c: 65, b: 0 }],
    ['é', 'KeyE', { k: 'é', c: 69, b: 0 }],
    [' ', 'Space', { k: ' ', c: 32, b: 0 }],
    ['7', 'Numpad7', { k: '7', c: 0x67, b: 0 }],
    ['ç', 'Semicolon', { k: 'ç', c: 0xba, b: 0 }],
    // A character of a key the table does not name, and one beyond U+FFFF.
    ['€', 'IntlRo', { k: '€', c: 0, b: 0 }],
    ['😀', '', { k: '😀', c: 0, b: 0 }],
  ];
  for (const [key, code, esperado] of casos) assert.deepEqual(tecla(key, code), esperado, key);
  // AltGr arrives as Ctrl+Alt on Windows and still types its character.
  assert.deepEqual(tecla('€', 'KeyE', { ctrlKey: true, altKey: true, altGraph: true }), { k: '€', c: 69, b: 0 });
});

test('teclas sem caractere e atalhos vão como código virtual', () => {
  const casos = [
    ['Enter', 'Enter', 13], ['Enter', 'NumpadEnter', 13], ['Backspace', 'Backspace', 8], ['Tab', 'Tab', 9],
    ['Escape', 'Escape', 27], ['ArrowLeft', 'ArrowLeft', 37], ['ArrowUp', 'ArrowUp', 38],
    ['ArrowRight', 'ArrowRight', 39], ['ArrowDown', 'ArrowDown', 40], ['Home', 'Home', 36], ['End', 'End', 35],
    ['PageUp', 'PageUp', 33], ['PageDown', 'PageDown', 34], ['Insert', 'Insert', 45], ['Delete', 'Delete', 46],
    ['F1', 'F1', 0x70], ['F12', 'F12', 0x7b], ['Shift', 'ShiftLeft', 0xa0], ['Control', 'ControlRight', 0xa3],
    ['Alt', 'AltLeft', 0xa4], ['AltGraph', 'AltRight', 0xa5], ['Meta', 'MetaLeft', 0x5b],
    ['CapsLock', 'CapsLock', 0x14],
  ];
  for (const [key, code, c] of casos) assert.deepEqual(tecla(key, code), { c, b: 1 }, code);
  const atalhos = [
    ['c', 'KeyC', { ctrlKey: true }, 67], ['V', 'KeyV', { ctrlKey: true }, 86], ['4', 'Digit4', { altKey: true }, 52],
    ['l', 'KeyL', { metaKey: true }, 76], ['-', 'Minus', { ctrlKey: true }, 0xbd],
  ];
  for (const [key, code, mod, c] of atalhos) assert.deepEqual(tecla(key, code, mod), { c, b: 1 }, `${code} com ${Object.keys(mod)}`);
});

test('tecla morta, composição e teclas sem código não enviam nada', () => {
  assert.equal(tecla('Dead', 'Quote'), null);
  assert.equal(tecla('Process', 'KeyA'), null);
  assert.equal(tecla('a', 'KeyA', { isComposing: true }), null);
  assert.equal(tecla('Unidentified', 'Lang1'), null);
  assert.equal(tecla('MediaPlayPause', 'MediaPlayPause'), null);
  assert.equal(tecla('ã', 'IntlRo', { ctrlKey: true }), null);
});
