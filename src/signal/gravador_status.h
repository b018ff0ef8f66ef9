// Writing status.json in the data folder, and preparing that folder.
//
// The folder is open to every user (PastaCompartilhada), so nothing already in it is trusted: the
// temporary file is always created afresh under a fresh name (gravarArquivoAtomico).
#pragma once

#include <filesystem>

#include "base/resultado.h"
#include "platform/pasta_compartilhada.h"
#include "signal/status.h"

namespace quorva {

// Creates pastaDados with any missing ancestors (0755) and opens it to the users. The status writer
// calls it once at start; a failure is only worth a log line, the writes retry by themselves.
Erro prepararPastaDados(const std::filesystem::path& pastaDados, PastaCompartilhada& compartilhada);

// Replaces pastaDados/status.json. Safe to call from any thread.
class GravadorStatus {
 public:
  explicit GravadorStatus(std::filesystem::path pastaDados);

  // Writes a temporary file (mode 0644) and renames it over status.json, so readers see the old or
  // the new file, never part of one. When the temporary file cannot be written, status.json keeps
  // its previous content. Returns the first failure; callers ignore it and try again later.
  Erro gravar(const Status& status);

  const std::filesystem::path& arquivo() const { return final_; }

 private:
  const std::filesystem::path final_;
};

}  // namespace quorva
