// The start-up check and the start line of every process.
#pragma once

#include <string>
#include <vector>

#include "platform/plataforma.h"

namespace quorva {

// Windows 10 and later (major version above 9). Every Linux kernel that runs this build is
// supported: the build itself sets the floor.
bool versaoSuportada(const VersaoSO& v);

// "início: RadiruZizo Access 1.8.8 | Windows 10.0 build 19045 | admin=true | args=1 | exe=..."
// (the family name is "Linux" on Linux). argv is the whole command line; args counts what follows
// the program name and exe is argv[0].
std::string linhaInicio(const VersaoSO& v, bool admin, const std::vector<std::string>& argv);

// Logs the start line to the installer log; on an unsupported system shows the refusal and returns
// false, and the process must end at once.
bool iniciarDiagnostico(Plataforma& plataforma, const std::vector<std::string>& argv);

}  // namespace quorva
