// Text measuring with fixed widths per UTF-16 code unit, so layouts can be worked out by hand:
// a space 3 px, 'i' 4 px, the second half of a surrogate pair 0 (a pair counts once), the rest 7.
#pragma once

#include <string_view>

#include "ui/chat_layout.h"

namespace quorva::teste {

inline int larguraFixa(std::u16string_view s) {
  int w = 0;
  for (char16_t c : s) w += c == u' ' ? 3 : c == u'i' ? 4 : (c >= 0xDC00 && c <= 0xDFFF) ? 0 : 7;
  return w;
}

struct MedidorFixo : MedidorChat {
  int linha = 16;
  int chamadas = 0;
  int largura(std::u16string_view trecho) override {
    ++chamadas;
    return larguraFixa(trecho);
  }
  int alturaLinha() override { return linha; }
  Tamanho medirHora(std::string_view hora, int) override { return {7 * static_cast<int>(hora.size()), 12}; }
  int alturaRotulo(std::string_view, int) override { return 13; }
};

}  // namespace quorva::teste
