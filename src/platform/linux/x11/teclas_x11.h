// The keysyms that stand for Windows virtual-key codes and for typed characters.
#pragma once

#include <cstdint>

namespace quorva {

// X11 KeySym, without Xlib's headers.
using SimboloX11 = unsigned long;

// The keysym of the key a virtual-key code names, on a US layout; `estendida` tells the extended
// keys apart (VK_RETURN: Return or KP_Enter; VK_CONTROL: Control_L or Control_R; the navigation
// keys: the main block or the keypad). 0 for codes without one.
SimboloX11 simboloDaTecla(std::uint16_t vk, bool estendida);

// The keysym that types the character: Latin-1 keysyms for U+0020..U+007E and U+00A0..U+00FF,
// Unicode keysyms (0x01000000 + code point) for the rest.
SimboloX11 simboloDoCaractere(char32_t c);

}  // namespace quorva
