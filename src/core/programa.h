// The main flow of every process: start-up values, start-up check, then the role the first
// argument names.
#pragma once

#include <span>
#include <string_view>

#include <string>
#include <vector>

#include "platform/plataforma.h"

namespace quorva {

// Exit code when the role asked for is not part of this build.
inline constexpr int kSaidaPapelIndisponivel = 3;

struct ValoresIniciais;

// A role: runs with the whole command line and returns the exit code.
using AcaoPapel = int (*)(Plataforma&, ValoresIniciais&, const std::vector<std::string>& argv);

struct Papel {
  std::string_view nome;  // the first argument, compared exactly
  AcaoPapel acao;         // null: the role is not part of this build
};

// The roles of the executable, and the installer for no argument or any other text.
struct TabelaPapeis {
  std::span<const Papel> papeis;
  AcaoPapel instalar = nullptr;
};

// argv is the whole command line, program name first. Returns the process exit code: 0 after a
// refused system or a role that ended normally, the role's own code otherwise.
int executarPrograma(Plataforma& plataforma, const TabelaPapeis& tabela, const std::vector<std::string>& argv);

// "senha": sets the access password, or shows the usage. "senha -" takes the new password from
// standard input.
int papelSenha(Plataforma& plataforma, ValoresIniciais&, const std::vector<std::string>& argv);

}  // namespace quorva
