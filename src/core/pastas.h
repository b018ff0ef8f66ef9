// Where the agent keeps its files.
#pragma once

#include <filesystem>

#include "platform/sistema.h"

namespace quorva {

// Folder of the running executable: config.json, implantacao.json, agent.log, qualidade.log and
// policy.json live there.
std::filesystem::path exeDir(Sistema& sistema);

// The data folder RadiruZizoAccess under the folder named by ProgramData (/var/lib when unset on
// Linux). Only the path; the status writer creates it.
std::filesystem::path pastaDados(Sistema& sistema);

}  // namespace quorva
