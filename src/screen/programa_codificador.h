// The encoder program extracted beside the executable, checked before each start: it must still
// hold the bytes the build carried (their SHA-256, fixed at build time), in a file and folder only
// this account or the administrator can change. The check reads the whole file only when the file's
// identity (device, inode, size, modification and change times) differs from the last good one.
//
// Threads: conferir may be called from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/resultado.h"
#include "platform/programa_extraido.h"

namespace quorva {

class ProgramaCodificador {
 public:
  ProgramaCodificador(std::filesystem::path caminho, std::string sha256);

  const std::filesystem::path& caminho() const { return caminho_; }
  const std::string& sha256() const { return sha256_; }
  Erro conferir();

 private:
  const std::filesystem::path caminho_;
  const std::string sha256_;
  std::mutex mu_;
  std::optional<IdentidadeArquivo> conferido_;
};

}  // namespace quorva
