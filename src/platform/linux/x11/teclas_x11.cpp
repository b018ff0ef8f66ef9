/*
 * Translates Windows virtual-key codes and Unicode characters into X keysyms for a US layout.
 * Contiguous code ranges (digits, letters, keypad digits, function keys) are computed by offset,
 * and every other key is looked up in two tables: the extended one first when the caller says the
 * key is extended, then the plain one as the fallback. Characters map straight to Latin-1 keysyms
 * or to the Unicode keysym range.
 */
#include "platform/linux/x11/teclas_x11.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace quorva {
namespace {

// One table row: a virtual-key code and the keysym it yields.
struct Par {
  std::uint16_t vk;
  SimboloX11 simbolo;
};

// Keys whose extended form is another key.
constexpr Par kEstendidas[] = {
    {0x0D, XK_KP_Enter}, {0x11, XK_Control_R}, {0x12, XK_Alt_R}, {0x21, XK_Prior}, {0x22, XK_Next},
    {0x23, XK_End},      {0x24, XK_Home},      {0x25, XK_Left},  {0x26, XK_Up},    {0x27, XK_Right},
    {0x28, XK_Down},     {0x2D, XK_Insert},    {0x2E, XK_Delete},
};

// Every other key, and the plain form of those above (the navigation keys without the extended flag
// are the keypad's, as on a Windows keyboard).
constexpr Par kTeclas[] = {
    {0x03, XK_Cancel},
    {0x08, XK_BackSpace},
    {0x09, XK_Tab},
    {0x0C, XK_Clear},
    {0x0D, XK_Return},
    {0x10, XK_Shift_L},
    {0x11, XK_Control_L},
    {0x12, XK_Alt_L},
    {0x13, XK_Pause},
    {0x14, XK_Caps_Lock},
    {0x15, XK_Hangul},
    {0x19, XK_Hangul_Hanja},
    {0x1B, XK_Escape},
    {0x1C, XK_Henkan},
    {0x1D, XK_Muhenkan},
    {0x20, XK_space},
    {0x21, XK_KP_Prior},
    {0x22, XK_KP_Next},
    {0x23, XK_KP_End},
    {0x24, XK_KP_Home},
    {0x25, XK_KP_Left},
    {0x26, XK_KP_Up},
    {0x27, XK_KP_Right},
    {0x28, XK_KP_Down},
    {0x29, XK_Select},
    {0x2A, XK_Print},
    {0x2B, XK_Execute},
    {0x2C, XK_Print},
    {0x2D, XK_KP_Insert},
    {0x2E, XK_KP_Delete},
    {0x2F, XK_Help},
    {0x5B, XK_Super_L},
    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},
    {0x5F, XF86XK_Sleep},
    {0x6A, XK_KP_Multiply},
    {0x6B, XK_KP_Add},
    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal},
    {0x6F, XK_KP_Divide},
    {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock},
    {0xA0, XK_Shift_L},
    {0xA1, XK_Shift_R},
    {0xA2, XK_Control_L},
    {0xA3, XK_Control_R},
    {0xA4, XK_Alt_L},
    {0xA5, XK_Alt_R},
    {0xA6, XF86XK_Back},
    {0xA7, XF86XK_Forward},
    {0xA8, XF86XK_Refresh},
    {0xA9, XF86XK_Stop},
    {0xAA, XF86XK_Search},
    {0xAB, XF86XK_Favorites},
    {0xAC, XF86XK_HomePage},
    {0xAD, XF86XK_AudioMute},
    {0xAE, XF86XK_AudioLowerVolume},
    {0xAF, XF86XK_AudioRaiseVolume},
    {0xB0, XF86XK_AudioNext},
    {0xB1, XF86XK_AudioPrev},
    {0xB2, XF86XK_AudioStop},
    {0xB3, XF86XK_AudioPlay},
    {0xB4, XF86XK_Mail},
    {0xB5, XF86XK_AudioMedia},
    {0xB6, XF86XK_MyComputer},
    {0xB7, XF86XK_Calculator},
    // OEM keys as the US layout has them.
    {0xBA, XK_semicolon},
    {0xBB, XK_equal},
    {0xBC, XK_comma},
    {0xBD, XK_minus},
    {0xBE, XK_period},
    {0xBF, XK_slash},
    {0xC0, XK_grave},
    {0xDB, XK_bracketleft},
    {0xDC, XK_backslash},
    {0xDD, XK_bracketright},
    {0xDE, XK_apostrophe},
    {0xE2, XK_less},
};

// Linear scan that returns the first row for vk, or 0 (NoSymbol) when the table has none, which
// callers read as "no key".
SimboloX11 procurar(const auto& tabela, std::uint16_t vk) {
  for (const Par& p : tabela) {
    if (p.vk == vk) return p.simbolo;
  }
  return 0;
}

}  // namespace

SimboloX11 simboloDaTecla(std::uint16_t vk, bool estendida) {
  // These ranges are tested before estendida is looked at, so the flag changes nothing for them.
  // Letters give the lowercase keysym: 'C' (0x43) is XK_a + 2, which is XK_c.
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= 0x60 && vk <= 0x69) return XK_KP_0 + (vk - 0x60);
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);  // F1 to F24
  // An extended code missing from kEstendidas, such as 0x5B, still falls through to kTeclas. 0x2D
  // gives XK_Insert when extended and XK_KP_Insert otherwise.
  if (estendida) {
    if (const SimboloX11 s = procurar(kEstendidas, vk)) return s;
  }
  return procurar(kTeclas, vk);
}

SimboloX11 simboloDoCaractere(char32_t c) {
  // Printable ASCII and U+00A0..U+00FF are their own keysyms, so 'é' U+00E9 is 0xE9. The C1
  // controls U+0080..U+009F and everything above them go to the Unicode range, so '€' U+20AC
  // becomes 0x010020AC.
  if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;
  return 0x01000000 | c;
}

}  // namespace quorva
