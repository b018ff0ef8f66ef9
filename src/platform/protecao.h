// Access protection of files the agent keeps secrets in.
// Thread rules: protegerSegredo may be called from any thread; it runs a tool (Windows) or changes
// the file's owner and mode (Linux) and returns when done.
#pragma once

#include <filesystem>

#include "base/resultado.h"

namespace quorva {

class Protecao {
 public:
  virtual ~Protecao() = default;
  // Leaves the file readable and writable only by administrators and the system account:
  // icacls /inheritance:r with full control for Administrators and SYSTEM on Windows;
  // owner root and mode 0600 on Linux.
  virtual Erro protegerSegredo(const std::filesystem::path& arquivo) = 0;
};

}  // namespace quorva
