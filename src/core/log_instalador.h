// The installer log: one line appended to two files, for start-up, fatal faults and message boxes.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "platform/sistema.h"

namespace quorva {

// RadiruZizoAccess-instalador.log in the temporary folder, then instalador.log in the data folder.
// The first is the one fatal-fault messages point to.
std::array<std::filesystem::path, 2> caminhosLogInstalador(Sistema& sistema);

// Appends "YYYY-MM-DD HH:MM:SS message\n" to both files with one write each. A file whose folder is
// missing, that cannot be opened or that is not the process's own regular file (a planted link or
// FIFO) is skipped silently. Takes no lock; safe from any thread.
void logInstalador(Sistema& sistema, std::string_view mensagem);

}  // namespace quorva
