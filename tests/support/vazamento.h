// Checks that a text carries no piece of a secret.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorva::teste {

// The first run of `tamanho` consecutive bytes of segredo that also appears in texto, if any.
// Shorter runs are not looked at: single letters and digits turn up in any message.
std::optional<std::string> trechoVazado(std::string_view texto, std::string_view segredo, std::size_t tamanho = 4);

}  // namespace quorva::teste
