/*
 * Slides a window of tamanho characters over segredo and returns the first piece that appears
 * anywhere in texto, or nullopt. A segredo shorter than tamanho gives nullopt, and tamanho 0
 * matches the empty piece at once.
 */
#include "support/vazamento.h"

namespace quorva::teste {

std::optional<std::string> trechoVazado(std::string_view texto, std::string_view segredo, std::size_t tamanho) {
  for (std::size_t i = 0; i + tamanho <= segredo.size(); ++i) {
    const auto trecho = segredo.substr(i, tamanho);
    if (texto.find(trecho) != std::string_view::npos) return std::string(trecho);
  }
  return std::nullopt;
}

}  // namespace quorva::teste
