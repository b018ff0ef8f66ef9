// The "senha" command: sets the access password from the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/plataforma.h"

namespace quorva {

// Not elevated: relaunches elevated with the same arguments. Otherwise validates the password,
// rewrites config.json beside the executable, restarts the service and tells the result in a
// message box. argumentos are those after the program name ("senha", the password, ...).
void setPassword(Plataforma& plataforma, std::string_view nova, const std::vector<std::string>& argumentos);

}  // namespace quorva
