#include "platform/linux/x11/atomos_selecao_x11.h"

#include <array>

namespace quorva {

bool AtomosSelecaoX11::internar(Display* d) {
  std::array<char*, 15> nomes = {
      const_cast<char*>("CLIPBOARD"),
      const_cast<char*>("TARGETS"),
      const_cast<char*>("TIMESTAMP"),
      const_cast<char*>("MULTIPLE"),
      const_cast<char*>("ATOM_PAIR"),
      const_cast<char*>("INCR"),
      const_cast<char*>("UTF8_STRING"),
      const_cast<char*>("text/plain;charset=utf-8"),
      const_cast<char*>("TEXT"),
      const_cast<char*>("text/uri-list"),
      const_cast<char*>("x-special/gnome-copied-files"),
      const_cast<char*>("QUORVA_SELECAO_0"),
      const_cast<char*>("QUORVA_SELECAO_1"),
      const_cast<char*>("QUORVA_CARIMBO"),
      const_cast<char*>("_NET_WM_PID"),
  };
  std::array<Atom, 15> a{};
  if (!XInternAtoms(d, nomes.data(), static_cast<int>(nomes.size()), False, a.data())) return false;
  clipboard = a[0];
  targets = a[1];
  timestamp = a[2];
  multiple = a[3];
  atomPair = a[4];
  incr = a[5];
  utf8 = a[6];
  textoPlano = a[7];
  texto = a[8];
  uriList = a[9];
  gnome = a[10];
  leitura[0] = a[11];
  leitura[1] = a[12];
  carimbo = a[13];
  pid = a[14];
  return true;
}

}  // namespace quorva
