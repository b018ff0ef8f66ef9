/*
 * Checks service names against a fixed ASCII character set and a length limit, and maps the three
 * service action words to AcaoServico.
 */
#include "systools/servicos.h"

#include <algorithm>

namespace quorva {

bool nomeServicoValido(std::string_view nome) {
  // Size is in bytes; any non-ASCII byte then fails the character test below.
  if (nome.empty() || nome.size() > 80) return false;
  return std::all_of(nome.begin(), nome.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-' || c == '$' || c == '@';
  });
}

std::optional<AcaoServico> acaoDoPedido(std::string_view a) {
  if (a == "start") return AcaoServico::iniciar;
  if (a == "stop") return AcaoServico::parar;
  if (a == "restart") return AcaoServico::reiniciar;
  return std::nullopt;
}

}  // namespace quorva
