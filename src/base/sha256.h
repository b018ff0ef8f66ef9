// SHA-256 computed as the bytes go by: the digest every transfer reports over the whole file, the
// check of the encoder program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <openssl/evp.h>

#include "base/resultado.h"

namespace quorva {

using EstadoSha256 = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)>;

inline constexpr std::string_view kFalhaSha256 = "falha ao calcular o SHA-256";

// A fresh SHA-256 state; null when OpenSSL cannot give one.
EstadoSha256 novoSha256();

// The digest of what h was fed, as 64 lower-case hexadecimal digits; h is finished.
Resultado<std::string> hexSha256(EVP_MD_CTX* h);

}  // namespace quorva
