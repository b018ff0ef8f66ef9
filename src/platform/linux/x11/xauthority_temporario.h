// An Xauthority file made for one child run as another user: it holds only the cookie of one display,
// belongs to that user with mode 0600, and sits alone in a folder of ours (mode 0711, so the user
// can reach the file by name but cannot list, replace or add anything). Both go when the object is
// destroyed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/resultado.h"
#include "platform/linux/x11/conexao_x11.h"

namespace quorva {

class XauthorityTemporario {
 public:
  // Under `base` (a temporary folder). The file is given to dono/grupo when they are not ours.
  static Resultado<std::unique_ptr<XauthorityTemporario>> criar(const std::filesystem::path& base,
                                                                const std::string& display,
                                                                const CredencialX11& credencial, uid_t dono,
                                                                gid_t grupo);
  ~XauthorityTemporario();
  XauthorityTemporario(const XauthorityTemporario&) = delete;
  XauthorityTemporario& operator=(const XauthorityTemporario&) = delete;

  const std::filesystem::path& arquivo() const { return arquivo_; }

 private:
  explicit XauthorityTemporario(std::filesystem::path pasta) : pasta_(std::move(pasta)), arquivo_(pasta_ / "Xauthority") {}

  const std::filesystem::path pasta_;
  const std::filesystem::path arquivo_;
};

}  // namespace quorva
