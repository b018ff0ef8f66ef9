// Deployment settings: implantacao.json beside the executable, over build-time defaults.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.h"

namespace quorva {

// Fixed in every installation: changing either invalidates what was stored with it.
inline constexpr std::string_view kPrefixoSalSenha = "qrv-pw:";              // 7 characters
inline constexpr std::string_view kEntropiaCofre = "quorva-ftp-cofre-v01";  // 20 characters
static_assert(kPrefixoSalSenha.size() == 7);
static_assert(kEntropiaCofre.size() == 20);

inline constexpr std::string_view kArquivoImplantacao = "implantacao.json";

struct Implantacao {
  // MQTT broker URLs ("ssl://" host ":8883"); never empty.
  std::vector<std::string> brokers;
  // STUN server URLs ("stun:" host ":" port); may be empty (loopback set-ups).
  std::vector<std::string> stun;
  // The default access password; never built in. Without it a computer whose config.json has no
  // password hash cannot accept offers. When present it obeys validarSenhaNova.
  std::optional<std::string> senhaPadrao;
  // "k1" and "k2": Ed25519 public keys of update manifests, standard base64 of 32 bytes. A key that
  // is absent is not in the map, and nothing can be verified against it.
  std::map<std::string, std::string> chavesAtualizacao;
  // Empty means not configured.
  std::string hostAtualizacao;
  std::string ftpHostPadrao;
  std::string ftpUsuarioPadrao;
  // hashPW of "ctc" and the authorization password: 64 lowercase hex characters, or empty when the
  // deployment gives none (then no authorization password matches).
  std::string digestAutorizacao;
};

// The build-time defaults: public MQTT brokers and STUN servers, nothing else.
Implantacao implantacaoPadrao();

// Reads <pasta>/implantacao.json over the defaults. A missing file gives the defaults. A file that
// can be changed by someone other than root or this process's user, is malformed, has a key this
// build does not know (a misspelt key must not silently fall back to a default), or holds a value of
// the wrong type or form is an error.
Resultado<Implantacao> carregarImplantacao(const std::filesystem::path& pasta);

}  // namespace quorva
