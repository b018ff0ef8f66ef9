// Relaunch with administrator rights, for commands that need them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/plataforma.h"

namespace quorva {

// Logs the request, asks the platform to start this executable again elevated with these arguments
// (those after the program name) and entrada, if any, on its standard input, and on failure logs and
// shows why. The caller ends the process afterwards in every case.
void relaunchAsAdmin(Plataforma& plataforma, const std::vector<std::string>& argumentos,
                     const std::optional<std::string>& entrada = std::nullopt);

}  // namespace quorva
