// Deployment settings: implantacao.json beside the executable, over build-time defaults.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/resultado.h"

namespace quorva {

// Fixed in every installation: changing either invalidates what was stored with it.
inline constexpr std::string_view kPrefixoSalSenha = "qrv-pw:";         // 7 characters
inline constexpr std::string_view kEntropiaCofre = "quorva-ftp-cofre-v01";  // 20 characters

struct Implantacao {
  std::vector<std::string> brokers;
  std::vector<std::string> stun;
  // The default access password; never built in. Without it a computer whose config.json has no
  // password hash cannot accept offers.
  std::optional<std::string> senhaPadrao;
  std::map<std::string, std::string> chavesAtualizacao;  // "k1", "k2": Ed25519 public keys, base64
  std::string hostAtualizacao;
  std::string ftpHostPadrao;
  std::string ftpUsuarioPadrao;
  std::string digestAutorizacao;
};

// The build-time defaults (no default password).
Implantacao implantacaoPadrao();

// Reads <pasta>/implantacao.json over the defaults. A missing file gives the defaults; a file that
// is malformed, holds a member of the wrong type, or can be changed by someone other than its owner
// (root or this process's user) is an error.
Resultado<Implantacao> carregarImplantacao(const std::filesystem::path& pasta);

}  // namespace quorva
