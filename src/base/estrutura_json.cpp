#include "base/estrutura_json.h"

namespace quorva {

EstruturaJson::Sinal EstruturaJson::avancar(char c) {
  if (emTexto_) {
    if (escape_) {
      escape_ = false;
    } else if (c == '\\') {
      escape_ = true;
    } else if (c == '"') {
      emTexto_ = false;
    }
    return Sinal::nenhum;
  }
  switch (c) {
    case '"':
      emTexto_ = true;
      return Sinal::nenhum;
    case '{':
    case '[':
      ++profundidade_;
      return Sinal::abre;
    case '}':
    case ']':
      if (profundidade_ > 0) --profundidade_;
      return Sinal::fecha;
    case ',':
      return Sinal::virgula;
    default:
      return Sinal::nenhum;
  }
}

bool dentroDosLimites(std::string_view texto, const LimitesJson& limites) {
  EstruturaJson estrutura;
  std::size_t elementos = 0;
  for (const char c : texto) {
    switch (estrutura.avancar(c)) {
      case EstruturaJson::Sinal::abre:
        if (estrutura.profundidade() > limites.profundidade) return false;
        [[fallthrough]];
      case EstruturaJson::Sinal::virgula:
        if (++elementos > limites.elementos) return false;
        break;
      case EstruturaJson::Sinal::fecha:
      case EstruturaJson::Sinal::nenhum:
        break;
    }
  }
  return true;
}

}  // namespace quorva
