// Relaunch with administrator rights, for commands that need them.
#pragma once

#include <string>
#include <vector>

#include "platform/plataforma.h"

namespace quorva {

// Logs the request, asks the platform to start this executable again elevated with the same
// arguments (those after the program name), and on failure logs and shows why. The caller ends the
// process afterwards in every case.
void relaunchAsAdmin(Plataforma& plataforma, const std::vector<std::string>& argumentos);

}  // namespace quorva
