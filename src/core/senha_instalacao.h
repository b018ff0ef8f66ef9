// The install password given on the command line.
#pragma once

#include <string>
#include <vector>

namespace quorva {

// The argument after the first one that is exactly "--senha", searching the whole command line
// (program name included); empty when "--senha" is absent or last.
std::string senhaDeInstalacao(const std::vector<std::string>& argv);

}  // namespace quorva
