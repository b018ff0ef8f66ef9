#include "platform/linux/x11/propriedade_x11.h"

namespace quorva {

std::optional<PropriedadeX11> lerPropriedadeX11(Display* d, Window janela, Atom propriedade, long unidades, Atom tipo) {
  PropriedadeX11 p;
  unsigned char* bruto = nullptr;
  const int st = XGetWindowProperty(d, janela, propriedade, 0, unidades, False, tipo, &p.tipo, &p.formato, &p.itens,
                                    &p.resto, &bruto);
  p.dados.reset(bruto);
  if (st != Success || p.tipo == None) return std::nullopt;
  return p;
}

}  // namespace quorva
