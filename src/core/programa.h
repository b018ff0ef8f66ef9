// The main flow of every process: start-up values, start-up check, then the role the first
// argument names.
#pragma once

#include <string>
#include <vector>

#include "platform/plataforma.h"

namespace quorva {

// Exit code when the role asked for is not part of this build.
inline constexpr int kSaidaPapelIndisponivel = 3;

// argv is the whole command line, program name first. Returns the process exit code: 0 after a
// refused system or a role that ended normally, the role's own code otherwise.
int executarPrograma(Plataforma& plataforma, const std::vector<std::string>& argv);

}  // namespace quorva
