// SHA-256 of the encoder program's bytes as they go by: the carried data, the extracted file.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include <openssl/evp.h>

#include "base/posse.h"
#include "base/resultado.h"

namespace quorva {

class ResumoSha256 {
 public:
  ResumoSha256();
  // False when OpenSSL could not give a digest state; somar and hex then fail.
  bool valido() const { return ok_; }
  void somar(std::span<const std::uint8_t> bytes);
  // The digest in lower-case hexadecimal; the state is finished.
  Resultado<std::string> hex();

 private:
  PosseC<EVP_MD_CTX, EVP_MD_CTX_free> ctx_;
  bool ok_ = false;
};

// The digest of bytes, in lower-case hexadecimal.
Resultado<std::string> hexSha256De(std::span<const std::uint8_t> bytes);

}  // namespace quorva
