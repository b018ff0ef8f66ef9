// Access passwords: hashing, comparison and the rules for new ones.
#pragma once

#include <string>
#include <string_view>

#include "core/resultado.h"

namespace quorva {

// PBKDF2-HMAC-SHA256, 100000 iterations, salt = the fixed 7-character prefix + ID; 64 lowercase hex.
std::string hashPW(std::string_view id, std::string_view senha);

// Equal length and equal bytes; examines every byte even after a difference.
bool hashesIguais(std::string_view a, std::string_view b);

// Empty when the password may be used; otherwise the reason, as the panel and the user see it.
Erro validarSenhaNova(std::string_view senha);

}  // namespace quorva
