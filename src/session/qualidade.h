// The quality log, qualidade.log beside the executable: rotated at 256 KiB, one older generation,
// files older than 7 days removed at first use.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/formato.h"

namespace quorva {

// The folder of qualidade.log; set once at start-up (exeDir) before the first line.
void definirPastaQualidade(std::filesystem::path pasta);

// Appends "YYYY-MM-DD HH:MM:SS text\n". Never fails visibly.
void logQLinha(std::string_view texto);

template <class... A>
void logQ(std::string_view fmt, const A&... valores) {
  logQLinha(formatar(fmt, valores...));
}

}  // namespace quorva
