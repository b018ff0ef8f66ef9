// Access protection of files the agent keeps secrets in.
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
