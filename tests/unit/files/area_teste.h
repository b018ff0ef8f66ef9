// The real disk backend with the transfer area inside a temporary folder, and file times set by hand.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "platform/linux/posix/disco_linux.h"
#include "support/pasta_temporaria.h"
#include "support/plataforma_falsa.h"

namespace quorva::teste {

struct DiscoComAreaTemporaria {
  DiscoComAreaTemporaria() { sistema.env["ProgramData"] = tmp.caminho().string(); }

  std::filesystem::path area() const { return tmp / "RadiruZizoAccess-Area"; }

  PastaTemporaria tmp;
  SistemaFalso sistema;
  DiscoLinux disco{sistema, OrigemDisco{.sessao = [] { return std::optional<SessaoGrafica>(); },
                                         .uidProcesso = 0,
                                         .casaProcesso = "/root"}};
};

// Sets the modification time of p itself (a link is not followed).
inline void definirModificacao(const std::filesystem::path& p, std::chrono::system_clock::time_point t) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  const timespec quando{.tv_sec = static_cast<time_t>(ns / 1000000000), .tv_nsec = static_cast<long>(ns % 1000000000)};
  const timespec tempos[2] = {quando, quando};
  if (::utimensat(AT_FDCWD, p.c_str(), tempos, AT_SYMLINK_NOFOLLOW) != 0) {
    throw std::runtime_error("utimensat falhou: " + p.string());
  }
}

}  // namespace quorva::teste
