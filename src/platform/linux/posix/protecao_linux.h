// Secret files on Linux: owner root, mode 0600.
#pragma once

#include "platform/protecao.h"

namespace quorva {

// Works on the file itself through one descriptor opened without following links, so that a
// link planted at the path can't redirect the change; a link or anything but a regular file is
// refused.
class ProtecaoLinux final : public Protecao {
 public:
  Erro protegerSegredo(const std::filesystem::path& arquivo) override;
};

}  // namespace quorva
