// The operating system as the "info" message names it: "Windows 11 (build 22631, amd64)".
#pragma once

#include <string>

#include "platform/descricao_so.h"

namespace quorva {

// The release name of a Windows version, by major, minor and build number.
std::string nomeWindows(const VersaoSO& v);

// "%s (build %d, %s)": on Windows the release name, the build and "amd64"; on Linux the
// distribution's name (or "Linux %d.%d" without one), the kernel's build number and the machine
// architecture in the same words ("amd64" for x86_64).
std::string osName(const DescricaoSO& d);

}  // namespace quorva
