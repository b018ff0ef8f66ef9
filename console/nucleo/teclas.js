// Keys of the technician's keyboard as the computer takes them: a character is typed as itself
// ({k, b: 0}), whatever the computer's keyboard layout; any other key, and every key while Ctrl, Alt
// or Meta is held (shortcuts), travels as the Windows virtual-key code ({c, b: 1}).

// KeyboardEvent.code (the physical key, independent of the layout) -> Windows virtual-key code.
export const VK = Object.freeze({
  Backspace: 0x08, Tab: 0x09, Enter: 0x0d, NumpadEnter: 0x0d, Pause: 0x13, CapsLock: 0x14, Escape: 0x1b,
  Space: 0x20, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24,
  ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
  PrintScreen: 0x2c, Insert: 0x2d, Delete: 0x2e,
  MetaLeft: 0x5b, MetaRight: 0x5c, OSLeft: 0x5b, OSRight: 0x5c, ContextMenu: 0x5d,
  NumpadMultiply: 0x6a, NumpadAdd: 0x6b, NumpadSubtract: 0x6d, NumpadDecimal: 0x6e, NumpadDivide: 0x6f,
  NumLock: 0x90, ScrollLock: 0x91,
  ShiftLeft: 0xa0, ShiftRight: 0xa1, ControlLeft: 0xa2, ControlRight: 0xa3, AltLeft: 0xa4, AltRight: 0xa5,
  Semicolon: 0xba, Equal: 0xbb, Comma: 0xbc, Minus: 0xbd, Period: 0xbe, Slash: 0xbf, Backquote: 0xc0,
  BracketLeft: 0xdb, Backslash: 0xdc, BracketRight: 0xdd, Quote: 0xde, IntlBackslash: 0xe2,
  ...Object.fromEntries([...'ABCDEFGHIJKLMNOPQRSTUVWXYZ'].map((l) => ['Key' + l, l.charCodeAt(0)])),
  ...Object.fromEntries([...'0123456789'].map((d, i) => ['Digit' + d, 0x30 + i])),
  ...Object.fromEntries([...'0123456789'].map((d, i) => ['Numpad' + d, 0x60 + i])),
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => ['F' + (i + 1), 0x70 + i])),
});

function umCaractere(texto) {
  if (!texto) return false;
  const pontos = [...texto];
  return pontos.length === 1 && pontos[0].codePointAt(0) >= 0x20 && pontos[0].codePointAt(0) !== 0x7f;
}

// What a key event sends: {k, c, b} or null when nothing should go (a dead key or a composition in
// progress, which end in the composed character; a key without a character and without a code).
// ev: the KeyboardEvent fields key, code, ctrlKey, altKey, metaKey, isComposing and altGraph (the
// AltGraph modifier state; AltGr arrives as Ctrl+Alt on Windows and must still type its character).
export function teclaParaEnvio(ev) {
  if (ev.isComposing || ev.key === 'Dead' || ev.key === 'Process' || ev.key === 'Unidentified') return null;
  const c = VK[ev.code] ?? 0;
  const atalho = (ev.ctrlKey || ev.altKey || ev.metaKey) && !ev.altGraph;
  if (!atalho && umCaractere(ev.key)) return { k: ev.key, c, b: 0 };
  return c ? { c, b: 1 } : null;
}
