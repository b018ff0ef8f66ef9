// System facts on Linux.
#pragma once

#include "platform/sistema.h"

namespace quorva {

class SistemaLinux final : public Sistema {
 public:
  // The kernel release from uname().
  VersaoSO versao() override;
  // Effective user root.
  bool elevado() override;
  std::string nomeHost() override;
  // /proc/self/exe; empty when it cannot be read.
  std::filesystem::path caminhoExecutavel() override;
  // $TMPDIR when set and not empty, otherwise /tmp.
  std::filesystem::path pastaTemporaria() override;
  std::optional<std::string> ambiente(const std::string& nome) override;
};

}  // namespace quorva
