// Access passwords: hashing, comparison and the rules for new ones.
#pragma once

#include <string>
#include <string_view>

#include "base/resultado.h"

namespace quorva {

inline constexpr int kIteracoesSenha = 100000;

// PBKDF2-HMAC-SHA256 of the password's bytes, 100000 iterations, salt = kPrefixoSalSenha followed by
// the ID's bytes, 32 bytes given as 64 lowercase hex characters. Costs tens of milliseconds: call it
// outside locks. Throws std::bad_alloc only when the crypto library cannot allocate.
std::string hashPW(std::string_view id, std::string_view senha);

// Equal length and equal bytes; examines every byte even after a difference.
bool hashesIguais(std::string_view a, std::string_view b);

// Whether hashPW(id, senha) equals hashEmVigor; an empty hash matches nothing.
bool senhaConfere(std::string_view id, std::string_view senha, std::string_view hashEmVigor);

// Empty when the password may be used as a new access password; otherwise the reason, as the panel
// and the user see it.
Erro validarSenhaNova(std::string_view senha);

}  // namespace quorva
