// Reading a window property in one call, its data owned.
#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "base/posse.h"

namespace quorva {

struct PropriedadeX11 {
  Atom tipo = None;
  int formato = 0;           // 8, 16 or 32; 32-bit items come as longs
  unsigned long itens = 0;   // items read
  unsigned long resto = 0;   // bytes left after them
  PosseC<unsigned char, XFree> dados;
};

// XGetWindowProperty from offset 0 for `unidades` 32-bit units of type `tipo` (AnyPropertyType for
// any); nothing when the call fails or the window has no such property.
std::optional<PropriedadeX11> lerPropriedadeX11(Display* d, Window janela, Atom propriedade, long unidades,
                                                Atom tipo = AnyPropertyType);

}  // namespace quorva
