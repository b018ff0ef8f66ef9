// The "politica" command: an administrator checks a policy file before putting it in place.
#pragma once

#include <string>
#include <vector>

#include "platform/plataforma.h"

namespace quorva {

// Reads the file named by the first argument (otherwise policy.json in the program folder) as the
// agent would, without touching the policy in force, and shows the verdict in a message box.
// Returns 0 for a valid policy and 1 for an invalid one, so that scripts can tell them apart.
int validarPolitica(Plataforma& plataforma, const std::vector<std::string>& argumentos);

}  // namespace quorva
