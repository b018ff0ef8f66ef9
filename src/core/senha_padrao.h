// The deployment's default access password standing in for a config.json without a password hash.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/config.h"
#include "core/implantacao.h"
#include "base/resultado.h"
#include "platform/protecao.h"

namespace quorva {

// The error when the record has no hash and the deployment has no default password to stand in.
inline constexpr std::string_view kErroSemSenhaPadrao =
    "não há senha de acesso neste computador: config.json sem \"pw\" e implantacao.json sem \"senha_padrao\"";

// The hash that judges offers for this record: PW, or the hashPW of ID and the default password when
// PW is empty; kErroSemSenhaPadrao when neither exists.
Resultado<std::string> hashSenhaEmVigor(const Config& c, const Implantacao& implantacao);

// Fills in a missing PW with the hashPW of ID and the default password and writes the record with
// gravarConfig. Returns whether it changed the record: false at once when PW is already set. Errors:
// kErroSemSenhaPadrao, or the write error (then c keeps its empty PW).
Resultado<bool> migrarConfig(const std::filesystem::path& pasta, Config& c, const Implantacao& implantacao,
                             Protecao& protecao);

}  // namespace quorva
